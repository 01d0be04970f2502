// The clients' options that the program itself leaves unused (PUT, a proxy and its
// credentials, server credentials) reach the wire.

#include <gtest/gtest.h>

#include <string>

#include "form_client_fixture.h"

namespace moxilo::net {
namespace {

using ClientOptionsTest = FormClientTest;

TEST_F(ClientOptionsTest, FormClientSendsPutAsGetWithoutBody) {
    serve(Reply::ok("done"));
    FormRequest request = postTo(server_->url("/m"), "a=1");
    request.method = methodForIndex(3);

    const Response result = submit(request);
    EXPECT_TRUE(onlyRequest().starts_with("GET /m HTTP/1.1\r\n")) << onlyRequest();
    EXPECT_EQ(onlyRequest().find("Content-Length"), std::string::npos) << onlyRequest();
    EXPECT_EQ(result.body, "done");
    EXPECT_FALSE(result.sentBody);
}

// The server stands in for the proxy: an https address goes through a CONNECT tunnel,
// which the server refuses, and an http one is asked of the proxy whole.
TEST_F(ClientOptionsTest, PageClientProxyGetsItsCredentialsInTheTunnelRequest) {
    serve(Reply::withStatus("HTTP/1.1 403 Forbidden", "", "no"));
    const std::string nowhere = unusedAddress("/x");
    PageRequest request = requestFor("/");
    request.url = "https" + nowhere.substr(nowhere.find(':'));
    request.proxyAddress = serverAsProxy();
    request.proxyUser = "pu";
    request.proxyPassword = "pp";

    EXPECT_EQ(fetch(request), "");
    EXPECT_FALSE(response_.ok());
    const std::string sent = onlyRequest();
    const std::string hostAndPort = nowhere.substr(7, nowhere.rfind('/') - 7);
    EXPECT_TRUE(sent.starts_with("CONNECT " + hostAndPort + " HTTP/1.1\r\n")) << sent;
    EXPECT_NE(sent.find("\r\nProxy-Authorization: Basic cHU6cHA=\r\n"), std::string::npos) << sent;
}

TEST_F(ClientOptionsTest, PageClientPutThroughProxyCarriesBodyAndServerCredentials) {
    serve(Reply::ok("stored"));
    PageRequest request = requestFor("/");
    request.url = unusedAddress("/put");
    request.method = HttpMethod::put;
    request.body = "data";
    request.serverUser = "user";
    request.serverPassword = "pass";
    request.proxyAddress = serverAsProxy();

    EXPECT_EQ(fetch(request), "stored");
    const std::string sent = onlyRequest();
    EXPECT_TRUE(sent.starts_with("PUT " + request.url + " HTTP/1.1\r\n")) << sent;
    EXPECT_NE(sent.find("\r\nAuthorization: Basic dXNlcjpwYXNz\r\n"), std::string::npos) << sent;
    EXPECT_TRUE(sent.ends_with("\r\nContent-Length: 4\r\n\r\ndata")) << sent;
}

}  // namespace
}  // namespace moxilo::net
