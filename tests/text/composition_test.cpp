// Wide text to Text composes first: a letter and its combining marks become the code
// page's precomposed character, for every such character that code page 936 holds.

#include <QString>

#include <gtest/gtest.h>

#include <string>

#include "moxilo/text/codec.h"

namespace moxilo::text {
namespace {

struct CompositeCase {
    const char* name;
    std::u16string wide;
    std::string text;
};

class CompositeCheckTest : public testing::TestWithParam<CompositeCase> {};

TEST_P(CompositeCheckTest, ComposesBeforeConverting) {
    EXPECT_EQ(fromWide(GetParam().wide), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codec, CompositeCheckTest,
    testing::Values(CompositeCase{"AcuteOnE", u"e\u0301", "\xA8\xA6"},
                    CompositeCase{"TwoMarksInTurn", u"u\u0308\u0304x", "\xA8\xB5x"},  // ǖ
                    CompositeCase{"VoicedKana", u"\u304B\u3099", "\xA4\xAC"},         // が
                    CompositeCase{"NotEqualTo", u"=\u0338", "\xA1\xD9"},              // ≠
                    CompositeCase{"NoSuchCharacter", u"x\u0301", "x?"},
                    CompositeCase{"MarkAlone", u"\u0301e", "?e"},
                    CompositeCase{"SecondMarkDoesNotCompose", u"e\u0301\u0301", "\xA8\xA6?"},
                    CompositeCase{"PrecomposedStays", u"\u00E9", "\xA8\xA6"}),
    [](const auto& test) { return test.param.name; });

TEST(CompositeCheck, WireFormComposesToo) {
    EXPECT_EQ(fromWideBytes(std::string("e\0\x01\x03\0\0", 6)), "\xA8\xA6");
}

// The conversion from UTF-8 has no composite check.
TEST(CompositeCheck, NotInTheConversionFromUtf8) {
    EXPECT_EQ(utf8ToText("e\xCC\x81"), "e?");
}

// Every character the code page holds, given decomposed as Unicode's normalization
// decomposes it, converts as the character itself does.
TEST(CompositeCheck, EveryDecomposableCharacterOfTheCodePage) {
    std::size_t decomposable = 0;
    for (char32_t unit = 0x80; unit <= 0xFFFF; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            continue;
        }
        const std::u16string character{static_cast<char16_t>(unit)};
        const Text expected = fromWide(character);
        const QString decomposed =
            QString(QChar(static_cast<char16_t>(unit))).normalized(QString::NormalizationForm_D);
        if (expected == "?" || decomposed.size() < 2) {
            continue;
        }
        ++decomposable;
        EXPECT_EQ(fromWide(decomposed.toStdU16String()), expected)
            << "U+" << std::hex << static_cast<unsigned>(unit);
    }
    EXPECT_GT(decomposable, 0U);
}

}  // namespace
}  // namespace moxilo::text
