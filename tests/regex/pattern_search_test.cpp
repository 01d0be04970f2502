// The search under the matcher: long subjects, give-ups that keep what was found, and a
// stop that reaches into one long search call.

#include "pattern_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "moxilo/regex/pattern_matcher.h"

namespace moxilo::regex {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kListingPattern =
    R"re(<li><a href="make.aspx\?id=(.*?)"><div class="image"><img alt="(.*?)" src=)re";

std::string listingItem(std::string_view id, std::string_view title) {
    return "<li><a href=\"make.aspx?id=" + std::string(id) + "\"><div class=\"image\"><img alt=\"" +
           std::string(title) + "\" src=\"x.jpg\">\r\n";
}

// A lazy group across one title of eight million characters is a linear scan: it completes
// however long the subject, for every caller.
TEST(PatternSearchLimits, ALinearScanOverAnEightMillionCharacterTitleCompletes) {
    const std::size_t titleLength = 8'000'000;
    const Text page = listingItem("1", "a") + listingItem("2", std::string(titleLength, 't')) +
                      listingItem("3", "c");
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.createAndExecute(kListingPattern, page));
    ASSERT_EQ(matcher.matchCount(), 3);
    EXPECT_EQ(matcher.subMatchText(2, 2).size(), titleLength);
    EXPECT_EQ(matcher.subMatchText(3, 1), "3");
}

// Runaway backtracking after two matches: a scan keeps the two, createAndExecute keeps none.
TEST(PatternSearchLimits, AGiveUpKeepsEarlierMatchesForAScanOnly) {
    const std::string_view pattern = "x|(a+)+$";
    const Text subject = "x x " + std::string(40, 'a') + "b";
    PatternMatcher matcher;
    EXPECT_EQ(matcher.scan(pattern, subject, {}), ScanEnd::gaveUp);
    ASSERT_EQ(matcher.matchCount(), 2);
    EXPECT_EQ(matcher.matchText(2), "x");
    EXPECT_FALSE(matcher.createAndExecute(pattern, subject));
    EXPECT_EQ(matcher.matchCount(), 0);
}

TEST(PatternSearchStop, ScanEndsAsTheMatcherSays) {
    PatternMatcher matcher;
    EXPECT_EQ(matcher.scan("(", "abc", {}), ScanEnd::failed);
    EXPECT_EQ(matcher.matchCount(), 0);
    EXPECT_EQ(matcher.scan("b", "abcb", {}), ScanEnd::complete);
    EXPECT_EQ(matcher.matchCount(), 2);
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(matcher.scan("b", "abcb", stopped.get_token()), ScanEnd::stopped);
    EXPECT_EQ(matcher.matchCount(), 0);
}

// Without the JIT, each of 200,000 start places scans to the end of the line: minutes of
// work inside one search call, which the stop must end at once.
TEST(PatternSearchStop, AStopEndsOneLongInterpretedSearchCall) {
    const std::u16string subject = std::u16string(200'000, u'x') + u"\ny";
    std::stop_source stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    const SearchResult result = searchPattern(u"x.*?y", subject, {.jit = false}, stop.get_token());
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    EXPECT_EQ(result.end, SearchEnd::stopped);
    EXPECT_LT(took, 2s);
}

// A stoppable search finds what an unstoppable one finds, also for patterns that cannot
// take a callout in front of them.
TEST(PatternSearchStop, StoppableSearchesFindTheSameMatches) {
    struct Case {
        std::u16string pattern;
        std::u16string subject;
    };
    const Case cases[] = {
        {u"a|b", u"xaby"},        {u"(*CR)a.", u"a\nb a\rb"}, {u"(?x) a # comment", u"ba"},
        {u"\\Qa)\\E(b)", u"a)b"}, {u"(a)|(b)", u"ba"},        {u"^c", u"ab\ncd"},
    };
    const std::stop_source never;
    for (const Case& c : cases) {
        const SearchResult plain = searchPattern(c.pattern, c.subject, {});
        const SearchResult stoppable = searchPattern(c.pattern, c.subject, {}, never.get_token());
        ASSERT_EQ(plain.end, SearchEnd::complete);
        EXPECT_EQ(stoppable.end, SearchEnd::complete);
        EXPECT_EQ(stoppable.matches.columns, plain.matches.columns);
        ASSERT_EQ(stoppable.matches.spans.size(), plain.matches.spans.size());
        for (std::size_t i = 0; i < plain.matches.spans.size(); ++i) {
            EXPECT_EQ(stoppable.matches.spans[i].begin, plain.matches.spans[i].begin);
            EXPECT_EQ(stoppable.matches.spans[i].end, plain.matches.spans[i].end);
        }
    }
}

}  // namespace
}  // namespace moxilo::regex
