// No client follows a redirect from the internet to the user's machine or network, nor
// one to a site name that led to the internet earlier in the transfer and now leads
// inside; a refused redirect opens no connection. An internet site is a loopback server
// whose port the transfer's routing names as internet, or, through a proxy, an address
// that only the loopback proxy ever sees; the routing also gives loopback servers site
// names. A routing serves the transfer it is given to and no other.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "form_client_fixture.h"
#include "moxilo/net/address_reach.h"
#include "moxilo/net/resource_download.h"

namespace moxilo::net {
namespace {

using loopback::HttpTestServer;
using std::chrono::seconds;

enum class Client { page, form, download };

struct Outcome {
    FetchError error;
    text::Text status;
    std::string body;
};

// One client of each kind; the downloader keeps its handles from one download to the next.
class Clients {
public:
    Outcome fetch(Client client, const std::string& url, const Routing& routing,
                  const std::string& proxy = {}) {
        switch (client) {
            case Client::page: {
                PageRequest request;
                request.url = url;
                request.timeoutSeconds = 5;
                request.proxyAddress = proxy;
                request.routing = routing;
                return outcomeOf(fetchPage(request));
            }
            case Client::form: {
                FormRequest request;
                request.url = url;
                request.proxyAddress = proxy;
                request.timeouts = kTimeouts;
                request.routing = routing;
                return outcomeOf(submitForm(request));
            }
            case Client::download:
                // The downloader takes no proxy: it would go where the URL says.
                if (!proxy.empty()) {
                    ADD_FAILURE() << "no download through a proxy";
                    return {};
                }
                return outcomeOf(downloader_.download(url, {}, routing));
        }
        return {};
    }

private:
    static constexpr Timeouts kTimeouts{
        .connect = seconds(5), .idle = seconds(5), .total = seconds(20)};

    static Outcome outcomeOf(Response response) {
        return {response.error, std::move(response.status), std::move(response.body)};
    }

    ResourceDownloader downloader_{kTimeouts};
};

// A redirect that could not be followed, as every client reports it.
void expectRefused(const Outcome& outcome) {
    EXPECT_EQ(outcome.error, FetchError::noResponse);
    EXPECT_EQ(outcome.status, fetchErrorMessage(FetchError::noResponse));
    EXPECT_EQ(outcome.body, "");
}

// How many connections `server` took before a last request that `probe` sends it over a
// connection of its own: the server takes connections in the order they came.
std::size_t connectionsBefore(const HttpTestServer& server, const std::function<void()>& probe) {
    const std::size_t requestsBefore = server.requests().size();
    probe();
    EXPECT_EQ(server.requests().size(), requestsBefore + 1) << "the probe arrived";
    return server.connectionsAccepted() - 1;
}

std::string urlOn(std::string_view host, const HttpTestServer& server, std::string_view path) {
    return "http://" + std::string(host) + ":" + std::to_string(server.port()) + std::string(path);
}

struct ReachCase {
    const char* name;
    Client client;
    bool originOnTheInternet;
    // The site name of an internet site between origin and target; null: none.
    const char* hopName;
    // The target's host in the redirect to it: a site name or its numeric address.
    const char* targetHost;
    bool targetOnTheInternet;
    bool followed;
};

constexpr const char* kAddress = "127.0.0.1";

class ClientRedirectReachTest : public testing::TestWithParam<ReachCase> {
protected:
    std::string targetUrl() const { return urlOn(GetParam().targetHost, target_, "/end"); }

    static loopback::Reply redirectTo(const std::string& location) {
        return loopback::Reply::withStatus("HTTP/1.1 302 Found", "Location: " + location + "\r\n",
                                           "");
    }

