// No client follows a redirect from the internet to the user's machine or network.
// An internet site is a loopback server that an InternetStandIn names, or, through a
// proxy, an address that only the loopback proxy ever sees.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "form_client_fixture.h"
#include "moxilo/net/address_reach.h"
#include "moxilo/net/resource_download.h"

namespace moxilo::net {
namespace {

using loopback::HttpTestServer;
using std::chrono::seconds;

enum class Client { page, form, download };

struct Outcome {
    bool succeeded;
    std::string body;
};

Outcome fetchWith(Client client, const std::string& url, const std::string& proxy = {}) {
    switch (client) {
        case Client::page: {
            PageRequest request;
            request.url = url;
            request.timeoutSeconds = 5;
            request.proxyAddress = proxy;
            Response response = fetchPage(request);
            EXPECT_TRUE(response.ok() || response.error == FetchError::noResponse)
                << "a refused redirect is one that could not be followed";
            return {response.ok(), std::move(response.body)};
        }
        case Client::form: {
            FormRequest request;
            request.url = url;
            request.proxyAddress = proxy;
            request.timeouts = {.connect = seconds(5), .idle = seconds(5), .total = seconds(20)};
            Response response = submitForm(request);
            return {!response.body.empty(), std::move(response.body)};
        }
        case Client::download: {
            ResourceDownloader downloader(
                {.connect = seconds(5), .idle = seconds(5), .total = seconds(20)});
            Response download = downloader.download(url);
            return {download.ok(), std::move(download.body)};
        }
    }
    return {};
}

struct ReachCase {
    const char* name;
    Client client;
    bool originOnTheInternet;
    bool targetOnTheInternet;
    bool followed;
};

class ClientRedirectReachTest : public testing::TestWithParam<ReachCase> {
protected:
    HttpTestServer target_{[](const std::string&) { return loopback::Reply::ok("arrived"); }};
    HttpTestServer origin_{[this](const std::string&) {
        return loopback::Reply::withStatus("HTTP/1.1 302 Found",
                                           "Location: " + target_.url("/end") + "\r\n", "");
    }};
};

TEST_P(ClientRedirectReachTest, FollowsUnlessItLeadsInward) {
    const ReachCase& c = GetParam();
    std::optional<InternetStandIn> originStandIn;
    std::optional<InternetStandIn> targetStandIn;
    if (c.originOnTheInternet) {
        originStandIn.emplace(origin_.port());
    }
    if (c.targetOnTheInternet) {
        targetStandIn.emplace(target_.port());
    }

    const Outcome outcome = fetchWith(c.client, origin_.url("/start"));
    EXPECT_EQ(outcome.succeeded, c.followed);
    EXPECT_EQ(outcome.body, c.followed ? "arrived" : "");
    EXPECT_EQ(origin_.requests().size(), 1U);
    EXPECT_EQ(target_.requests().size(), c.followed ? 1U : 0U)
        << "a refused redirect sends the target nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Clients, ClientRedirectReachTest,
    testing::Values(ReachCase{"PageInternetToLoopback", Client::page, true, false, false},
                    ReachCase{"FormInternetToLoopback", Client::form, true, false, false},
                    ReachCase{"DownloadInternetToLoopback", Client::download, true, false, false},
                    ReachCase{"PageInternetToInternet", Client::page, true, true, true},
                    ReachCase{"FormInternetToInternet", Client::form, true, true, true},
                    ReachCase{"PageLoopbackToLoopback", Client::page, false, false, true},
                    ReachCase{"FormLoopbackToLoopback", Client::form, false, false, true},
                    ReachCase{"DownloadLoopbackToLoopback", Client::download, false, false, true},
                    ReachCase{"PageLoopbackToInternet", Client::page, false, true, true}),
    [](const auto& test) { return test.param.name; });

struct ProxiedCase {
    const char* name;
    Client client;
    std::string location;
    bool followed;
};

class ProxiedRedirectReachTest : public testing::TestWithParam<ProxiedCase> {};

// Through a proxy the connection always leads to the proxy; the names in the URLs
// tell where a redirect leads. The internet addresses here reach only the proxy.
TEST_P(ProxiedRedirectReachTest, JudgesTheNameInTheLocation) {
    const ProxiedCase& c = GetParam();
    HttpTestServer proxy([&c](const std::string& request) {
        if (request.starts_with("GET http://203.0.113.9/start ")) {
            return loopback::Reply::withStatus("HTTP/1.1 302 Found",
                                               "Location: " + c.location + "\r\n", "");
        }
        return loopback::Reply::ok("arrived");
    });
    const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.port());

    const Outcome outcome = fetchWith(c.client, "http://203.0.113.9/start", proxyAddress);
    EXPECT_EQ(outcome.succeeded, c.followed);
    EXPECT_EQ(proxy.requests().size(), c.followed ? 2U : 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Clients, ProxiedRedirectReachTest,
    testing::Values(
        ProxiedCase{"PageToPrivateAddress", Client::page, "http://192.168.1.1/admin", false},
        ProxiedCase{"FormToLocalhost", Client::form, "http://localhost/admin", false},
        ProxiedCase{"PageToMappedLoopback", Client::page, "http://[::ffff:127.0.0.1]/x", false},
        ProxiedCase{"PageToAnotherInternetAddress", Client::page, "http://203.0.113.10/end", true},
        ProxiedCase{"FormToAnInternetName", Client::form, "http://example.com/end", true}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace moxilo::net
