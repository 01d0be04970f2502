// Every client hands out the server's status (code and reason phrase) apart from its own
// failure.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <ostream>
#include <string>
#include <tuple>

#include "form_client_fixture.h"
#include "moxilo/net/resource_download.h"

namespace moxilo::net {
namespace {

using std::chrono::seconds;

constexpr Timeouts kShortTimeouts{.connect = seconds(5), .idle = seconds(1), .total = seconds(20)};

enum class Client { page, form, download };

struct StatusCase {
    const char* name;
    loopback::Reply reply;
    bool nobodyListens;
    int statusCode;
    std::string reasonPhrase;
    FetchError error;
    std::string status;  // the combined text; the error's message when the call failed

    friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
};

class ClientStatusTest : public FormClientTest,
                         public testing::WithParamInterface<std::tuple<Client, StatusCase>> {
protected:
    Response call(Client client, const std::string& url) {
        switch (client) {
            case Client::page: {
                PageRequest request;
                request.url = url;
                request.timeoutSeconds = 1;
                return fetchPage(request);
            }
            case Client::form: {
                FormRequest request;
                request.url = url;
                request.timeouts = kShortTimeouts;
                return submitForm(request);
            }
            case Client::download:
                return downloader_.download(url);
        }
        return {};
    }

    ResourceDownloader downloader_{kShortTimeouts};
};

TEST_P(ClientStatusTest, KeepsTheServersStatusApartFromTheFailure) {
    const auto& [client, c] = GetParam();
    serve(c.reply);
    const std::string url = c.nobodyListens ? unusedAddress("/s") : server_->url("/s");

    const Response response = call(client, url);
    EXPECT_EQ(response.statusCode, c.statusCode);
    EXPECT_EQ(response.reasonPhrase, c.reasonPhrase);
    EXPECT_EQ(response.error, c.error);
    EXPECT_EQ(response.errorMessage(), fetchErrorMessage(c.error));
    EXPECT_EQ(response.status, c.error == FetchError::none ? c.status : response.errorMessage());
}

std::string statusCaseName(const testing::TestParamInfo<std::tuple<Client, StatusCase>>& info) {
    static const std::array<std::string, 3> kClients = {"Page", "Form", "Download"};
    return kClients[static_cast<std::size_t>(std::get<0>(info.param))] +
           std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(
    Clients, ClientStatusTest,
    testing::Combine(
        testing::Values(Client::page, Client::form, Client::download),
        testing::Values(
            StatusCase{"ErrorStatusIsNoFailure",
                       loopback::Reply::withStatus("HTTP/1.1 404 Not Found", "", "missing"), false,
                       404, "Not Found", FetchError::none, "404 Not Found"},
            StatusCase{"ReasonPhraseOfSeveralWords",
                       loopback::Reply::withStatus("HTTP/1.1 503 Service Unavailable", "", ""),
                       false, 503, "Service Unavailable", FetchError::none,
                       "503 Service Unavailable"},
            StatusCase{"StatusLineWithoutReason",
                       loopback::Reply::withStatus("HTTP/1.1 299", "", ""), false, 299, "",
                       FetchError::none, "299"},
            StatusCase{"BodyCutShortKeepsTheStatus",
                       bodyCutAfter(10, 100, loopback::Reply::Ending::close), false, 200, "OK",
                       FetchError::readFailed, ""},
            StatusCase{"NoResponseHasNoStatus", loopback::Reply::ok(""), true, 0, "",
                       FetchError::sendFailed, ""})),
    statusCaseName);

}  // namespace
}  // namespace moxilo::net
