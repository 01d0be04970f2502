/*
 * Holds the picture shown and its optional name. show replaces both before emitting changed, and
 * movingGif gives GIF bytes only while moving.
 */
#include "moxilo/pictures/picture_stage.h"

#include <utility>

namespace moxilo::pictures {

PictureStage::PictureStage(QObject* parent) : QObject(parent) {}

void PictureStage::show(ShownPicture shown, std::optional<QString> name, Arrival arrival) {
    shown_ = std::move(shown);
    name_ = std::move(name);
    emit changed(arrival);
}

QByteArray PictureStage::movingGif() const {
    return moving() ? shown_.playback->gif() : QByteArray();
}

}  // namespace moxilo::pictures
