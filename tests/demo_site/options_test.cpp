/*
 * Drives the demo server's parseOptions through a table of command lines. Each case either gives
 * the port, listing charset, help flag and connection deadlines the parse must produce, or gives a
 * fragment its error message must contain; for an error case the other fields go unchecked. The
 * defaults seen in the table are port 8377, declared UTF-8 and kDefaultDeadlines.
 */
#include "options.h"

#include "demo_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace moxilo::demo_site {
namespace {

struct OptionsCase {
    std::vector<std::string_view> arguments;
    int port;
    ListingCharset charset;
    bool help;
    std::string error;  // a part of the message; empty: accepted
    // Defaulted so that cases which set no deadline need not spell out all three.
    ConnectionDeadlines deadlines = kDefaultDeadlines;
};

// gtest finds this through argument-dependent lookup, so a failing case prints its arguments, such
// as [--port 9000], instead of raw bytes. The separator is empty before the first argument and a
// space after it.
void PrintTo(const OptionsCase& options, std::ostream* out) {
    std::string_view separator;
    *out << "[";
    for (const std::string_view argument : options.arguments) {
        *out << separator << argument;
        separator = " ";
    }
    *out << "]";
}

class OptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsTest, Parses) {
    const OptionsCase& expected = GetParam();
    const ParsedOptions parsed = parseOptions(expected.arguments);
    // An error case checks only that the message contains the fragment, then stops.
    if (!expected.error.empty()) {
        EXPECT_NE(parsed.error.find(expected.error), std::string::npos) << parsed.error;
        return;
    }
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.port, expected.port);
    EXPECT_EQ(parsed.options.charset, expected.charset);
    EXPECT_EQ(parsed.options.showHelp, expected.help);
    EXPECT_EQ(parsed.options.deadlines, expected.deadlines);
}

using namespace std::chrono_literals;

constexpr auto kDeclared = ListingCharset::Utf8Declared;

// Ports from 0 to 65535 pass, while 65536, a minus sign, a trailing suffix or an empty value are
// refused. Charset names must match exactly: utf-8 selects the undeclared UTF-8 listing and GBK in
// capitals is refused. A bare number or --port=9000 counts as an unknown option. Deadlines are
// whole milliseconds from 1 to 600000, given in the order head, request, send.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, OptionsTest,
    ::testing::Values(
        OptionsCase{{}, 8377, kDeclared, false, ""},
        OptionsCase{{"--port", "9000"}, 9000, kDeclared, false, ""},
        OptionsCase{{"--port", "0"}, 0, kDeclared, false, ""},
        OptionsCase{{"--port", "65535"}, 65535, kDeclared, false, ""},
        OptionsCase{{"--charset", "utf-8"}, 8377, ListingCharset::Utf8Undeclared, false, ""},
        OptionsCase{{"--charset", "gbk", "--port", "81"}, 81, ListingCharset::Gbk, false, ""},
        OptionsCase{{"--charset", "utf-8-declared"}, 8377, kDeclared, false, ""},
        OptionsCase{{"--help"}, 8377, kDeclared, true, ""},
        OptionsCase{{"-h"}, 8377, kDeclared, true, ""},
        OptionsCase{{"--port", "65536"}, 0, kDeclared, false, "--port takes"},
        OptionsCase{{"--port", "-1"}, 0, kDeclared, false, "--port takes"},
        OptionsCase{{"--port", "80x"}, 0, kDeclared, false, "--port takes"},
        OptionsCase{{"--port", ""}, 0, kDeclared, false, "--port takes"},
        OptionsCase{{"--port"}, 0, kDeclared, false, "--port needs a value"},
        OptionsCase{{"--charset", "GBK"}, 0, kDeclared, false, "--charset takes"},
        OptionsCase{{"--charset"}, 0, kDeclared, false, "--charset needs a value"},
        OptionsCase{{"8377"}, 0, kDeclared, false, "unknown option \"8377\""},
        OptionsCase{{"--port=9000"}, 0, kDeclared, false, "unknown option"},
        OptionsCase{{"--head-deadline-ms", "250"},
                    8377,
                    kDeclared,
                    false,
                    "",
                    {250ms, kDefaultRequestDeadline, kDefaultSendDeadline}},
        OptionsCase{{"--head-deadline-ms", "600000"},
                    8377,
                    kDeclared,
                    false,
                    "",
                    {600s, kDefaultRequestDeadline, kDefaultSendDeadline}},
        OptionsCase{{"--head-deadline-ms", "0"}, 0, kDeclared, false, "--head-deadline-ms takes"},
        OptionsCase{
            {"--head-deadline-ms", "600001"}, 0, kDeclared, false, "--head-deadline-ms takes"},
        OptionsCase{{"--head-deadline-ms", "1s"}, 0, kDeclared, false, "--head-deadline-ms takes"},
        OptionsCase{
            {"--head-deadline-ms"}, 0, kDeclared, false, "--head-deadline-ms needs a value"},
        OptionsCase{{"--request-deadline-ms", "600000", "--send-deadline-ms", "1"},
                    8377,
                    kDeclared,
                    false,
                    "",
                    {kDefaultHeadDeadline, 600s, 1ms}},
        OptionsCase{
            {"--request-deadline-ms", "0"}, 0, kDeclared, false, "--request-deadline-ms takes"},
        OptionsCase{
            {"--send-deadline-ms", "600001"}, 0, kDeclared, false, "--send-deadline-ms takes"},
        OptionsCase{
            {"--send-deadline-ms"}, 0, kDeclared, false, "--send-deadline-ms needs a value"}));

}  // namespace
}  // namespace moxilo::demo_site
