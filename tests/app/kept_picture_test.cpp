// The edit history's pictures: bytes within the budget, decoded pictures past it,
// and the budget given back when the last holder of kept bytes lets go.

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kept_picture.h"
#include "shown_picture.h"

namespace moxilo::app {
namespace {

ShownPicture shownFrom(qsizetype byteCount) {
    ShownPicture shown;
    shown.picture = QImage(2, 2, QImage::Format_RGB32);
    shown.bytes = QByteArray(byteCount, 'x');
    return shown;
}

struct KeepCase {
    const char* name;
    qint64 limit;
    std::vector<qsizetype> sizes;   // pictures kept one after the other, all held
    std::vector<bool> keptAsBytes;  // for each
    qint64 inUse;
};

class KeptPictureTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeptPictureTest, KeepsBytesWhileTheyFitAndThePictureOtherwise) {
    const KeepCase& tested = GetParam();
    KeptPictureBudget budget(tested.limit);
    std::vector<KeptPicture> held;
    for (std::size_t i = 0; i < tested.sizes.size(); ++i) {
        const ShownPicture shown = shownFrom(tested.sizes[i]);
        held.push_back(budget.keep(shown, QStringLiteral("n")));
        const KeptPicture& kept = held.back();
        EXPECT_EQ(kept.bytes != nullptr, tested.keptAsBytes[i]) << "picture " << i;
        if (kept.bytes) {
            EXPECT_EQ(kept.bytes->constData(), shown.bytes.constData()) << "shared, not copied";
            EXPECT_TRUE(kept.still.isNull()) << "no pixels beside the bytes";
        } else {
            EXPECT_EQ(kept.still.constBits(), shown.picture.constBits()) << "shared pixels";
        }
        EXPECT_EQ(kept.name, QStringLiteral("n"));
    }
    EXPECT_EQ(budget.bytesInUse(), tested.inUse);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptPictureTest,
    ::testing::Values(
        KeepCase{"AllFit", 100, {30, 30, 40}, {true, true, true}, 100},
        KeepCase{"OnePastTheLimitIsKeptDecoded", 100, {60, 50, 40}, {true, false, true}, 100},
        KeepCase{"LargerThanTheLimit", 10, {11}, {false}, 0},
        KeepCase{"NoBytes", 10, {0}, {false}, 0}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(KeptPictureBudgetTest, BytesCountUntilTheirLastHolderLetsGo) {
    KeptPictureBudget budget(100);
    KeptPicture copy;
    {
        const KeptPicture kept = budget.keep(shownFrom(70), {});
        copy = kept;  // a step taken back and its repeat both hold it
    }
    EXPECT_EQ(budget.bytesInUse(), 70);
    EXPECT_FALSE(budget.keep(shownFrom(40), {}).bytes) << "70 + 40 is past the limit";
}

TEST(KeptPictureBudgetTest, BytesLetGoMakeRoomAgainAndMayOutliveTheBudget) {
    auto budget = std::make_unique<KeptPictureBudget>(100);
    { const KeptPicture kept = budget->keep(shownFrom(70), {}); }
    EXPECT_EQ(budget->bytesInUse(), 0);
    EXPECT_TRUE(budget->keep(shownFrom(90), {}).bytes);
    KeptPicture outliving = budget->keep(shownFrom(50), {});
    budget.reset();
    outliving = {};  // gives back to a budget that is gone: nothing to crash on
}

}  // namespace
}  // namespace moxilo::app
