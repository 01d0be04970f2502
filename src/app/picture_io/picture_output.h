#pragma once
// The finished picture out: copied to the clipboard and saved to a file (the
// drag out of the picture box is PictureDrag's, which uses this). It is the
// picture frame as the screen shows it, captions and visible handles included,
// at the picture box's size; its name and, when it moves, its GIF are those of
// the picture on stage.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "moxilo/export/frame_layers.h"
#include "moxilo/export/outgoing_folder.h"
#include "moxilo/export/picture_file.h"
#include "moxilo/pictures/picture_stage.h"
#include "window/failure.h"

class QAbstractButton;
class QWidget;

namespace moxilo::app {

class BackgroundTasks;
class CatalogueList;
class GifExports;
class PictureBox;
struct ExportedGif;

class PictureOutput : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QWidget* pictureFrame;
        PictureBox* pictureBox;
        CatalogueList* catalogueList;  // the selected face names the picture
        QAbstractButton* copyButton;
    };

    // `window` holds the widgets and is the save dialog's parent; `stage`
    // outlives this. A picture that moves goes out as an animated GIF written
    // on `exportTasks`, still without them.
    PictureOutput(QWidget& window, const Widgets& widgets, const pictures::PictureStage& stage,
                  BackgroundTasks* exportTasks);
    ~PictureOutput() override = default;
    PictureOutput(const PictureOutput&) = delete;
    PictureOutput& operator=(const PictureOutput&) = delete;

    [[nodiscard]] QImage finishedPicture() const;
    // The name the finished picture is offered under, without extension.
    [[nodiscard]] std::u16string pictureName() const;

    // Whether the picture shown moves, so it goes out as an animated GIF.
    [[nodiscard]] bool moving() const;
    // Starts writing the picture that moves as a GIF on a worker, for a copy
    // or a drag; `done` gets it unless a later copy, drag or picture overtakes
    // it. False, and `done` never called, when the picture does not move or
    // no worker can be had.
    bool exportAnimation(std::function<void(const ExportedGif&)> done);
    // A new folder for the next file to go out; empty when none can be made.
    [[nodiscard]] QString nextOutgoingFolder() { return outgoing_.next(); }
    // A finished picture starts to leave: says so by `pictureLeaving` and
    // returns the number its `pictureLeft` will carry.
    quint64 startLeaving();

    // A picture that moves is copied still at once, then as the animation
    // once that is written.
    void copy();
    // Puts a finished picture on the clipboard as `copy` does: `still`, and
    // when it moves, `gif` as image/gif and as a file named `name`.
    void copyFinished(const QImage& still, const QByteArray& gif, const std::u16string& name);
    void saveWithDialog();
    // Writes the finished picture; a failure's reason goes out as `failed`.
    bool saveTo(const QString& path, exporting::PictureFileFormat chosen);
    // Writes the picture that moves as a GIF once it is composed (on a worker),
    // whatever is copied, dragged or shown meanwhile; `failed` says why it
    // could not be.
    void saveGifTo(const QString& path);

signals:
    void failed(const Failure& failure);
    // An animated GIF was written out (copied or saved).
    void gifWritten();
    // A finished picture starts to leave (copied, saved or dragged), made of
    // what shows now; a GIF may take a while, and the window may change meanwhile.
    void pictureLeaving(quint64 leaving);
    // The finished picture started by `leaving` went out, copied or saved:
    // `still` as it showed (null for a GIF saved), and `gif` when it moves.
    // Nothing follows a leaving whose GIF was overtaken or failed.
    void pictureLeft(const QImage& still, const QByteArray& gif, quint64 leaving);
    // How far the GIF being written has come.
    void progressed(int framesDone, int frameTotal);

private:
    // The picture frame around the box as it shows now, for the frames of a GIF.
    [[nodiscard]] exporting::FrameLayers frameLayers() const;
    // The frames playback composed of the picture that moves, when it kept its whole first
    // play; empty otherwise.
    [[nodiscard]] std::vector<pictures::PlayedFrame> playedFrames() const;

    QWidget& window_;
    Widgets widgets_;
    const pictures::PictureStage& stage_;
    // Files that go out (dragged, or copied as an animation) live here as long as the program.
    exporting::OutgoingFolder outgoing_;
    GifExports* gifExports_;  // none: no animated GIF goes out
    quint64 leavings_ = 0;
};

}  // namespace moxilo::app