    HttpTestServer target_{[](const std::string&) { return loopback::Reply::ok("arrived"); }};
    HttpTestServer hop_{[this](const std::string&) { return redirectTo(targetUrl()); }};
    HttpTestServer origin_{[this](const std::string&) {
        const char* hopName = GetParam().hopName;
        return redirectTo(hopName != nullptr ? urlOn(hopName, hop_, "/hop") : targetUrl());
    }};
};

TEST_P(ClientRedirectReachTest, FollowsUnlessItLeadsInward) {
    const ReachCase& c = GetParam();
    Routing routing{.internetPorts = {hop_.port()}};
    if (c.originOnTheInternet) {
        routing.internetPorts.push_back(origin_.port());
    }
    if (c.targetOnTheInternet) {
        routing.internetPorts.push_back(target_.port());
    }
    if (c.hopName != nullptr) {
        routing.loopbackNames.push_back({c.hopName, hop_.port()});
    }
    if (std::string_view(c.targetHost) != kAddress) {
        routing.loopbackNames.push_back({c.targetHost, target_.port()});
    }
    Clients clients;

    const Outcome outcome = clients.fetch(c.client, origin_.url("/start"), routing);
    if (c.followed) {
        EXPECT_EQ(outcome.error, FetchError::none);
        EXPECT_EQ(outcome.body, "arrived");
    } else {
        expectRefused(outcome);
    }
    EXPECT_EQ(origin_.requests().size(), 1U);
    EXPECT_EQ(hop_.requests().size(), c.hopName != nullptr ? 1U : 0U);
    EXPECT_EQ(target_.requests().size(), c.followed ? 1U : 0U)
        << "a refused redirect sends the target nothing";
    if (!c.followed) {
        // The next transfer of the same client starts afresh: the target is its origin.
        const auto probe = [&] {
            EXPECT_EQ(clients.fetch(c.client, targetUrl(), routing).body, "arrived");
        };
        EXPECT_EQ(connectionsBefore(target_, probe), 0U)
            << "a refused redirect opens no connection to the target";
    }
}

// Loopback and internet sites given by address, then by name; then a name that leads to
// an internet site and later, in the same transfer, to this machine.
INSTANTIATE_TEST_SUITE_P(
    Clients, ClientRedirectReachTest,
    testing::Values(
        ReachCase{"PageInternetToLoopback", Client::page, true, nullptr, kAddress, false, false},
        ReachCase{"FormInternetToLoopback", Client::form, true, nullptr, kAddress, false, false},
        ReachCase{"DownloadInternetToLoopback", Client::download, true, nullptr, kAddress, false,
                  false},
        ReachCase{"PageInternetToInternet", Client::page, true, nullptr, kAddress, true, true},
        ReachCase{"FormInternetToInternet", Client::form, true, nullptr, kAddress, true, true},
        ReachCase{"PageLoopbackToLoopback", Client::page, false, nullptr, kAddress, false, true},
        ReachCase{"FormLoopbackToLoopback", Client::form, false, nullptr, kAddress, false, true},
        ReachCase{"DownloadLoopbackToLoopback", Client::download, false, nullptr, kAddress, false,
                  true},
        ReachCase{"PageLoopbackToInternet", Client::page, false, nullptr, kAddress, true, true},
        ReachCase{"PageInternetToLoopbackName", Client::page, true, nullptr, "intranet.test", false,
                  false},
        ReachCase{"FormInternetToLoopbackName", Client::form, true, nullptr, "intranet.test", false,
                  false},
        ReachCase{"DownloadInternetToLoopbackName", Client::download, true, nullptr,
                  "intranet.test", false, false},
        ReachCase{"PageInternetToInternetName", Client::page, true, nullptr, "site.test", true,
                  true},
        ReachCase{"PageLoopbackToLoopbackName", Client::page, false, nullptr, "intranet.test",
                  false, true},
        ReachCase{"PageNameRebound", Client::page, false, "site.test", "site.test", false, false},
        ReachCase{"FormNameRebound", Client::form, false, "site.test", "site.test", false, false},
        ReachCase{"DownloadNameRebound", Client::download, false, "site.test", "SITE.test.", false,
                  false},
        ReachCase{"PageNameStaysOnTheInternet", Client::page, false, "site.test", "site.test", true,
                  true},
        ReachCase{"PageOtherNameAfterAnInternetSite", Client::page, false, "site.test",
                  "intranet.test", false, true}),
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
        if (request.starts_with("GET http://93.184.216.34/start ")) {
            return loopback::Reply::withStatus("HTTP/1.1 302 Found",
                                               "Location: " + c.location + "\r\n", "");
        }
        return loopback::Reply::ok("arrived");
    });
    const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.port());

    const Outcome outcome =
        Clients().fetch(c.client, "http://93.184.216.34/start", {}, proxyAddress);
    if (c.followed) {
        EXPECT_EQ(outcome.body, "arrived");
    } else {
        expectRefused(outcome);
    }
    EXPECT_EQ(proxy.requests().size(), c.followed ? 2U : 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Clients, ProxiedRedirectReachTest,
    testing::Values(
        ProxiedCase{"PageToPrivateAddress", Client::page, "http://192.168.1.1/admin", false},
        ProxiedCase{"FormToLocalhost", Client::form, "http://localhost/admin", false},
        ProxiedCase{"PageToMappedLoopback", Client::page, "http://[::ffff:127.0.0.1]/x", false},
        ProxiedCase{"PageToBenchmarkingAddress", Client::page, "http://198.18.0.1/x", false},
        ProxiedCase{"FormToLocalNat64", Client::form, "http://[64:ff9b:1::a00:1]/x", false},
        ProxiedCase{"PageToAnotherInternetAddress", Client::page, "http://93.184.216.35/end", true},
        ProxiedCase{"FormToAnInternetName", Client::form, "http://example.com/end", true}),
    [](const auto& test) { return test.param.name; });

