/*
 * Tests the text_utils helpers, which walk code page 936 Text one character at a time. Any byte of
 * 0x80 or more starts a two-byte character, so the byte after it is never matched, split on,
 * folded or taken as a blank. Letter folding only changes ASCII letters. The tests cover
 * textBetween, headerValue, trimBlanks, removeBlanks, splitText, findText, startsWithText and
 * replaceAll, and the last test checks that splitting and replacing take one pass over a large
 * text.
 */
#include "moxilo/text/text_utils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moxilo::text {
namespace {

// Code page 936 bytes used below: 丂 81 40 and 丄 81 41 (second bytes "@" and "A"),
// 乕 81 5B (second byte "["), 啊 B0 A1, the full-width space A1 A1, 中 D6 D0.

struct BetweenCase {
    const char* name;
    std::string text;
    std::string left;
    std::string right;
    // start counts from 1: in "<a><b>", start 1 finds the "<" at byte 0, and start 4 finds the "<"
    // at byte 3. Any value below 1 means the first byte, and a value past the end finds nothing;
    // an empty brace leaves the default.
    std::optional<std::int32_t> start;
    // An empty brace leaves letter case counting, the same as false.
    std::optional<bool> ignoreCase;
    std::string expected;
};

class TextBetweenTest : public testing::TestWithParam<BetweenCase> {};

TEST_P(TextBetweenTest, CutsOutTheValue) {
    const BetweenCase& c = GetParam();
    // Both optionals are passed on as they are, so the cases with empty braces test the defaults.
    EXPECT_EQ(textBetween(c.text, c.left, c.right, c.start, c.ignoreCase), c.expected);
}

// The right marker is searched for only after the end of the left one, so "<" as both markers
// finds nothing in "ab<x>cd". In "\x81[ab]c[d]" the first "[" belongs to the character that starts
// at 0x81, so the first left marker is the one at byte 6. In "\x80<a><b>" the 0x80 takes the first
// "<" in the same way. An empty left marker matches at byte 0, and an empty right marker matches
// right where the left one ends.
INSTANTIATE_TEST_SUITE_P(
    TextUtils, TextBetweenTest,
    testing::Values(
        BetweenCase{"BothMarkers", "ab<x>cd", "<", ">", {}, {}, "x"},
        BetweenCase{"NoSecondRightMarker", "ab<x>cd", "<", "<", {}, {}, ""},
        BetweenCase{"MarkersTouch", "ab<>cd", "<", ">", {}, {}, ""},
        BetweenCase{"NoLeftMarker", "ab<x>cd", "[", ">", {}, {}, ""},
        BetweenCase{"FirstLeftMarkerWins", "<a><b>", "<", ">", {}, {}, "a"},
        BetweenCase{"QuoteMarkerStandsForQuote",
                    "id=\"v\";",
                    std::string(kQuoteMarker),
                    std::string(kQuoteMarker),
                    {},
                    {},
                    "v"},
        BetweenCase{"QuoteMarkerInsideLongerMarker",
                    "<a href=\"x.aspx\">",
                    "href=" + std::string(kQuoteMarker),
                    std::string(kQuoteMarker),
                    {},
                    {},
                    "x.aspx"},
        BetweenCase{"StartSkipsEarlierMarkers", "<a><b>", "<", ">", 4, {}, "b"},
        BetweenCase{"StartOnMarkerFindsIt", "<a><b>", "<", ">", 1, {}, "a"},
        BetweenCase{"StartBelowOneMeansFirstByte", "<a><b>", "<", ">", -3, {}, "a"},
        BetweenCase{"StartPastTheEnd", "<a><b>", "<", ">", 40, {}, ""},
        BetweenCase{"LetterCaseCountsByDefault", "xKEY=1;", "key=", ";", {}, {}, ""},
        BetweenCase{"LetterCaseIgnoredOnRequest", "xKEY=1;", "key=", ";", {}, true, "1"},
        BetweenCase{"IgnoreCaseFalseGiven", "xKEY=1;", "key=", ";", {}, false, ""},
        BetweenCase{"SecondByteIsNeverAMarker", "\x81[ab]c[d]", "[", "]", {}, {}, "d"},
        BetweenCase{"RightMarkerNotOnSecondByte", "[a\x81]b]", "[", "]", {}, {}, "a\x81]b"},
        BetweenCase{"AnyByteAfterAHighByteIsItsSecond", "\x80<a><b>", "<", ">", {}, {}, "b"},
        BetweenCase{"SecondByteIsNotFolded", "\x81\x41=1;", "\x81\x61=", ";", {}, true, ""},
        BetweenCase{
            "TwoByteMarkersMatch", "\xD6\xD0x\xD6\xD0", "\xD6\xD0", "\xD6\xD0", {}, {}, "x"},
        BetweenCase{"EmptyText", "", "<", ">", {}, {}, ""},
        BetweenCase{"EmptyLeftMarkerMatchesAtStart", "abc", "", "c", {}, {}, "ab"},
        BetweenCase{"EmptyRightMarkerTouchesLeft", "abc", "a", "", {}, {}, ""}),
    [](const auto& test) { return test.param.name; });

// TextCase serves three tests: headerValue, trimBlanks and removeBlanks.
struct TextCase {
    const char* name;
    std::string input;
    std::string expected;
};

class HeaderValueTest : public testing::TestWithParam<TextCase> {};

TEST_P(HeaderValueTest, TakesTheTrimmedValue) {
    // The value is everything after the first colon, with blanks trimmed from both ends; text with
    // no colon gives "". Only a space or the full-width space counts as a blank, so a tab stays.
    EXPECT_EQ(headerValue(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TextUtils, HeaderValueTest,
                         testing::Values(TextCase{"SpacesAroundValue", "User-Agent:  X1 ", "X1"},
                                         TextCase{"NoColon", "User-Agent X1", ""},
                                         TextCase{"Empty", "", ""},
                                         TextCase{"OnlyFirstColonSplits", "Host: a:81", "a:81"},
                                         TextCase{"FullWidthBlanks", "Name:\xA1\xA1v\xA1\xA1", "v"},
                                         TextCase{"TabIsNotABlank", "Name:\tv", "\tv"}),
                         [](const auto& test) { return test.param.name; });

class TrimBlanksTest : public testing::TestWithParam<TextCase> {};

TEST_P(TrimBlanksTest, TrimsBothEnds) {
    EXPECT_EQ(trimBlanks(GetParam().input), GetParam().expected);
}

// "\xA1\xA1\xA1" keeps its last byte, because after the first A1 A1 is trimmed as one blank, the
// lone A1 is a lead byte with nothing after it, not a blank.
INSTANTIATE_TEST_SUITE_P(
    TextUtils, TrimBlanksTest,
    testing::Values(TextCase{"AsciiSpaces", "  a b  ", "a b"},
                    TextCase{"FullWidthSpaces",
                             "\xA1\xA1"
                             "a\xA1\xA1",
                             "a"},
                    TextCase{"OnlyBlanks", " \xA1\xA1 ", ""}, TextCase{"Empty", "", ""},
                    TextCase{"TabsAndLineBreaksStay", "\ta\r\n", "\ta\r\n"},
                    // 啊 ends in A1: with the A1 after it, it is no full-width space.
                    TextCase{"SecondByteA1IsNoBlank", "\xB0\xA1\xA1", "\xB0\xA1\xA1"},
                    TextCase{"LoneA1AfterBlankStays", "\xA1\xA1\xA1", "\xA1"},
                    // 0x81 and the space make one character, whatever code page 936 defines.
                    TextCase{"SpaceAfterHighByteIsNoBlank", " a\x81 ", "a\x81 "}),
    [](const auto& test) { return test.param.name; });

class RemoveBlanksTest : public testing::TestWithParam<TextCase> {};

// In "\xB0\xA1\xA1\xA1", 啊 takes the first A1 and the next A1 A1 is removed as one blank. In "\xFF
// b ", the first space is the second byte of the FF character and stays, while the last space
// goes.
TEST_P(RemoveBlanksTest, RemovesEveryBlank) {
    EXPECT_EQ(removeBlanks(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TextUtils, RemoveBlanksTest,
                         testing::Values(TextCase{"Mixed",
                                                  "a = 1 ;\xA1\xA1"
                                                  "b=2",
                                                  "a=1;b=2"},
                                         TextCase{"BlankAfterTwoByteCharacter", "\xB0\xA1\xA1\xA1",
                                                  "\xB0\xA1"},
                                         TextCase{"SpaceAfterHighByteStays", "\xFF b ", "\xFF b"},
                                         TextCase{"Empty", "", ""}),
                         [](const auto& test) { return test.param.name; });

struct SplitCase {
    const char* name;
    std::string text;
    std::string separator;
    std::vector<std::string> pieces;
};

class SplitTextTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextTest, YieldsThePieces) {
    EXPECT_EQ(splitText(GetParam().text, GetParam().separator), GetParam().pieces);
}

// A trailing separator adds no empty piece, but a leading one does: ";" alone gives one empty
// piece, and empty text gives none. In "\x81;a;b" the first ";" is the second byte of a character,
// so the only split is at the second ";".
INSTANTIATE_TEST_SUITE_P(
    TextUtils, SplitTextTest,
    testing::Values(
        SplitCase{"TwoPieces", "a;b", ";", {"a", "b"}},
        SplitCase{"TrailingSeparator", "a;", ";", {"a"}},
        SplitCase{"LeadingSeparator", ";a", ";", {"", "a"}},
        SplitCase{"EmptyPieceInside", "a;;b", ";", {"a", "", "b"}},
        SplitCase{"EmptyText", "", ";", {}}, SplitCase{"OnlySeparator", ";", ";", {""}},
        SplitCase{"LongSeparator", "a\r\nb\r\n", "\r\n", {"a", "b"}},
        SplitCase{"SecondByteIsNoSeparator",
                  "\x81\x41"
                  "AB",
                  "A",
                  {"\x81\x41", "B"}},
        SplitCase{"SecondByteOutsideTheCodePageIsNoSeparator", "\x81;a;b", ";", {"\x81;a", "b"}},
        SplitCase{"EmptySeparatorKeepsText", "ab", "", {"ab"}}),
    [](const auto& test) { return test.param.name; });

// The result is a byte offset, or npos if there is no match. In "\xFF\r\n\r\n" the FF takes the
// first "\r", so the first "\r\n" that starts on a character begins at byte 3.
TEST(FindText, NeverStartsOnSecondByte) {
    // 丄 is 81 41: the "A" inside it is not a match, the one after it is.
    EXPECT_EQ(findText("\x81\x41"
                       "A",
                       "A"),
              2U);
    EXPECT_EQ(findText("\x81\x41", "A"), std::string_view::npos);
    // Any byte of 0x80 or more begins a two-byte character, € (80) and FF included.
    EXPECT_EQ(findText("\x80"
                       "AA",
                       "A"),
              2U);
    EXPECT_EQ(findText("\xFF\r\n\r\n", "\r\n"), 3U);
}

// The "a" in "\x81\x61" is a second byte, so it is not folded to match the "A" of 丄.
TEST(FindText, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(findText("xAbC", "abc", 0, LetterCase::ignored), 1U);
    EXPECT_EQ(findText("xAbC", "abc"), std::string_view::npos);
    EXPECT_EQ(findText("\x81\x41", "\x81\x61", 0, LetterCase::ignored), std::string_view::npos);
}

// An empty needle matches at from while from is at most the size (3 for "abc") and gives npos once
// from is past the size.
TEST(FindText, StartsAtTheFirstCharacterAtOrAfterFrom) {
    // Byte 1 is the second byte of 丄: the search resumes at byte 2.
    EXPECT_EQ(findText("\x81\x41"
                       "AA",
                       "A", 1),
              2U);
    EXPECT_EQ(findText("abc", "", 3), 3U);
    EXPECT_EQ(findText("abc", "", 4), std::string_view::npos);
}

// Folding and the second-byte rule are the same as in findText. An empty prefix always matches,
// and a prefix longer than the text never does.
TEST(StartsWithText, ComparesThePrefixByCharacters) {
    EXPECT_TRUE(startsWithText("Location: /x", "location: ", LetterCase::ignored));
    EXPECT_FALSE(startsWithText("Location: /x", "location: "));
    EXPECT_FALSE(startsWithText("Loc", "Location"));
    EXPECT_TRUE(startsWithText("abc", ""));
    EXPECT_FALSE(startsWithText("\x81\x41", "\x81\x61", LetterCase::ignored));
}

// With case ignored, every spelling is found, but the replacement is written exactly as given.
// Matches do not overlap and are taken left to right, so "aaa" with "aa" gives "ba". An empty
// pattern leaves the text as it is.
TEST(ReplaceAll, RewritesEveryLetterCase) {
    EXPECT_EQ(replaceAll("set-cookie: a\r\nSET-COOKIE: b", "Set-Cookie", "Set-Cookie",
                         LetterCase::ignored),
              "Set-Cookie: a\r\nSet-Cookie: b");
    EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(replaceAll("\x81\x41"
                         "A",
                         "A", "z"),
              "\x81\x41z");
}

// A response may carry hundreds of thousands of one-byte header lines: splitting and
// rewriting them must cost one pass over the text, not one pass per piece (which takes
// hours at this size).
TEST(SplitAndReplace, ManyPiecesInOnePass) {
    // 500,000 lines of "a\r\n" make 1,500,000 bytes. The split gives exactly kLines pieces because
    // the trailing separator adds none, and "A\r\n" with case ignored matches every "a\r\n",
    // leaving 500,000 "b" bytes.
    constexpr std::size_t kLines = 500'000;
    std::string block;
    for (std::size_t line = 0; line < kLines; ++line) {
        block.append("a\r\n");
    }
    const std::vector<Text> pieces = splitText(block, "\r\n");
    ASSERT_EQ(pieces.size(), kLines);
    EXPECT_EQ(pieces.back(), "a");
    EXPECT_EQ(replaceAll(block, "A\r\n", "b", LetterCase::ignored), std::string(kLines, 'b'));
}

}  // namespace
}  // namespace moxilo::text
