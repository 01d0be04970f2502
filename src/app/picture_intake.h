#pragma once
// The user's own pictures in: opened from a file, pasted, or dropped on the
// picture frame. Each is read and decoded on a worker, so a large picture does
// not freeze the window, then shown as a face is shown; a picture that cannot
// be read leaves the box as it was and goes out as a failure. Only the latest
// read is shown or reported.

#include <QObject>
#include <QString>

#include <string>

#include "failure.h"
#include "latest_only.h"
#include "moxilo/catalogue/user_picture.h"
#include "shown_picture.h"

class QMimeData;
class QWidget;

namespace moxilo::app {

class BackgroundTasks;
class PictureBox;
class PicturePlayer;

class PictureIntake : public QObject {
    Q_OBJECT
public:
    // `window` is the open dialog's parent; drops are taken on `pictureFrame`;
    // pictures read show in `pictureBox` through `player`.
    PictureIntake(QWidget& window, QWidget* pictureFrame, PictureBox* pictureBox,
                  PicturePlayer* player, BackgroundTasks& tasks);

    void openFile(const QString& path);
    void openWithDialog();
    void paste();
    void drop(const QMimeData& offer);

    // A picture taken back or repeated, read again from `bytes`: it shows as
    // it showed before (moving, when it moved) and is no new picture.
    void bringBack(const QByteArray& bytes, const QString& name);

    // Something else now owns the picture box (a face click): a picture still
    // being read is neither shown nor reported.
    void stopReading();

signals:
    // The box shows a new picture of the user's, `shown`, named `name` (empty:
    // no name of its own); a face still on its way must not replace it.
    void pictureShown(const ShownPicture& shown, const QString& name);
    // The box shows again a picture taken back or repeated, named `name`.
    void pictureBroughtBack(const QString& name);
    // The latest picture asked for was read and goes to the box.
    void pictureRead();
    void failed(const Failure& failure);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PictureRead {
        QString failure;  // why it could not be read, when it could not
        ShownPicture shown;
    };

    // Whether a picture read is a new one or one brought back.
    enum class Arrival { fresh, broughtBack };

    void startReading(const catalogue::PictureSource& source, Operation operation, QString name,
                      Arrival arrival = Arrival::fresh);
    void show(const PictureRead& read, Operation operation, const QString& name, Arrival arrival);

    QWidget& window_;
    QWidget* pictureFrame_;
    PictureBox* pictureBox_;
    PicturePlayer* player_;
    LatestOnly<PictureRead> reading_;
};

}  // namespace moxilo::app
