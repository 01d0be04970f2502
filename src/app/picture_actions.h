#pragma once
// The user's own pictures in and the finished picture out: open, paste and
// drop a picture into the picture box; save the finished picture, drag it
// out, copy it; the picture frame's context menu and the window's keys for
// all of these. Keys count only when no control uses them: a key a focused
// control takes (Ctrl+C in an edit box, Page Down in the list) stays its own.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>
#include <string>

#include "latest_only.h"
#include "moxilo/catalogue/user_picture.h"
#include "moxilo/export/picture_file.h"

class QAbstractButton;
class QKeyEvent;
class QMenu;
class QMimeData;

namespace moxilo::app {

class BackgroundTasks;
class CatalogueList;
class MainWindow;
struct MainWindowControls;
class PictureBox;
class ProgressMeter;

class PictureActions : public QObject {
    Q_OBJECT
public:
    PictureActions(MainWindow& window, BackgroundTasks& tasks);
    ~PictureActions() override;
    PictureActions(const PictureActions&) = delete;
    PictureActions& operator=(const PictureActions&) = delete;

    // Each reads and decodes on a worker, so a large picture does not freeze the
    // window, then shows the picture as a face is shown and clears an earlier
    // failure text; a picture it cannot read leaves the box as it was and puts
    // the reason on the progress bar. Only the latest read is shown or reported.
    void openFile(const QString& path);
    void paste();
    void drop(const QMimeData& offer);

    // Something else now owns the picture box (a face click): a picture still
    // being read is neither shown nor reported.
    void stopReading();

    // The finished picture: the same pixels as a copy.
    [[nodiscard]] QImage finishedPicture() const;
    // The name the finished picture is offered under, without extension.
    [[nodiscard]] std::u16string pictureName() const;
    // Writes the finished picture; a failure's reason goes on the progress bar.
    bool saveTo(const QString& path, exporting::PictureFileFormat chosen) const;

    void openWithDialog();
    void saveWithDialog();

    [[nodiscard]] QMenu& contextMenu() const { return *menu_; }

signals:
    // The box shows a picture of the user's; a face still on its way must not replace it.
    void pictureShown();
    // A drag of the finished picture begins, offering this.
    void dragStarted(const QMimeData& offered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startReading(const catalogue::PictureSource& source, QString failurePrefix,
                      std::u16string name);
    void show(const catalogue::UserPicture& picture, const QString& failurePrefix,
              std::u16string name);
    void buildContextMenu();
    bool pressKey(const QKeyEvent& key);
    bool filterPictureBoxMouse(const QEvent& event);
    bool filterDrop(QEvent& event);
    void startDrag();
    // A new folder for the next dragged-out file; empty when none can be made.
    QString nextDragFolder();
    // Forgets the drag folder, leaving its path as it is, when it has been
    // removed or something else is in its place.
    void letGoOfAlteredDragFolder();

    MainWindow& window_;
    const MainWindowControls& controls_;
    LatestOnly<catalogue::UserPicture> reading_;
    QMenu* menu_;
    // The picture this put in the box, so a name goes with it while it stays.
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
