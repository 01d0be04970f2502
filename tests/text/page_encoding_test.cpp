// Pages in the encodings they declare: which names are known, what each decodes to, and
// that memory stays within the cap whatever a page declares.

#include "moxilo/text/page_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace moxilo::text {
namespace {

// A cap of 2^20 = 1,048,576 bytes, the default for decodeAs, so that cases not about the cap never
// reach it.
constexpr std::size_t kRoomy = std::size_t{1} << 20;

// Looks up the label, then decodes. An unknown label records a test failure that names the label,
// without stopping the test, and returns nullopt. The result is also nullopt when decodeToUtf8
// refuses output that would pass maxBytes.
std::optional<std::string> decodeAs(std::string_view bytes, std::string_view label,
                                    std::size_t maxBytes = kRoomy) {
    const std::optional<PageEncoding> encoding = pageEncodingForLabel(label);
    if (!encoding) {
        ADD_FAILURE() << "no encoding for " << label;
        return std::nullopt;
    }
    return decodeToUtf8(bytes, *encoding, maxBytes);
}

// label is the name as a page would declare it, bytes are the raw page, and utf8 is the exact
// expected output.
struct DecodeCase {
    const char* name;
    std::string label;
    std::string bytes;
    std::string utf8;
};

class PageDecodeTest : public testing::TestWithParam<DecodeCase> {};

// An unknown label fails twice: once inside decodeAs, and once here because nullopt never equals a
// string.
TEST_P(PageDecodeTest, DecodesThroughTheCodePage) {
    EXPECT_EQ(decodeAs(GetParam().bytes, GetParam().label), GetParam().utf8);
}

// Several labels decode through another table: GB2312 through gbk, and latin1 and x-user-defined
// through windows-1252, so 0x80 gives "€". utf-16le is read as UTF-8. iso-2022-kr and hz-gb-2312
// give one "?" for any non-empty input and "" for empty input. Decoding stops at a NUL byte both
// in gbk and through iconv. In the last case, 1023 ASCII bytes put the four-byte GB18030 sequence
// at offsets 1023 to 1026, and the whole sequence comes out as a single "?".
INSTANTIATE_TEST_SUITE_P(
    PageEncoding, PageDecodeTest,
    testing::Values(DecodeCase{"Gbk", "gbk", "\xD6\xD0\x81\x40", "中丂"},
                    DecodeCase{"Gb2312IsGbk", "GB2312", "\xD6\xD0", "中"},
                    DecodeCase{"GbkStopsAtNul", "gbk", std::string("\xD6\xD0\0z", 4), "中"},
                    DecodeCase{"Big5", "big5", "\xA4\xA4\xA4\xE5", "中文"},
                    DecodeCase{"Latin1IsWindows1252", "latin1", "caf\xE9\x80", "café€"},
                    DecodeCase{"Koi8R", "koi8-r", "\xC1", "а"},
                    DecodeCase{"ShiftJis", "shift_jis", "\x82\xA0", "あ"},
                    DecodeCase{"Gb18030", "gb18030", "\xD6\xD0", "中"},
                    DecodeCase{"EucKrOutsideTheCodePage", "euc-kr", "\xB0\xA1", "?"},
                    DecodeCase{"Ibm866BoxDrawing", "866", "\xDB", "█"},
                    DecodeCase{"Utf16LabelReadsAsUtf8", "utf-16le", "\xE4\xB8\xAD", "中"},
                    DecodeCase{"UserDefinedReadsAsWindows1252", "x-user-defined", "\xE9", "é"},
                    DecodeCase{"ReplacementIsOneQuestionMark", "iso-2022-kr", "abc", "?"},
                    DecodeCase{"ReplacementOfNothing", "hz-gb-2312", "", ""},
                    DecodeCase{"IconvStopsAtNul", "latin1", std::string("a\0b", 3), "a"},
                    DecodeCase{"BadBytesEachBecomeOne", "big5",
                               "a\xFF\xFF"
                               "b",
                               "a??b"},
                    // The pair that 😀 becomes falls across two of the conversion's blocks.
                    DecodeCase{"SurrogatePairAcrossBlocks", "gb18030",
                               std::string(1023, 'a') + "\x94\x39\xFC\x36" + "b",
                               std::string(1023, 'a') + "?b"}),
    [](const auto& test) { return test.param.name; });

TEST(PageEncoding, EveryEncodingOfTheStandardDecodesAscii) {
    // One label of each encoding: a glibc name that iconv does not know would give "???".
    for (const char* label :
         {"utf-8",        "ibm866",       "iso-8859-2",   "iso-8859-3",     "iso-8859-4",
          "iso-8859-5",   "iso-8859-6",   "iso-8859-7",   "iso-8859-8",     "iso-8859-8-i",
          "iso-8859-10",  "iso-8859-13",  "iso-8859-14",  "iso-8859-15",    "iso-8859-16",
          "koi8-r",       "koi8-u",       "macintosh",    "windows-874",    "windows-1250",
          "windows-1251", "windows-1252", "windows-1253", "windows-1254",   "windows-1255",
          "windows-1256", "windows-1257", "windows-1258", "x-mac-cyrillic", "gbk",
          "gb18030",      "big5",         "euc-jp",       "iso-2022-jp",    "shift_jis",
          "euc-kr",       "utf-16be",     "utf-16le",     "x-user-defined"}) {
        // "abc" comes back unchanged only if the label resolves and its conversion runs; an
        // unknown label also fails inside decodeAs.
        EXPECT_EQ(decodeAs("abc", label), "abc") << label;
    }
}

// "\f" is form feed and counts as ASCII whitespace; "SJIS" resolves to the same decoding as
// shift_jis, giving あ for 82 A0.
TEST(PageEncoding, LabelsFoldAsciiCaseAndTrimAsciiWhitespace) {
    EXPECT_TRUE(pageEncodingForLabel("UTF-8"));
    EXPECT_TRUE(pageEncodingForLabel(" \tShift_JIS\r\n"));
    EXPECT_EQ(decodeAs("\x82\xA0", "\fSJIS "), "あ");
}

// Only labels in the standard's table resolve. An iconv suffix, quotes, an underscore, an added
// word, the empty string and cp936 all give nullopt.
TEST(PageEncoding, NamesThatAreNoLabelOfTheStandardAreUnknown) {
    for (const char* name : {"tscii", "utf-7", "utf-32", "x-made-up", "big5//TRANSLIT", "\"utf8\"",
                             "utf_8", "", "iso-8859-8 visual", "cp936"}) {
        EXPECT_FALSE(pageEncodingForLabel(name)) << name;
    }
}

// Bytes that do not convert once cost a restart of the conversion each: a large page of
// them must still convert in one pass, not in time that grows with its square.
TEST(PageEncoding, LongRunOfBytesThatDoNotConvert) {
    // 1 MiB of 0xFF with a 2 MiB cap: each bad byte becomes one "?", so the output is exactly 1
    // MiB and stays under the cap. The test only has to finish in reasonable time.
    constexpr std::size_t kPageBytes = std::size_t{1} << 20;
    EXPECT_EQ(decodeAs(std::string(kPageBytes, '\xFF'), "big5", 2 * kPageBytes),
              std::string(kPageBytes, '?'));
}

// A utf8 of nullopt means decoding must refuse, because the output would pass maxBytes.
struct CapCase {
    const char* name;
    std::string label;
    std::string bytes;
    std::size_t maxBytes;
    std::optional<std::string> utf8;
};

class PageCapTest : public testing::TestWithParam<CapCase> {};

// The result is either the whole decoding or nothing, never output cut off at the cap.
TEST_P(PageCapTest, ResultNeverPassesTheCap) {
    const CapCase& c = GetParam();
    EXPECT_EQ(decodeAs(c.bytes, c.label, c.maxBytes), c.utf8);
}

// Each byte of box drawing in IBM866 takes three bytes of UTF-8.
const std::string kBoxDrawing(std::size_t{1} << 20, '\xDB');

// Appends the three-byte "█" once for each input byte, which gives 3 × 2^20 = 3,145,728 bytes.
std::string boxDrawingUtf8() {
    std::string utf8;
    for (std::size_t i = 0; i < kBoxDrawing.size(); ++i) {
        utf8.append("█");
    }
    return utf8;
}

// "café" is 5 bytes of UTF-8 because é takes two, so a cap of 5 passes and 4 fails. 中 takes 3
// bytes, which is more than 2. The replacement "?" is 1 byte, which is more than 0. The
// box-drawing pair shows that the cap is checked against the expanded output, not the input: a cap
// of exactly 3n passes and 3n - 1 fails.
INSTANTIATE_TEST_SUITE_P(
    PageEncoding, PageCapTest,
    testing::Values(CapCase{"ExactlyAtTheCap", "latin1", "caf\xE9", 5, "café"},
                    CapCase{"OneByteOver", "latin1", "caf\xE9", 4, std::nullopt},
                    CapCase{"CodePage936Over", "gbk", "\xD6\xD0", 2, std::nullopt},
                    CapCase{"Utf8Over", "utf-8", "abc", 2, std::nullopt},
                    CapCase{"ReplacementOver", "replacement", "abc", 0, std::nullopt},
                    CapCase{"ExpandingPageWithinItsCap", "ibm866", kBoxDrawing,
                            3 * kBoxDrawing.size(), boxDrawingUtf8()},
                    CapCase{"ExpandingPagePastItsCap", "ibm866", kBoxDrawing,
                            3 * kBoxDrawing.size() - 1, std::nullopt}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace moxilo::text
