#pragma once
// A kept face opened in the main window to edit again: its source picture,
// read from the library's files on a worker, goes on stage, and both captions
// take their kept states as the user's own changes would, every control
// showing them. All of it is one step, which takes the window back to what it
// showed before.

#include <QByteArray>
#include <QObject>

#include <array>

#include "editing/caption_styling.h"
#include "moxilo/my_faces/face.h"
#include "moxilo/pictures/picture_stage.h"
#include "tasks/latest_only.h"
#include "window/failure.h"

class QCheckBox;

namespace moxilo::app {

class BackgroundTasks;
class CaptionSelection;
class EditHistory;
class PictureBox;

class FaceEditor : public QObject {
    Q_OBJECT
public:
    struct Parts {
        std::array<StyledCaption, 2> captions;
        QCheckBox* bold;
        CaptionSelection* selection;
        EditHistory* history;
        pictures::PictureStage* stage;
        PictureBox* pictureBox;  // shows the stage; the picture is read for its size
    };
    // All outlive this.
    FaceEditor(const Parts& parts, BackgroundTasks& tasks, QObject* parent);

    void edit(const my_faces::Face& face);

signals:
    // The picture box is the face's from now on: a preview or a picture being
    // read must not replace it.
    void editStarted();
    // The face is on stage: its source picture is `source`, from `origin`.
    void faceOpened(const QByteArray& source, const moxilo::my_faces::Origin& origin);
    void failed(const moxilo::app::Failure& failure);

private:
    struct Read {
        QString failure;
        pictures::ShownPicture shown;
    };
    void open(const my_faces::Face& face, const Read& read);

    Parts parts_;
    LatestOnly<Read> reading_;
};

}  // namespace moxilo::app
