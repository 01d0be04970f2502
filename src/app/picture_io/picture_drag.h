#pragma once
// The finished picture dragged out of the picture box: a press on the picture
// that moves past the drag distance starts the drag, which offers the picture
// as PNG bytes and file. A picture that moves is offered as its animated GIF
// and file too: the GIF is written on a worker once the drag starts, and the
// drag's data takes it in when it arrives, so the window never waits for it.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>
#include <utility>

#include "window/failure.h"

class QDrag;
class QMimeData;

namespace moxilo::app {

class PictureBox;
class PictureOutput;

class PictureDrag : public QObject {
    Q_OBJECT
public:
    // Runs a drag to its end and says what the drop took.
    using DragRun = std::function<Qt::DropAction(QDrag& drag)>;

    // A child of `output`, which makes the picture, its name, its GIF and its folder.
    PictureDrag(PictureOutput& output, PictureBox* pictureBox);

    // Drags run by `run` from now: where the platform has no drag and drop
    // (offscreen), a test drops them on a widget of its own.
    void setDragRun(DragRun run) { run_ = std::move(run); }

signals:
    // A drag of the finished picture begins, offering this.
    void dragStarted(const QMimeData& offered);
    // The drag was dropped: `picture` went out, and `gif` when it moves and
    // had arrived before the drop. `leaving` is the output's number for the drag.
    void pictureLeft(const QImage& picture, const QByteArray& gif, quint64 leaving);
    void failed(const Failure& failure);

protected:
    // Never takes the press: it is the background press that clears the
    // caption selection as well.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag();

    PictureOutput& output_;
    PictureBox* pictureBox_;
    // Where a press on the picture box began, while it may still become a drag.
    std::optional<QPoint> dragFrom_;
    DragRun run_;
};

}  // namespace moxilo::app
