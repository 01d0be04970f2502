// The edit history's pictures: bytes within the budget, decoded pictures no larger
// than the box past it, all counted, and the budget given back when the last
// holder of a kept picture lets go.

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "moxilo/pictures/kept_picture.h"
#include "moxilo/pictures/shown_picture.h"

namespace moxilo::pictures {
namespace {

constexpr QSize kBox(280, 220);

// The default 2 x 2 RGB32 picture makes a decoded keep cost 16 bytes, while byteCount sets the
// bytes' share.
ShownPicture shownFrom(qsizetype byteCount, QSize pictureSize = QSize(2, 2)) {
    ShownPicture shown;
    shown.picture = QImage(pictureSize, QImage::Format_RGB32);
    shown.bytes = QByteArray(byteCount, 'x');
    return shown;
}

// sizes and keptAsBytes run in step; stillSize is checked only for the pictures kept decoded, and
// inUse is the budget's total once all of them are kept and still held.
struct KeepCase {
    const char* name;
    qint64 limit;
    QSize pictureSize;              // of every picture
    std::vector<qsizetype> sizes;   // pictures kept one after the other, all held
    std::vector<bool> keptAsBytes;  // for each
    QSize stillSize;                // of those kept decoded
    qint64 inUse;
};

class KeptPictureTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeptPictureTest, KeepsBytesWhileTheyFitAndThePictureAtMostAtTheBoxSizeOtherwise) {
    const KeepCase& tested = GetParam();
    KeptPictureBudget budget(tested.limit);
    // Holding every result keeps each share counted until the final total is read.
    std::vector<KeptPicture> held;
    for (std::size_t i = 0; i < tested.sizes.size(); ++i) {
        const ShownPicture shown = shownFrom(tested.sizes[i], tested.pictureSize);
        held.push_back(budget.keep(shown, QStringLiteral("n"), kBox));
        const KeptPicture& kept = held.back();
        EXPECT_EQ(kept.bytes != nullptr, tested.keptAsBytes[i]) << "picture " << i;
        if (kept.bytes) {
            EXPECT_EQ(kept.bytes->constData(), shown.bytes.constData()) << "shared, not copied";
            EXPECT_TRUE(kept.still.isNull()) << "no pixels beside the bytes";
        } else {
            EXPECT_EQ(kept.still.size(), tested.stillSize) << "picture " << i;
            // The pixels are shared only when the picture needed no shrinking.
            EXPECT_EQ(kept.still.constBits() == shown.picture.constBits(),
                      tested.stillSize == tested.pictureSize)
                << "pixels shared unless made smaller";
        }
        EXPECT_EQ(kept.name, QStringLiteral("n"));
    }
    EXPECT_EQ(budget.bytesInUse(), tested.inUse);
}

// 2 x 2 pixels at 4 bytes each is 16 bytes, and the box at 4 bytes per pixel is 246,400.
constexpr qint64 kTinyStill = 2 * 2 * 4;
constexpr qint64 kBoxStill = qint64{280} * 220 * 4;

// Tracing the second case: 60 bytes fit; 60 + 50 = 110 passes 100, so that picture is kept decoded
// for 16; then 60 + 16 + 20 = 96 fits, so the 20 bytes are kept as bytes. A limit of 0 makes even
// 1 byte go decoded, and 1000 x 10 shrinks in width only, to 280 x 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptPictureTest,
    ::testing::Values(
        KeepCase{"AllFit", 100, QSize(2, 2), {30, 30, 40}, {true, true, true}, {}, 100},
        KeepCase{"OnePastTheLimitIsKeptDecoded",
                 100,
                 QSize(2, 2),
                 {60, 50, 20},
                 {true, false, true},
                 QSize(2, 2),
                 60 + kTinyStill + 20},
        KeepCase{"LargerThanTheLimit", 10, QSize(2, 2), {11}, {false}, QSize(2, 2), kTinyStill},
        KeepCase{"NoBytes", 10, QSize(2, 2), {0}, {false}, QSize(2, 2), kTinyStill},
        KeepCase{"APhotoPastTheLimitIsKeptAtTheBoxSize",
                 100,
                 QSize(4000, 3000),
                 {101, 101},
                 {false, false},
                 kBox,
                 2 * kBoxStill},
        KeepCase{"OnlyTheSideLargerThanTheBoxIsMadeSmaller",
                 0,
                 QSize(1000, 10),
                 {1},
                 {false},
                 QSize(280, 10),
                 qint64{280} * 10 * 4}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The copy keeps the 70 bytes counted after the original's scope ends. The second keep, at 40
// bytes, goes decoded; its temporary dies at the end of the full expression, so the total reads 70
// again.
TEST(KeptPictureBudgetTest, BytesCountUntilTheirLastHolderLetsGo) {
    KeptPictureBudget budget(100);
    KeptPicture copy;
    {
        const KeptPicture kept = budget.keep(shownFrom(70), {}, kBox);
        copy = kept;  // a step taken back and its repeat both hold it
    }
    EXPECT_EQ(budget.bytesInUse(), 70);
    EXPECT_FALSE(budget.keep(shownFrom(40), {}, kBox).bytes) << "70 + 40 is past the limit";
    EXPECT_EQ(budget.bytesInUse(), 70) << "the decoded picture let go gives back its share";
}

// Letting go of the 70 makes room for 90, and releasing a handle after its budget is destroyed
// must be harmless.
TEST(KeptPictureBudgetTest, BytesLetGoMakeRoomAgainAndMayOutliveTheBudget) {
    auto budget = std::make_unique<KeptPictureBudget>(100);
    { const KeptPicture kept = budget->keep(shownFrom(70), {}, kBox); }
    EXPECT_EQ(budget->bytesInUse(), 0);
    EXPECT_TRUE(budget->keep(shownFrom(90), {}, kBox).bytes);
    KeptPicture outliving = budget->keep(shownFrom(50), {}, kBox);
    budget.reset();
    outliving = {};  // gives back to a budget that is gone: nothing to crash on
}

}  // namespace
}  // namespace moxilo::pictures
