/*
 * Tests percentDecode, which turns %XX escapes in either letter case into bytes and then, if
 * asked, reads the result as UTF-8 and converts it to Text. Malformed or truncated escapes have
 * their own rules, traced in the cases below. A second test checks that percentDecodeToWide gives
 * the same result as the Text decoding, widened by toWide.
 */
#include <gtest/gtest.h>

#include <string>

#include "moxilo/text/codec.h"

namespace moxilo::text {
namespace {

// convertFromUtf8 chooses whether the decoded bytes are read as UTF-8 and converted to Text, where
// bytes that are not UTF-8 become "?"; when false, the bytes are returned as they are.
struct PercentCase {
    const char* name;
    std::string text;
    bool convertFromUtf8;
    std::string decoded;
};

class PercentDecodeTest : public testing::TestWithParam<PercentCase> {};

TEST_P(PercentDecodeTest, Decodes) {
    EXPECT_EQ(percentDecode(GetParam().text, GetParam().convertFromUtf8), GetParam().decoded);
}

// The load's decoding into UTF-16 is the decoding into Text, widened, for every case.
TEST_P(PercentDecodeTest, DecodesIntoUtf16AsIntoText) {
    // percentDecodeToWide takes no flag and always converts, so it can only be compared in the
    // converting cases.
    if (GetParam().convertFromUtf8) {
        EXPECT_EQ(percentDecodeToWide(GetParam().text).view(), toWide(GetParam().decoded));
    }
}

// Traces: "ab%4" reads the missing digit as 0 and gives 0x40, "@"; "%a" gives 0xA0; "%00" appends
// nothing; in "%%41" the first "%" is kept as it stands, and the "%41" after it becomes "A"; "+"
// is never turned into a space.
INSTANTIATE_TEST_SUITE_P(
    Codec, PercentDecodeTest,
    testing::Values(
        PercentCase{"Empty", "", false, ""}, PercentCase{"LowerCaseHex", "a%2fb", false, "a/b"},
        PercentCase{"UpperCaseHex", "a%2Fb", false, "a/b"},
        PercentCase{"PlusStays", "a+b", false, "a+b"},
        PercentCase{"ZeroByteAppendsNothing", "%00x", false, "x"},
        PercentCase{"PercentAtEndIsDropped", "ab%", false, "ab"},
        PercentCase{"OneDigitAtEndCountsTheMissingOneAsZero", "ab%4", false, "ab\x40"},
        PercentCase{"LowerCaseDigitAtEnd", "%a", false, "\xA0"},
        PercentCase{"NonHexDigitAtEndStays", "ab%G", false, "ab%G"},
        PercentCase{"FirstDigitNotHex", "%G1", false, "%G1"},
        PercentCase{"SecondDigitNotHex", "%4G", false, "%4G"},
        PercentCase{"MalformedThenEscape", "%%41", false, "%A"},
        PercentCase{"MalformedBeforeTwoByteCharacter", "%\xD6\xD0", false, "%\xD6\xD0"},
        PercentCase{"HighBytesWithoutConversion", "%D6%D0", false, "\xD6\xD0"},
        PercentCase{"Utf8EscapesToText", "%E4%B8%AD", true, "\xD6\xD0"},
        PercentCase{"MixedEscapesAndRawUtf8", "\xE4\xB8\xAD%41+%e6%96%87", true,
                    "\xD6\xD0"
                    "A+\xCE\xC4"},
        PercentCase{"BadUtf8AfterDecode", "a%FFb", true, "a?b"},
        PercentCase{"NoEscapesStillConverted", "\xE4\xB8\xAD+x\xFF", true, "\xD6\xD0+x?"},
        PercentCase{"NoEscapesWithoutConversion", "\xE4\xB8\xAD+x", false, "\xE4\xB8\xAD+x"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace moxilo::text
