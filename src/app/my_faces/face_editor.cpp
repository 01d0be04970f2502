#include "my_faces/face_editor.h"

#include <QCheckBox>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

#include "editing/caption_state.h"
#include "editing/edit_history.h"
#include "moxilo/pictures/user_picture.h"
#include "my_faces/kept_captions.h"
#include "widgets/picture_box.h"

namespace moxilo::app {
namespace {

QString stepName() {
    return QStringLiteral("编辑表情");
}

// A face from the user's file is named by it, as when it was opened; one from
// the catalogue has no name of its own.
std::optional<QString> stageNameOf(const my_faces::Origin& origin) {
    if (const auto* file = std::get_if<my_faces::FileOrigin>(&origin)) {
        return QString::fromStdString(file->fileName);
    }
    return std::nullopt;
}

}  // namespace

FaceEditor::FaceEditor(const Parts& parts, BackgroundTasks& tasks, QObject* parent)
    : QObject(parent), parts_(parts), reading_(tasks) {}

void FaceEditor::edit(const my_faces::Face& face) {
    emit editStarted();
    reading_.start(
        [path = QString::fromStdString(face.source.string()),
         boxSize = parts_.pictureBox->size()](const std::stop_token& /*stop*/) {
            pictures::UserPicture picture = pictures::readPicture(pictures::PictureFile{path});
            return Read{picture.failure, pictures::shownPictureOf(std::move(picture.picture),
                                                                  picture.bytes, boxSize)};
        },
        [this, face](const Read& read) { open(face, read); });
}

void FaceEditor::open(const my_faces::Face& face, const Read& read) {
    if (read.shown.picture.isNull()) {
        emit failed({Operation::open, read.failure});
        return;
    }
    EditHistory& history = *parts_.history;
    history.endRun();
    history.group(stepName(), [&] {
        parts_.stage->show(read.shown, stageNameOf(face.origin));
        parts_.pictureBox->lower();
        for (std::size_t index = 0; index < parts_.captions.size(); ++index) {
            applyCaptionState(shownCaption(face.captions.at(index)), parts_.captions.at(index),
                              *parts_.bold, *parts_.selection);
        }
        // What no control reports (a look, a place) is a step of its own in the group.
        history.recordCaptions(stepName());
    });
    history.endRun();
    emit faceOpened(read.shown.bytes, face.origin);
}

}  // namespace moxilo::app
