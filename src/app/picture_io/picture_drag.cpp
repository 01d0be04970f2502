/*
 * Watches mouse events on the picture box. Once a left-button press moves past the platform's drag
 * distance, it runs a drag of the finished picture that PictureOutput supplies. startDrag builds
 * the offered data, asks the output for the picture's GIF to arrive later, runs the drag through
 * run_ and reports what was dropped with pictureLeft. By default run_ calls QDrag::exec with a
 * copy action, and setDragRun replaces it.
 */
#include "picture_io/picture_drag.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPointer>

#include <memory>
#include <string>

#include "moxilo/export/outgoing_folder.h"
#include "moxilo/export/picture_drag_data.h"
#include "moxilo/pictures/shown_picture.h"
#include "picture_io/animation_export.h"
#include "picture_io/gif_exports.h"
#include "picture_io/picture_output.h"
#include "widgets/picture_box.h"

namespace moxilo::app {
namespace {

constexpr int kDragPixmapWidth = 140;  // half the picture: the pointer stays in view

}  // namespace

PictureDrag::PictureDrag(PictureOutput& output, PictureBox* pictureBox)
    : QObject(&output),
      output_(output),
      pictureBox_(pictureBox),
      run_([](QDrag& drag) { return drag.exec(Qt::CopyAction); }) {
    pictureBox_->installEventFilter(this);
}

bool PictureDrag::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<const QMouseEvent*>(event);
            // Every press starts over, and only a left press on a box that shows a picture can
            // become a drag.
            dragFrom_.reset();
            if (press->button() == Qt::LeftButton && !pictureBox_->picture().isNull()) {
                dragFrom_ = press->position().toPoint();
            }
            return false;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<const QMouseEvent*>(event);
            // The distance is Manhattan: with a start distance of 10, a move of 6 right and 4 down
            // starts the drag.
            if (dragFrom_ && (move->buttons() & Qt::LeftButton) != 0 &&
                (move->position().toPoint() - *dragFrom_).manhattanLength() >=
                    QApplication::startDragDistance()) {
                // dragFrom_ is cleared before the drag runs, so moves delivered while run_ is
                // still running cannot start a second drag.
                dragFrom_.reset();
                startDrag();
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonRelease:
            dragFrom_.reset();
            return false;
        default:
            return false;
    }
}

void PictureDrag::startDrag() {
    const quint64 leaving = output_.startLeaving();
    const QImage picture = output_.finishedPicture();
    // A folder of its own for each drag: a receiver may still be copying an earlier file.
    const QString folder = output_.nextOutgoingFolder();
    const std::u16string name = output_.pictureName();
    std::unique_ptr<exporting::PictureDragData> offered =
        exporting::pictureDragData(picture, folder, name);
    // When pictureDragData makes nothing, the press ends with no drag and no signal.
    if (!offered) {
        return;
    }
    // The data goes with the drag, which may end before the GIF arrives. The
    // export, like this, is the output's and goes with it.
    auto gifTaken = std::make_shared<QByteArray>();
    const bool animated = output_.exportAnimation([this, taking = QPointer(offered.get()), folder,
                                                   name, gifTaken](const ExportedGif& exported) {
        if (taking.isNull()) {
            return;
        }
        if (exported.bytes.isEmpty()) {
            emit failed({Operation::dragGif, gifReason(exported.outcome)});
            return;
        }
        *gifTaken = exported.bytes;
        taking->setGif(exported.bytes,
                       exporting::writeOutgoingFile(folder, name, "gif", exported.bytes));
    });
    // When the picture moves but no export could start, the still alone is offered and the
    // no-worker reason goes out as a failure.
    if (animated) {
        offered->announceGif();
    } else if (output_.moving()) {
        emit failed({Operation::dragGif, GifExports::noWorkerReason()});
    }
    emit dragStarted(*offered);
    const QPointer<QDrag> drag = new QDrag(pictureBox_);
    drag->setPixmap(
        QPixmap::fromImage(picture.scaledToWidth(kDragPixmapWidth, Qt::SmoothTransformation)));
    // For a 140-pixel-wide image, the hot spot at (70, 70) puts the pointer at its horizontal
    // middle; vertically, it is the middle only when the picture is square.
    drag->setHotSpot(QPoint(kDragPixmapWidth / 2, kDragPixmapWidth / 2));
    drag->setMimeData(offered.release());
    const Qt::DropAction done = run_(*drag);
    // The drag may already be deleted by the time run_ returns; the QPointer keeps that from being
    // touched.
    if (!drag.isNull()) {
        drag->deleteLater();
    }
    // What the drop took: the animation when it had arrived, else the still.
    if (done != Qt::IgnoreAction) {
        // gifTaken is still empty when the GIF had not arrived before the drop, so pictureLeft
        // then carries only the still.
        emit pictureLeft(picture, *gifTaken, leaving);
    }
}

}  // namespace moxilo::app
