#pragma once
// The finished picture out: copied to the clipboard, saved to a file, dragged
// out of the picture box. It is the picture frame as the screen shows it,
// captions and visible handles included, at the picture box's size.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string>

#include "moxilo/export/picture_file.h"

class QAbstractButton;
class QMimeData;
class QWidget;

namespace moxilo::app {

class AnimationExport;
class BackgroundTasks;
class CatalogueList;
class PictureBox;
class PicturePlayer;

class PictureOutput : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QWidget* pictureFrame;
        PictureBox* pictureBox;
        CatalogueList* catalogueList;  // the selected face names the picture
        QAbstractButton* copyButton;
    };

    // `window` holds the widgets and is the save dialog's parent.
    PictureOutput(QWidget& window, const Widgets& widgets);
    ~PictureOutput() override;
    PictureOutput(const PictureOutput&) = delete;
    PictureOutput& operator=(const PictureOutput&) = delete;

    [[nodiscard]] QImage finishedPicture() const;
    // The name the finished picture is offered under, without extension.
    [[nodiscard]] std::u16string pictureName() const;

    // The picture that `player` shows moves out as an animated GIF, written on `tasks`.
    void exportAnimationsOf(const PicturePlayer& player, BackgroundTasks& tasks);
    // The finished picture with `boxFrame` in the picture box for the moment.
    [[nodiscard]] QImage finishedPictureOf(const QImage& boxFrame) const;

    // A picture that moves is copied still at once, then as the animation
    // once that is written.
    void copy();
    void saveWithDialog();
    // Writes the finished picture; a failure's reason goes out as `failed`.
    bool saveTo(const QString& path, exporting::PictureFileFormat chosen);
    // Writes the picture that moves as a GIF once it is composed (on a worker);
    // `failed` says why it could not be.
    void saveGifTo(const QString& path);

    // The picture box now shows a picture of the user's, named `name`; the
    // name goes with it while it stays.
    void namePictureShown(const QString& name);

signals:
    void failed(const QString& reason);
    // An animated GIF was written out (copied or saved).
    void gifWritten();
    // How far the GIF being written has come.
    void progressed(int framesDone, int frameTotal);
    // A drag of the finished picture begins, offering this.
    void dragStarted(const QMimeData& offered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag();
    // A new folder for the next file to go out (dragged, or copied as a
    // file); empty when none can be made.
    QString nextDragFolder();
    // Forgets the drag folder, leaving its path as it is, when it has been
    // removed or something else is in its place.
    void letGoOfAlteredDragFolder();

    QWidget& window_;
    Widgets widgets_;
    // The picture of the user's in the box, so its name goes with it while it stays.
    qint64 shownPicture_ = 0;
    std::u16string shownName_;
    // Where a press on the picture box began, while it may still become a drag.
    std::optional<QPoint> dragFrom_;
    // Files dragged out live here as long as the program; made at the first
    // drag, so a run without one leaves nothing behind even when it is killed.
    std::optional<QTemporaryDir> dragFolder_;
    int drags_ = 0;
    QByteArray movingGif_;  // of the picture shown, when it moves
    AnimationExport* animationExport_ = nullptr;
};

}  // namespace moxilo::app
