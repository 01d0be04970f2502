/*
 * Table-driven tests for the codecs between code page 936 Text, UTF-16, little-endian UTF-16 bytes
 * and UTF-8. Each parameterized suite runs one conversion over a table of named cases, and each
 * case's `name` becomes its test name. Conversion into a fixed buffer is checked for never writing
 * past the whole characters that fit. The last tests compare the two step functions,
 * `characterLength` and `conversionLength`, against the conversion itself.
 */
#include "moxilo/text/codec.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace moxilo::text {
namespace {

// Code page 936 bytes used below: 中 D6 D0, 文 CE C4, 丂 81 40 (its second byte is "@"),
// € 80 (one byte), A2 A0 a well-formed pair that names no character.

// One row of a table for a conversion with a single input.
template <typename Input, typename Output>
struct ConversionCase {
    // Used as the test name by each suite's naming lambda, so it must be unique within its suite
    // and made of letters, digits or underscores only.
    const char* name;
    Input input;
    Output expected;
};

using ToWideCase = ConversionCase<std::string, std::u16string>;
using FromWideCase = ConversionCase<std::u16string, std::string>;
using Utf8Case = ConversionCase<std::string, std::string>;

class ToWideTest : public testing::TestWithParam<ToWideCase> {};

TEST_P(ToWideTest, Converts) {
    EXPECT_EQ(toWide(GetParam().input), GetParam().expected);
}

// An invalid byte and an unassigned but well-formed pair each give one U+FFFD. A lead byte
// followed by a byte that cannot trail gives U+FFFD on its own and keeps the next character.
INSTANTIATE_TEST_SUITE_P(
    Codec, ToWideTest,
    testing::Values(ToWideCase{"Empty", "", u""}, ToWideCase{"Ascii", "abc", u"abc"},
                    ToWideCase{"TwoByteCharacters", "a\xD6\xD0\xCE\xC4z", u"a中文z"},
                    ToWideCase{"TrailByteLooksLikeAscii", "\x81\x40@", u"\u4E02@"},
                    ToWideCase{"SingleByteEuro", "\x80x", u"\u20ACx"},
                    ToWideCase{"InvalidByteIsSkipped",
                               "a\xFF"
                               "b",
                               u"a\uFFFDb"},
                    ToWideCase{"LeadByteWithoutTrailKeepsNextCharacter", "\x81 x", u"\uFFFD x"},
                    ToWideCase{"UnassignedPairIsOneCharacter", "a\xA2\xA0z", u"a\uFFFDz"},
                    ToWideCase{"LoneTrailingLeadByte", "ab\xD6", u"ab\uFFFD"},
                    ToWideCase{"NulIsKept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& test) { return test.param.name; });

class FromWideTest : public testing::TestWithParam<FromWideCase> {};

TEST_P(FromWideTest, Converts) {
    EXPECT_EQ(fromWide(GetParam().input), GetParam().expected);
}

// Unlike `toWide`, `fromWide` stops at the first zero unit. Anything outside the code page, lone
// surrogates and U+FFFD included, becomes "?", while tag characters are dropped without one.
INSTANTIATE_TEST_SUITE_P(
    Codec, FromWideTest,
    testing::Values(FromWideCase{"Empty", u"", ""}, FromWideCase{"Ascii", u"abc", "abc"},
                    FromWideCase{"StopsAtZeroUnit", std::u16string(u"ab\0cd", 5), "ab"},
                    FromWideCase{"TwoByteCharacters", u"a中文z", "a\xD6\xD0\xCE\xC4z"},
                    FromWideCase{"TrailByteLooksLikeAscii", u"\u4E02@", "\x81\x40@"},
                    FromWideCase{"Euro", u"\u20AC", "\x80"},
                    FromWideCase{"SurrogatePairOutsideCodePage", u"a\U0001F600b", "a?b"},
                    FromWideCase{"LoneHighSurrogate",
                                 u"a\xD800"
                                 u"b",
                                 "a?b"},
                    FromWideCase{"LoneLowSurrogate",
                                 u"a\xDC00"
                                 u"b",
                                 "a?b"},
                    FromWideCase{"HighSurrogateAtEnd", u"ab\xD800", "ab?"},
                    FromWideCase{"HangulOutsideCodePage", u"x\uAC00中", "x?\xD6\xD0"},
                    FromWideCase{"TagCharacterDropped", u"a\U000E0041b", "ab"},
                    FromWideCase{"ReplacementCharacter", u"\uFFFD", "?"}),
    [](const auto& test) { return test.param.name; });

struct WideBytesCase {
    const char* name;
    std::string text;
    std::string bytes;
};

class WideBytesTest : public testing::TestWithParam<WideBytesCase> {};

TEST_P(WideBytesTest, TextToBytes) {
    EXPECT_EQ(toWideBytes(GetParam().text), GetParam().bytes);
}

TEST_P(WideBytesTest, BytesToText) {
    EXPECT_EQ(fromWideBytes(GetParam().bytes), GetParam().text);
}

// A zero unit is appended after non-empty text, so "abc" becomes 3 units plus the terminator, 8
// bytes. 中 (D6 D0) becomes U+4E2D, stored low byte first.
INSTANTIATE_TEST_SUITE_P(
    Codec, WideBytesTest,
    testing::Values(WideBytesCase{"EmptyHasNoTerminator", "", ""},
                    WideBytesCase{"AbcIsEightBytes", "abc", std::string("a\0b\0c\0\0\0", 8)},
                    WideBytesCase{"LittleEndianUnits", "\xD6\xD0", std::string("\x2D\x4E\0\0", 4)}),
    [](const auto& test) { return test.param.name; });

TEST(WideBytes, ReadsUpToTheFirstZeroUnitOrTheEnd) {
    EXPECT_EQ(fromWideBytes(std::string("a\0b\0", 4)), "ab");
    EXPECT_EQ(fromWideBytes(std::string("a\0\0\0b\0", 6)), "a");
    // An odd last byte does not form a unit and is dropped.
    EXPECT_EQ(fromWideBytes(std::string("a\0b", 3)), "a");  // odd last byte
}

class Utf8ToTextTest : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToTextTest, Converts) {
    EXPECT_EQ(utf8ToText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codec, Utf8ToTextTest,
    testing::Values(Utf8Case{"Empty", "", ""}, Utf8Case{"Ascii", "abc", "abc"},
                    Utf8Case{"Chinese", "a\xE4\xB8\xAD\xE6\x96\x87z", "a\xD6\xD0\xCE\xC4z"},
                    Utf8Case{"InvalidByte",
                             "a\xFF"
                             "b",
                             "a?b"},
                    Utf8Case{"TruncatedSequenceAtEnd", "a\xE4\xB8", "a??"},
                    Utf8Case{"CharacterOutsideCodePage",
                             "a\xF0\x9F\x98\x80"
                             "b",
                             "a?b"},
                    Utf8Case{"TagCharacterDropped",
                             "a\xF3\xA0\x81\x81"
                             "b",
                             "ab"},
                    Utf8Case{"LoneContinuationByte",
                             "a\x80"
                             "b",
                             "a?b"},
                    Utf8Case{"TruncatedSequenceBeforeAscii", "\xF0\x9F\x98x", "???x"},
                    Utf8Case{"TruncatedSequenceBeforeAnother", "\xE4\xB8\xE4\xB8\xAD",
                             "??\xD6\xD0"},
                    Utf8Case{"OverlongTwoBytes", "\xC0\xAF", "??"},
                    Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", "???"},
                    Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", "???"},
                    Utf8Case{"AboveLastCodePoint", "\xF4\x90\x80\x80", "????"},
                    Utf8Case{"FiveByteForm", "\xF8\x88\x80\x80\x80", "?????"},
                    Utf8Case{"NulIsKept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& test) { return test.param.name; });

struct IntoBufferCase {
    const char* name;
    std::string text;
    std::size_t room;
    std::u16string expected;
};

class ToWideIntoBufferTest : public testing::TestWithParam<IntoBufferCase> {};

// The buffer has 4 spare '#' units past `room`. The second check proves that nothing after the
// written units changed, whether inside the room or beyond it.
TEST_P(ToWideIntoBufferTest, WritesWholeCharactersThatFit) {
    constexpr char16_t kUntouched = u'#';
    std::u16string buffer(GetParam().room + 4, kUntouched);
    const std::size_t written = toWide(GetParam().text, std::span(buffer).first(GetParam().room));
    EXPECT_EQ(buffer.substr(0, written), GetParam().expected);
    EXPECT_EQ(buffer.substr(written), std::u16string(buffer.size() - written, kUntouched));
}

INSTANTIATE_TEST_SUITE_P(
    Codec, ToWideIntoBufferTest,
    testing::Values(IntoBufferCase{"RoomAsTheTextHasBytes", "a\xD6\xD0z", 4, u"a中z"},
                    IntoBufferCase{"StopsWhenFull",
                                   "a\xD6\xD0"
                                   "bc",
                                   2, u"a中"},
                    IntoBufferCase{"AsciiRunLongerThanTheRoom", std::string(20, 'x'), 10,
                                   std::u16string(10, u'x')},
                    IntoBufferCase{"NoRoom", "abc", 0, u""},
                    IntoBufferCase{"EmptyText", "", 3, u""}),
    [](const auto& test) { return test.param.name; });

// The pattern matcher maps UTF-16 positions back onto Text bytes by stepping with
// conversionLength: every byte pair, valid or not, must convert to one unit per step.
TEST(ConversionLength, EveryStepConvertsToOneUnit) {
    // Every lead byte from 0x80 to 0xFF is paired with every trail byte. The '\n' after each pair
    // stops a trail byte that stands alone from pairing with the next lead.
    std::string text;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            text.push_back(static_cast<char>(lead));
            text.push_back(static_cast<char>(trail));
            text.push_back('\n');
        }
    }
    std::size_t steps = 0;
    for (std::size_t position = 0; position < text.size();
         position += conversionLength(text, position)) {
        ++steps;
    }
    // Each step must produce exactly one UTF-16 unit, so the two counts agree only if every step
    // does.
    EXPECT_EQ(toWide(text).size(), steps);
}

struct LengthsCase {
    const char* name;
    std::string text;
    std::vector<std::size_t> characterLengths;
    std::vector<std::size_t> conversionLengths;
};

class StepLengthsTest : public testing::TestWithParam<LengthsCase> {};

// Steps from 0 by each returned length until the end of the text, collecting the lengths.
std::vector<std::size_t> stepsOf(const std::string& text,
                                 std::size_t (*length)(std::string_view, std::size_t)) {
    std::vector<std::size_t> lengths;
    for (std::size_t position = 0; position < text.size(); position += lengths.back()) {
        lengths.push_back(length(text, position));
    }
    return lengths;
}

// Searches let any byte of 0x80 or more take the next byte along; the conversion pairs
// only what code page 936 defines and takes every other byte alone.
TEST_P(StepLengthsTest, StepsOverCharacters) {
    const LengthsCase& c = GetParam();
    EXPECT_EQ(stepsOf(c.text, characterLength), c.characterLengths);
    EXPECT_EQ(stepsOf(c.text, conversionLength), c.conversionLengths);
    // At the end of the text, both step functions return 0.
    EXPECT_EQ(characterLength(c.text, c.text.size()), 0U);
    EXPECT_EQ(conversionLength(c.text, c.text.size()), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Codec, StepLengthsTest,
    testing::Values(
        // a, 中, 丂 (second byte "@").
        LengthsCase{"ValidPairs", "a\xD6\xD0\x81\x40", {1, 2, 2}, {1, 2, 2}},
        LengthsCase{"LeadByteBeforeBlank", "\x81 a", {2, 1}, {1, 1, 1}},
        LengthsCase{"LeadByteBeforeNul", std::string("\xD6\0a", 3), {2, 1}, {1, 1, 1}},
        LengthsCase{"ByteEightyTakesTheNextByte", "\x80\x41", {2}, {1, 1}},
        LengthsCase{"ByteFfTakesTheNextByte", "\xFF\xFF", {2}, {1, 1}},
        LengthsCase{"HighByteAtTheEndIsOneByte", "ab\xD6", {1, 1, 1}, {1, 1, 1}},
        LengthsCase{"Empty", "", {}, {}}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace moxilo::text
