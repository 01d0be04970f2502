// The matcher over a UTF-16 subject: the Text matcher's dialect and scan ends, pieces as views
// into the subject, and a subject that is not well-formed refused rather than trusted.

#include "moxilo/regex/wide_matcher.h"

#include <gtest/gtest.h>

#include <string>

namespace moxilo::regex {
namespace {

// `subMatch(1, 1)` reads group 1 of the first match. When there is no match, or the group took no
// part, the expected value is an empty view.
TEST(WideMatcherTest, MatchesAsTheTextMatcherDoes) {
    struct Case {
        const char* name;
        std::string_view pattern;
        std::u16string subject;
        MatchOptions options;
        std::u16string_view firstGroup;  // of the first match
        std::int32_t matches;
    };
    const Case cases[] = {
        {"letter case ignored", "a(B)", u"xAb", {}, u"b", 1},
        {"letter case kept", "a(B)", u"xAb", {.caseSensitive = true}, u"", 0},
        {"dot stops at a line break", "a(.*)", u"abc\r\nd", {}, u"bc", 1},
        {"every match, lazily", "<(.*?)>", u"<\u4E2D><b>", {}, u"\u4E2D", 2},
        {"first only", "<(.*?)>", u"<a><b>", {.global = false}, u"a", 1},
        {"quote marker", "a\x23\xD2\xFD\xBA\xC5(b)", u"a\"b", {.quoteMarker = true}, u"b", 1},
        {"group that took no part", "x|(y)", u"x", {}, u"", 1},
        {"a pair kept whole", "(.)", u"\U0001F600", {}, u"\U0001F600", 1},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh matcher, so counts from one case cannot carry into the next.
        WideMatcher matcher;
        EXPECT_EQ(matcher.scan(c.pattern, c.subject, {}, c.options), ScanEnd::complete) << c.name;
        EXPECT_EQ(matcher.matchCount(), c.matches) << c.name;
        EXPECT_EQ(matcher.subMatch(1, 1), c.firstGroup) << c.name;
    }
}

TEST(WideMatcherTest, EndsAsTheTextMatcherDoesAndHandsOutNothingOutOfRange) {
    WideMatcher matcher;
    EXPECT_EQ(matcher.scan("(", u"abc", {}), ScanEnd::failed);
    EXPECT_EQ(matcher.matchCount(), 0);
    // The two "x" matches come before the run of "a"s that sets off runaway backtracking. The scan
    // gives up there, yet keeps the two matches it had already found.
    EXPECT_EQ(matcher.scan("x|(a+)+$", u"x x " + std::u16string(40, u'a') + u"b", {}),
              ScanEnd::gaveUp);
    EXPECT_EQ(matcher.matchCount(), 2);
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(matcher.scan("b", u"abcb", stopped.get_token()), ScanEnd::stopped);
    // The same matcher scans again after a stopped scan, and the new results replace the old ones.
    EXPECT_EQ(matcher.scan("(b)", u"abcb", {}), ScanEnd::complete);
    // "(b)" on "abcb" gives matches 1 and 2, each with group 1. Index 0, a third match, group 0,
    // group 2 and negative indices are all out of range.
    for (const auto& [match, group] : {std::pair{0, 1}, {3, 1}, {1, 0}, {1, 2}, {-1, -1}}) {
        EXPECT_TRUE(matcher.subMatch(match, group).empty()) << match << ", " << group;
    }
}

// Lone surrogates would be undefined behaviour for the engine: such a subject gives up whole.
TEST(WideMatcherTest, ASubjectThatIsNotWellFormedGivesNoMatches) {
    // The bad units lie next to 1000 good ones: at the end, at the start, before a non-surrogate,
    // as a reversed pair in the middle, and alone.
    const std::u16string wellFormed(1000, u'a');
    for (const std::u16string& subject :
         {wellFormed + u'\xD800', u'\xDC00' + wellFormed, wellFormed + u"\xD800" + u"a",
          wellFormed + u"\xDC00\xD800" + wellFormed, std::u16string(u"\xD800")}) {
        WideMatcher matcher;
        // One bad unit anywhere refuses the whole subject, even with 1000 matching units before
        // it.
        EXPECT_EQ(matcher.scan("a", subject, {}), ScanEnd::gaveUp);
        EXPECT_EQ(matcher.matchCount(), 0);
    }
    WideMatcher matcher;
    // A proper surrogate pair in the middle is accepted, and every "a" on both sides matches.
    EXPECT_EQ(matcher.scan("a", wellFormed + u"\U0001F600" + wellFormed, {}), ScanEnd::complete);
    EXPECT_EQ(matcher.matchCount(), 2000);
}

}  // namespace
}  // namespace moxilo::regex
