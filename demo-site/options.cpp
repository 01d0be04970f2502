/*
 * Parses the demo site's command line into ParsedOptions, starting from the default port and
 * deadlines. Flags without values set booleans. --port, --charset and the three deadline options
 * each take the next argument, checked against a range or a charset name. The first unknown
 * option, missing value or bad value stops parsing; the options so far are returned with an error
 * message and later arguments are not looked at. usage builds the help text with the defaults
 * filled in.
 */
#include "options.h"

#include "demo_server.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <optional>

namespace moxilo::demo_site {
namespace {

constexpr int kMaxPort = 65535;
constexpr int kMaxDeadlineMs = 600000;

// Each deadline option holds a pointer to its member of ConnectionDeadlines, so one branch of
// parseOptions sets whichever member the option names.
struct DeadlineOption {
    std::string_view name;
    std::chrono::milliseconds ConnectionDeadlines::*deadline;
};

constexpr std::array kDeadlineOptions{
    DeadlineOption{"--head-deadline-ms", &ConnectionDeadlines::head},
    DeadlineOption{"--request-deadline-ms", &ConnectionDeadlines::request},
    DeadlineOption{"--send-deadline-ms", &ConnectionDeadlines::send},
};

// Only the whole text as a decimal int within the range is accepted. "8080x" fails because the
// parse stops before the end, and a leading '+' or space fails at once. A value too large for int
// gives an error, and "70000" for --port parses but lies above 65535.
std::optional<int> numberWithin(std::string_view text, int lowest, int highest) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        number < lowest || number > highest) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

ParsedOptions parseOptions(std::span<const std::string_view> arguments) {
    ParsedOptions parsed{{.port = kDefaultPort, .deadlines = kDefaultDeadlines}, {}};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        // --help is only recorded and parsing goes on. main checks the error first, so a bad
        // option after --help still reports the error.
        if (option == "--help" || option == "-h") {
            parsed.options.showHelp = true;
            continue;
        }
        if (option == "--stop-when-stdin-closes") {
            parsed.options.stopWhenStdinCloses = true;
            continue;
        }
        const auto* deadlineOption =
            std::ranges::find(kDeadlineOptions, option, &DeadlineOption::name);
        if (option != "--port" && option != "--charset" &&
            deadlineOption == kDeadlineOptions.end()) {
            return {parsed.options, "unknown option \"" + std::string(option) + "\""};
        }
        // An option that needs a value but comes last, such as a lone "--port", is an error.
        if (i + 1 == arguments.size()) {
            return {parsed.options, std::string(option) + " needs a value"};
        }
        // The value is consumed without being checked as an option, so "--port --help" tries
        // "--help" as a port and fails.
        const std::string_view value = arguments[++i];
        if (option == "--port") {
            const auto port = numberWithin(value, 0, kMaxPort);
            if (!port) {
                return {parsed.options, "--port takes a number from 0 to 65535, not \"" +
                                            std::string(value) + "\""};
            }
            parsed.options.port = *port;
        } else if (deadlineOption != kDeadlineOptions.end()) {
            const auto deadline = numberWithin(value, 1, kMaxDeadlineMs);
            if (!deadline) {
                return {parsed.options, std::string(option) + " takes a number from 1 to " +
                                            std::to_string(kMaxDeadlineMs) + ", not \"" +
                                            std::string(value) + "\""};
            }
            // For "--send-deadline-ms 500" the entry for &ConnectionDeadlines::send is found, so
            // send becomes 500 ms while head and request keep their defaults. If an option is
            // repeated, the later value wins.
            parsed.options.deadlines.*(deadlineOption->deadline) =
                std::chrono::milliseconds(*deadline);
        } else {
            const auto charset = listingCharsetNamed(value);
            if (!charset) {
                return {parsed.options, "--charset takes utf-8-declared, utf-8 or gbk, not \"" +
                                            std::string(value) + "\""};
            }
            parsed.options.charset = *charset;
        }
    }
    return parsed;
}

// The defaults printed come from the same constants the parser starts from; the head deadline, for
// instance, prints as 10000.
std::string usage() {
    return "usage: moxilo-demo-site [--port N] [--charset utf-8-declared|utf-8|gbk] "
           "[--stop-when-stdin-closes]\n"
           "                        [--head-deadline-ms MS] [--request-deadline-ms MS] "
           "[--send-deadline-ms MS]\n"
           "\n"
           "Serves the demo face catalogue on http://127.0.0.1:N (" +
           std::to_string(kDefaultPort) +
           " by default; 0 picks a free port) and prints\n"
           "\"moxilo-demo-site: serving http://127.0.0.1:N (...)\" on standard output once it "
           "serves.\n"
           "  --port N         the port to listen on\n"
           "  --charset C      how listing pages are encoded:\n"
           "                     utf-8-declared  UTF-8 with a meta charset and a Content-Type "
           "charset (default)\n"
           "                     utf-8           UTF-8 with no charset declared anywhere\n"
           "                     gbk             GBK with a meta charset and a Content-Type "
           "charset\n"
           "  --stop-when-stdin-closes\n"
           "                   stop serving when standard input reaches its end\n"
           "  --head-deadline-ms MS\n"
           "                   time for each request head to arrive, from the connection's "
           "accept or its\n"
           "                   previous request's end (" +
           std::to_string(kDefaultHeadDeadline.count()) +
           " by default; shorter for tests)\n"
           "  --request-deadline-ms MS\n"
           "                   the same for each whole request, body included (" +
           std::to_string(kDefaultRequestDeadline.count()) +
           " by default)\n"
           "  --send-deadline-ms MS\n"
           "                   time for each response to be sent whole, from its first byte (" +
           std::to_string(kDefaultSendDeadline.count()) +
           " by default)\n"
           "  --help           this text\n";
}

}  // namespace moxilo::demo_site
