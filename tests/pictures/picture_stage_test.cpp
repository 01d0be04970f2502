// The one picture on stage: whoever watches it hears of a new picture once, and
// finds all of it (picture, bytes, name, still or moving) already there,
// whatever order the watchers were connected in.

#include "moxilo/pictures/picture_stage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "gif_bytes.h"

namespace moxilo::pictures {
namespace {

// What a watcher found on stage when it heard of a change.
struct Seen {
    Arrival arrival;
    std::optional<QString> name;
    bool moving;
    QByteArray gif;
    QImage picture;

    bool operator==(const Seen&) const = default;
};

void watch(const PictureStage& stage, std::vector<Seen>& seen) {
    QObject::connect(&stage, &PictureStage::changed, [&stage, &seen](Arrival arrival) {
        seen.push_back(
            {arrival, stage.name(), stage.moving(), stage.movingGif(), stage.shown().picture});
    });
}

QByteArray twoFrameGif() {
    return animation::testing::repeatedFrames(QSize(4, 4), 2, QSize(4, 4), 0);
}

ShownPicture still(QRgb colour) {
    ShownPicture shown;
    shown.picture = QImage(4, 4, QImage::Format_RGB32);
    shown.picture.fill(colour);
    return shown;
}

TEST(PictureStageTest, EveryWatcherFindsTheWholeNewPictureWhateverOrderItListensIn) {
    const QByteArray gif = twoFrameGif();
    const ShownPicture moving = shownPictureOf(QImage::fromData(gif), gif, QSize(8, 8));
    ASSERT_NE(moving.playback, nullptr);
    const ShownPicture face = still(qRgb(1, 2, 3));
    const std::vector<Seen> expected{
        {Arrival::fresh, QStringLiteral("跳舞猫"), true, gif, moving.picture},
        {Arrival::fresh, std::nullopt, false, {}, face.picture},
        {Arrival::takenBack, QStringLiteral("跳舞猫"), true, gif, moving.picture},
        {Arrival::cleared, std::nullopt, false, {}, QImage()},
    };
    for (const bool playerFirst : {true, false}) {
        SCOPED_TRACE(playerFirst ? "the player listens first" : "the output listens first");
        PictureStage stage(nullptr);
        std::vector<Seen> player;
        std::vector<Seen> output;
        watch(stage, playerFirst ? player : output);
        watch(stage, playerFirst ? output : player);
        stage.show(moving, QStringLiteral("跳舞猫"));
        stage.show(face);
        stage.show(moving, QStringLiteral("跳舞猫"), Arrival::takenBack);
        stage.show({}, std::nullopt, Arrival::cleared);
        EXPECT_EQ(player, expected);
        EXPECT_EQ(output, expected);
    }
}

TEST(PictureStageTest, AUsersPictureWithoutANameIsNamedApartFromAFace) {
    PictureStage stage(nullptr);
    stage.show(still(qRgb(4, 5, 6)), QString());  // pasted: the user's, no name given
    ASSERT_TRUE(stage.name().has_value());
    EXPECT_TRUE(stage.name()->isEmpty());
    stage.show(still(qRgb(7, 8, 9)));  // a face
    EXPECT_FALSE(stage.name().has_value());
}

}  // namespace
}  // namespace moxilo::pictures
