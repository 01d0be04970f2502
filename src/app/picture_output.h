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

class CatalogueList;
class PictureBox;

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

    void copy() const;
    void saveWithDialog();
    // Writes the finished picture; a failure's reason goes out as `failed`.
    bool saveTo(const QString& path, exporting::PictureFileFormat chosen);

    // The picture box now shows a picture of the user's, named `name`; the
    // name goes with it while it stays.
    void namePictureShown(const QString& name);

signals:
    void failed(const QString& reason);
    // A drag of the finished picture begins, offering this.
    void dragStarted(const QMimeData& offered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag();
    // A new folder for the next dragged-out file; empty when none can be made.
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
};

}  // namespace moxilo::app