// While one transfer, whose routing names its loopback origin "site.test" and an internet
// site, waits for its redirect, transfers of the same client without a routing go out:
// to them the origin is this machine, which may send them on to this machine, and the
// name leads nowhere.
class RoutingOfOneTransferTest : public testing::TestWithParam<Client> {
protected:
    HttpTestServer target_{[](const std::string&) { return loopback::Reply::ok("arrived"); }};
    std::promise<void> release_;
    HttpTestServer origin_{
        [this, released = release_.get_future().share()](const std::string& request) {
            if (request.find(" /routed ") != std::string::npos) {
                released.wait_for(seconds(20));  // a failed test ends the wait as it goes
            }
            return loopback::Reply::withStatus("HTTP/1.1 302 Found",
                                               "Location: " + target_.url("/end") + "\r\n", "");
        }};
};

TEST_P(RoutingOfOneTransferTest, ReachesNoTransferBesideIt) {
    const Client client = GetParam();
    const Routing routing{.loopbackNames = {{"site.test", origin_.port()}},
                          .internetPorts = {origin_.port()}};
    Clients clients;
    auto routed = std::async(std::launch::async, [&] {
        return clients.fetch(client, urlOn("site.test", origin_, "/routed"), routing);
    });
    for (int wait = 0; wait < 1000 && origin_.requests().empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(origin_.requests().size(), 1U) << "the routed transfer waits at the origin";

    const Outcome unrouted = clients.fetch(client, origin_.url("/unrouted"), {});
    const Outcome named = clients.fetch(client, urlOn("site.test", origin_, "/named"), {});
    release_.set_value();

    EXPECT_EQ(unrouted.error, FetchError::none);
    EXPECT_EQ(unrouted.body, "arrived");
    EXPECT_NE(named.error, FetchError::none);
    expectRefused(routed.get());
    EXPECT_EQ(origin_.requests().size(), 2U) << "the name led to the origin for one transfer only";
    EXPECT_EQ(target_.requests().size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Clients, RoutingOfOneTransferTest,
                         testing::Values(Client::page, Client::form, Client::download));

// The downloader keeps its handles and their connections from one download to the next;
// a name that one download's routing gave is not among them.
TEST(DownloaderRouting, ServesOneDownloadOnly) {
    const HttpTestServer site([](const std::string&) { return loopback::Reply::ok("picture"); });
    const std::string url = urlOn("site.test", site, "/face.jpg");
    Clients clients;

    const Routing routing{.loopbackNames = {{"site.test", site.port()}}};
    EXPECT_EQ(clients.fetch(Client::download, url, routing).body, "picture");
    EXPECT_NE(clients.fetch(Client::download, url, {}).error, FetchError::none);
    EXPECT_EQ(site.requests().size(), 1U);
    EXPECT_EQ(clients.fetch(Client::download, url, routing).body, "picture");
}

}  // namespace
}  // namespace moxilo::net
