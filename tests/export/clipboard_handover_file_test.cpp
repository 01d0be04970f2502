/*
 * Tests the handover file format: encodeHandover turns a HandedOverPicture (PNG bytes, optional
 * GIF bytes, optional GIF file name) into a magic line, length-prefixed records and an end line,
 * and decodeHandover reads that back or refuses the whole file. Round trips must be exact and
 * every shorter prefix refused. Pictures lacking the PNG, or whose file name could leave a folder
 * or break a line, are not written. Malformed record lines, lengths, repeats, unknown types and
 * sizes past kMaxHandoverBytes or kMaxHandoverRecords all decode to nullopt.
 */
#include "moxilo/export/clipboard_handover_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace moxilo::exporting {
namespace {

using namespace std::string_literals;

// Bytes that a line-based reader would stumble over.
const std::string kPng = "\x89PNG\r\n\x1a\n\0end\n"s;
// It holds a line break, a NUL and text shaped like a record header, so the decoder must go by the
// record lengths and not by searching for lines.
const std::string kGif = "GIF89a\n\0image/png 3\n"s;

HandedOverPicture moving() {
    // A moving picture whose file name has a blank and characters outside ASCII.
    return {kPng, kGif, "哈哈 face.gif"};
}

struct RoundTrip {
    const char* name;
    HandedOverPicture picture;
};

class HandoverRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(HandoverRoundTripTest, ReadsBackWhatWasWritten) {
    const std::optional<std::string> file = encodeHandover(GetParam().picture);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(decodeHandover(*file), std::optional(GetParam().picture));
}

TEST_P(HandoverRoundTripTest, EveryCutShortFileIsRefused) {
    const std::string file = encodeHandover(GetParam().picture).value();
    // Every prefix from empty up to one byte short must fail; a cut at a record boundary still
    // fails because the end line is missing.
    for (std::size_t length = 0; length < file.size(); ++length) {
        EXPECT_EQ(decodeHandover(std::string_view(file).substr(0, length)), std::nullopt)
            << "cut after " << length << " of " << file.size() << " bytes";
    }
}

// Empty strings mean absent: a still carries neither gif nor file name.
INSTANTIATE_TEST_SUITE_P(Pictures, HandoverRoundTripTest,
                         ::testing::Values(RoundTrip{"Still", {kPng, {}, {}}},
                                           RoundTrip{"MovingWithoutFile", {kPng, kGif, {}}},
                                           RoundTrip{"MovingWithFile", moving()}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(HandoverFileTest, WritesRecordsAfterTheMagicLineAndEndsWithTheEndLine) {
    // Each record is its type, one blank, the decimal length and a line feed, then exactly that
    // many bytes, with nothing between them and the next record.
    EXPECT_EQ(encodeHandover({"png", "gif", "a.gif"}),
              std::string(kHandoverMagic) +
                  "image/png 3\npngimage/gif 3\ngifgif-file-name 5\na.gifend\n");
}

struct Unwritable {
    const char* name;
    HandedOverPicture picture;
};

class HandoverUnwritableTest : public ::testing::TestWithParam<Unwritable> {};

TEST_P(HandoverUnwritableTest, IsNotWritten) {
    EXPECT_EQ(encodeHandover(GetParam().picture), std::nullopt);
}

// A name must be a bare file name: no folder, not . or .., no line break or NUL, and 256 bytes
// (252 + 4) is too long; a name needs a gif, and every picture needs a PNG.
INSTANTIATE_TEST_SUITE_P(
    Pictures, HandoverUnwritableTest,
    ::testing::Values(Unwritable{"NoStill", {{}, kGif, "a.gif"}},
                      Unwritable{"FileNameWithoutGif", {kPng, {}, "a.gif"}},
                      Unwritable{"FileNameWithAFolder", {kPng, kGif, "up/a.gif"}},
                      Unwritable{"FileNameDot", {kPng, kGif, "."}},
                      Unwritable{"FileNameDotDot", {kPng, kGif, ".."}},
                      Unwritable{"FileNameWithALineBreak", {kPng, kGif, "a\n.gif"}},
                      Unwritable{"FileNameWithANul", {kPng, kGif, "a\0.gif"s}},
                      Unwritable{"FileNameTooLong", {kPng, kGif, std::string(252, 'a') + ".gif"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(HandoverFileTest, TheLargestFileThatFitsIsWrittenAndRead) {
    // The gif's length is written with eight digits, so this header matches the real one, and the
    // file comes to exactly kMaxHandoverBytes as asserted, only while the computed length also has
    // eight digits.
    const std::string header = std::string(kHandoverMagic) + "image/png 3\npngimage/gif 12345678\n";
    const std::string end = "end\n";
    const HandedOverPicture picture{
        "png", std::string(kMaxHandoverBytes - header.size() - end.size(), 'g'), {}};
    const std::optional<std::string> file = encodeHandover(picture);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size(), kMaxHandoverBytes);
    EXPECT_EQ(decodeHandover(*file), std::optional(picture));
}

struct Malformed {
    const char* name;
    std::string file;
};

std::string withMagic(std::string_view records) {
    return std::string(kHandoverMagic) + std::string(records);
}

// One record more than kMaxHandoverRecords, each a one-byte PNG record.
std::string tooManyRecords() {
    std::string records;
    for (std::size_t i = 0; i <= kMaxHandoverRecords; ++i) {
        records += "image/png 1\np";
    }
    return withMagic(records + "end\n");
}

class HandoverMalformedTest : public ::testing::TestWithParam<Malformed> {};

TEST_P(HandoverMalformedTest, IsRefusedWhole) {
    EXPECT_EQ(decodeHandover(GetParam().file), std::nullopt);
}

// Each case breaks one rule: the exact magic line, at least one record, a positive length within
// the remaining bytes and the limit, written with no leading zero or sign, one blank and a lone
// line feed, a short line, known types each once, a PNG present, a name only with a gif and
// without a folder, and nothing after the end line.
INSTANTIATE_TEST_SUITE_P(
    Files, HandoverMalformedTest,
    ::testing::Values(
        Malformed{"Empty", ""},
        Malformed{"UnknownMagic", "moxilo-clipboard-handover 2\nimage/png 1\npend\n"},
        Malformed{"APngFile", kPng}, Malformed{"NoRecords", withMagic("end\n")},
        Malformed{"NoEndLine", withMagic("image/png 1\np")},
        Malformed{"BytesAfterTheEnd", withMagic("image/png 1\npend\nx")},
        Malformed{"LengthPastTheEnd", withMagic("image/png 9\npend\n")},
        Malformed{"OversizeLength", withMagic("image/png 123456789\npend\n")},
        Malformed{"LengthAboveTheLimit", withMagic("image/png 99999999\npend\n")},
        Malformed{"ZeroLength", withMagic("image/png 1\npimage/gif 0\nend\n")},
        Malformed{"LeadingZero", withMagic("image/png 01\npend\n")},
        Malformed{"SignedLength", withMagic("image/png +1\npend\n")},
        Malformed{"NegativeLength", withMagic("image/png -1\npend\n")},
        Malformed{"NoLength", withMagic("image/png \npend\n")},
        Malformed{"NoBlank", withMagic("image/png1\npend\n")},
        Malformed{"TwoBlanks", withMagic("image/png  1\npend\n")},
        Malformed{"CarriageReturn", withMagic("image/png 1\r\npend\n")},
        Malformed{"LineTooLong", withMagic(std::string(100, 'x') + " 1\npend\n")},
        Malformed{"UnknownRecord", withMagic("image/png 1\npimage/jpeg 1\njend\n")},
        Malformed{"RepeatedRecord", withMagic("image/png 1\npimage/png 1\nqend\n")},
        Malformed{"TooManyRecords", tooManyRecords()},
        Malformed{"NoStill", withMagic("image/gif 1\ngend\n")},
        Malformed{"FileNameWithoutGif", withMagic("image/png 1\npgif-file-name 5\na.gifend\n")},
        Malformed{"FileNameWithAFolder",
                  withMagic("image/png 1\npimage/gif 1\nggif-file-name 8\n../a.gifend\n")}),
    [](const auto& test) { return std::string(test.param.name); });

// Past the limit: made in the tests, since the tables above are made when the
// program starts, even when it only lists its tests.
TEST(HandoverFileTest, APictureLargerThanTheLimitIsNotWritten) {
    // The PNG and the gif alone already come to kMaxHandoverBytes before any header line, so the
    // file would exceed the limit.
    EXPECT_EQ(encodeHandover({kPng, std::string(kMaxHandoverBytes - kPng.size(), 'g'), {}}),
              std::nullopt);
}

TEST(HandoverFileTest, AFileLargerThanTheLimitIsRefused) {
    // A well-formed file followed by kMaxHandoverBytes line breaks: refused for its size, though
    // its records are valid.
    EXPECT_EQ(
        decodeHandover(withMagic("image/png 1\npend\n") + std::string(kMaxHandoverBytes, '\n')),
        std::nullopt);
}

}  // namespace
}  // namespace moxilo::exporting
