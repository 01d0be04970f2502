#pragma once
// The user's own pictures in: opened from a file, pasted, or dropped on the
// picture frame, also by the address a browser offers. Each is read (downloaded
// first, when it is on the web) and decoded on a worker, so a large picture does
// not freeze the window, then put on stage as a face is; a picture that cannot
// be read leaves the stage as it was and goes out as a failure. Only the latest
// read is shown or reported: a newer one, or a face click, stops it.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "moxilo/catalogue/web_picture.h"
#include "moxilo/net/routing.h"
#include "moxilo/pictures/kept_picture.h"
#include "moxilo/pictures/picture_stage.h"
#include "moxilo/pictures/user_picture.h"
#include "tasks/latest_only.h"
#include "window/failure.h"

class QMimeData;
class QWidget;

namespace moxilo::app {

class BackgroundTasks;
class PictureBox;

class PictureIntake : public QObject {
    Q_OBJECT
public:
    // `window` is the open dialog's parent; drops are taken on `pictureFrame`;
    // pictures read go on `stage`, read for the size of `pictureBox`, which shows it.
    // `webRouting` serves the downloads (the program gives none; see routing.h).
    PictureIntake(QWidget& window, QWidget* pictureFrame, PictureBox* pictureBox,
                  pictures::PictureStage& stage, BackgroundTasks& tasks,
                  net::Routing webRouting = {});

    void openFile(const QString& path);
    void openWithDialog();
    void paste();
    void drop(const QMimeData& offer);

    // A picture taken back or repeated, read again from its bytes when it has
    // them: it shows as it showed before (moving, when it moved) and is no new
    // picture. One kept without bytes goes back on stage at once.
    void bringBack(const pictures::KeptPicture& picture);

    // Something else now owns the picture box (a face click): a picture still
    // being read is neither shown nor reported.
    void stopReading();

signals:
    // A new picture of the user's, `shown`, named `name` (empty: none given),
    // is on stage; a face still on its way must not replace it.
    void pictureShown(const pictures::ShownPicture& shown, const QString& name);
    // The latest picture asked for was read and goes on stage.
    void pictureRead();
    void failed(const Failure& failure);
    // A picture's download from the web began; downloadEnded follows when it ends,
    // is overtaken or is stopped, before its picture or failure goes out.
    void downloadStarted();
    void downloadEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PictureRead {
        QString failure;  // why it could not be read, when it could not
        pictures::ShownPicture shown;
    };

    void startReading(const pictures::PictureSource& source, Operation operation,
                      std::optional<QString> name,
                      pictures::Arrival arrival = pictures::Arrival::fresh);
    void show(const PictureRead& read, Operation operation, const std::optional<QString>& name,
              pictures::Arrival arrival);
    void endDownload();

    QWidget& window_;
    QWidget* pictureFrame_;
    PictureBox* pictureBox_;
    pictures::PictureStage& stage_;
    // Shared with the reads on workers, which may outlast a read overtaken.
    std::shared_ptr<catalogue::WebPictures> webPictures_;
    bool downloading_ = false;
    LatestOnly<PictureRead> reading_;
};

}  // namespace moxilo::app
