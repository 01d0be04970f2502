/*
 * Takes the user's pictures in from a file, the clipboard or a drop on the picture frame, and
 * sends each through startReading. startReading reads and decodes it on a worker through reading_
 * and, back on the window's thread, hands the result to show. show either reports a failure or
 * puts the picture in the box through the player and announces it with pictureShown or
 * pictureBroughtBack. The event filter on the frame accepts drags that offer a picture from
 * elsewhere and turns a drop into drop(). stopReading cancels the pending read, so a face shown
 * meanwhile is not replaced.
 */
#include "picture_intake.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <utility>

#include "moxilo/export/picture_file.h"
#include "picture_dialogs.h"
#include "picture_player.h"
#include "widgets/picture_box.h"

namespace moxilo::app {
namespace {

// Takes the path's complete base name, which is everything but the last suffix ("cat.2.png" gives
// "cat.2"), and passes it through pictureFileStem to get the name the picture goes under.
QString fileStemOf(const QString& path) {
    return QString::fromStdU16String(
        exporting::pictureFileStem(QFileInfo(path).completeBaseName().toStdU16String()));
}

}  // namespace

PictureIntake::PictureIntake(QWidget& window, QWidget* pictureFrame, PictureBox* pictureBox,
                             PicturePlayer* player, BackgroundTasks& tasks)
    : QObject(&window),
      window_(window),
      pictureFrame_(pictureFrame),
      pictureBox_(pictureBox),
      player_(player),
      reading_(tasks) {
    // The frame gets drop events only once it accepts drops; the filter installed next decides
    // which drags are taken.
    pictureFrame_->setAcceptDrops(true);
    pictureFrame_->installEventFilter(this);
}

void PictureIntake::startReading(const catalogue::PictureSource& source, Operation operation,
                                 QString name, Arrival arrival) {
    reading_.start(
        [source, boxSize = pictureBox_->size()](const std::stop_token&) {
            catalogue::UserPicture picture = catalogue::readPicture(source);
            PictureRead read;
            read.failure = picture.failure;
            read.shown = shownPictureOf(std::move(picture.picture), picture.bytes, boxSize);
            return read;
        },
        [this, operation, name = std::move(name), arrival](const PictureRead& read) {
            show(read, operation, name, arrival);
        });
}

void PictureIntake::show(const PictureRead& read, Operation operation, const QString& name,
                         Arrival arrival) {
    // A null picture means the read failed: read.failure goes out with the operation, and the box
    // keeps what it showed.
    if (read.shown.picture.isNull()) {
        emit failed({operation, read.failure});
        return;
    }
    emit pictureRead();
    player_->show(read.shown);
    // A picture that decoded but cannot play still shows, and the reason in stillBecause goes out
    // as a failure as well.
    if (const std::optional<Failure> still = gifPlayFailure(read.shown.stillBecause)) {
        emit failed(*still);
    }
    pictureBox_->lower();
    // Only a fresh picture passes on what is shown; one brought back carries just its name.
    if (arrival == Arrival::fresh) {
        emit pictureShown(read.shown, name);
    } else {
        emit pictureBroughtBack(name);
    }
}

void PictureIntake::bringBack(const QByteArray& bytes, const QString& name) {
    // Kept bytes are read again like any picture and reported under the undo operation;
    // Arrival::broughtBack makes show emit pictureBroughtBack instead of pictureShown.
    startReading(bytes, Operation::undo, name, Arrival::broughtBack);
}

void PictureIntake::stopReading() {
    reading_.cancel();
}

void PictureIntake::openFile(const QString& path) {
    startReading(catalogue::PictureFile{path}, Operation::open, fileStemOf(path));
}

void PictureIntake::paste() {
    const QMimeData* offer = QGuiApplication::clipboard()->mimeData();
    // With no clipboard data, a NoPicture source is read, so its failure takes the same path
    // through show as a picture that cannot be decoded. A paste has no name of its own.
    startReading(offer == nullptr ? catalogue::NoPicture{QStringLiteral("没有图片")}
                                  : catalogue::pictureSourceOf(*offer),
                 Operation::paste, {});
}

void PictureIntake::drop(const QMimeData& offer) {
    // Only a first URL that is a local file gives a name. A dropped "/tmp/a.png" is named "a",
    // while dropped image data or a remote link leaves the name empty.
    const QList<QUrl> urls = offer.hasUrls() ? offer.urls() : QList<QUrl>();
    QString name = urls.isEmpty() || !urls.front().isLocalFile()
                       ? QString()
                       : fileStemOf(urls.front().toLocalFile());
    startReading(catalogue::pictureSourceOf(offer), Operation::drop, std::move(name));
}

void PictureIntake::openWithDialog() {
    QFileDialog dialog(&window_, QStringLiteral("打开图片"));
    preparePictureDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.bmp *.PNG *.JPG *.JPEG "
                                          "*.GIF *.BMP)"),
                           QStringLiteral("所有文件 (*)")});
    // A rejected dialog or an empty selection opens nothing; ExistingFile mode lets only one file
    // be chosen.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        openFile(dialog.selectedFiles().front());
    }
}

// Drag enter, drag move and drop on the frame are always consumed here; every other event passes
// on to the frame.
bool PictureIntake::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* offer = static_cast<QDragMoveEvent*>(event);
            // Our own picture dropped back would lay the captions over themselves.
            // Only the offer's types are looked at: asking it for an image decodes.
            const QObject* source = offer->source();
            const bool ours = source == pictureBox_ || source == pictureFrame_;
            if (!ours && catalogue::offersPicture(*offer->mimeData())) {
                offer->acceptProposedAction();
            } else {
                offer->ignore();
            }
            // Returning true whether accepted or ignored keeps the frame from handling the drag
            // itself.
            return true;
        }
        case QEvent::Drop: {
            auto* dropped = static_cast<QDropEvent*>(event);
            drop(*dropped->mimeData());
            // Whatever the drop offers is read; a drop without a readable picture ends in a
            // failure through show.
            dropped->acceptProposedAction();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace moxilo::app
