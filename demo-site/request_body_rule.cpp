/*
 * Decides from the request head alone whether the demo site refuses a request before reading its
 * body, giving an HTTP status or none. The checks run in a fixed order, so a GET that carries
 * Transfer-Encoding still gets 411, though its body would otherwise not be read.
 */
#include "request_body_rule.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace moxilo::demo_site {
namespace {

constexpr int kBadRequest = 400;
constexpr int kLengthRequired = 411;
constexpr int kPayloadTooLarge = 413;
constexpr int kUnsupportedMediaType = 415;

// The methods whose body the library reads before routing.
bool bodyIsRead(std::string_view method) {
    constexpr std::array<std::string_view, 5> kMethods = {"POST", "PUT", "PATCH", "DELETE", "PRI"};
    return std::ranges::find(kMethods, method) != kMethods.end();
}

}  // namespace

// A Content-Length must be all decimal digits: "12" passes, while "", "+12", "12 " or a value past
// 2^64-1 give 400, and "5000" with maxBody 4096 gives 413.
std::optional<int> bodyRefusalStatus(const httplib::Request& request, std::size_t maxBody) {
    // Any transfer coding, chunked above all: the length must be known before reading.
    if (request.has_header("Transfer-Encoding")) {
        return kLengthRequired;
    }
    if (!bodyIsRead(request.method)) {
        return std::nullopt;
    }
    if (request.has_header("Content-Encoding")) {
        return kUnsupportedMediaType;
    }
    if (!request.has_header("Content-Length")) {
        return kLengthRequired;
    }
    const std::string declared = request.get_header_value("Content-Length");
    std::uint64_t length = 0;
    const auto [end, error] =
        std::from_chars(declared.data(), declared.data() + declared.size(), length);
    if (declared.empty() || error != std::errc{} || end != declared.data() + declared.size()) {
        return kBadRequest;
    }
    if (length > maxBody) {
        return kPayloadTooLarge;
    }
    return std::nullopt;
}

}  // namespace moxilo::demo_site
