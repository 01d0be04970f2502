/*
 * Turns a file path, the clipboard's offer or a drop on the picture frame into a picture source
 * and reads it on a worker, then puts the result on the stage or reports it as a failure. Every
 * entry ends in startReading, which hands the read to the LatestOnly reading_, so a newer read or
 * stopReading overtakes an older one. downloading_ brackets a web read with downloadStarted and
 * downloadEnded. endDownload runs before a newer read starts and before a result is shown, so the
 * end signal comes before that read's picture or failure. The event filter on the frame accepts
 * drags that offer a picture from elsewhere and passes drops to drop().
 */
#include "picture_io/picture_intake.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <utility>
#include <variant>

#include "moxilo/export/picture_file.h"
#include "picture_io/picture_dialogs.h"
#include "widgets/picture_box.h"

namespace moxilo::app {
namespace {

// Gives the complete base name, everything before the last dot ("a.b.png" gives "a.b"), passed
// through pictureFileStem; it serves local paths and also the last segment of a dropped web
// address.
QString fileStemOf(const QString& path) {
    return QString::fromStdU16String(
        exporting::pictureFileStem(QFileInfo(path).completeBaseName().toStdU16String()));
}

}  // namespace

PictureIntake::PictureIntake(QWidget& window, QWidget* pictureFrame, PictureBox* pictureBox,
                             pictures::PictureStage& stage, BackgroundTasks& tasks,
                             net::Routing webRouting)
    : QObject(&window),
      window_(window),
      pictureFrame_(pictureFrame),
      pictureBox_(pictureBox),
      stage_(stage),
      webPictures_(std::make_shared<catalogue::WebPictures>(std::move(webRouting))),
      reading_(tasks) {
    // The frame only receives drag events once it accepts drops; the filter then routes them to
    // eventFilter below, which is why this object must outlive no longer than the frame it
    // watches.
    pictureFrame_->setAcceptDrops(true);
    pictureFrame_->installEventFilter(this);
}

void PictureIntake::startReading(const pictures::PictureSource& source, Operation operation,
                                 std::optional<QString> name, pictures::Arrival arrival) {
    // A file or clipboard read leaves downloading_ false, so this emits nothing; only an overtaken
    // download gets its downloadEnded here, since its own result is never shown.
    endDownload();  // of the read this one overtakes
    if (std::holds_alternative<pictures::WebAddress>(source)) {
        downloading_ = true;
        emit downloadStarted();
    }
    // The work lambda copies the source, the shared WebPictures and the box size as it is now, so
    // the worker reads no member of this object; the second lambda captures this and takes the
    // result back.
    reading_.start(
        [source, web = webPictures_, boxSize = pictureBox_->size()](const std::stop_token& stop) {
            pictures::UserPicture picture = web->read(source, stop);
            PictureRead read;
            read.failure = picture.failure;
            // A failed read also passes through shownPictureOf; show tells failure from success
            // only by whether the picture is null, and carries read.failure out as the reason.
            read.shown =
                pictures::shownPictureOf(std::move(picture.picture), picture.bytes, boxSize);
            return read;
        },
        [this, operation, name = std::move(name), arrival](const PictureRead& read) {
            // Ending the download first keeps the promise that downloadEnded goes out before the
            // picture or failure of the same read.
            endDownload();
            show(read, operation, name, arrival);
        });
}

void PictureIntake::endDownload() {
    if (downloading_) {
        downloading_ = false;
        emit downloadEnded();
    }
}

void PictureIntake::show(const PictureRead& read, Operation operation,
                         const std::optional<QString>& name, pictures::Arrival arrival) {
    // Nothing readable: the stage is left as it was and the failure goes out tagged with the
    // operation that asked, e.g. Operation::drop for a dropped link.
    if (read.shown.picture.isNull()) {
        emit failed({operation, read.failure});
        return;
    }
    emit pictureRead();
    stage_.show(read.shown, name, arrival);
    // lower() puts the box at the bottom of its siblings' stacking order, so the widgets laid over
    // it in the frame stay visible above the new picture.
    pictureBox_->lower();
    // A picture brought back arrives as takenBack and is staged without pictureShown; a fresh one
    // with no name (nullopt) is announced with an empty name.
    if (arrival == pictures::Arrival::fresh) {
        emit pictureShown(read.shown, name.value_or(QString()));
    }
}

void PictureIntake::bringBack(const pictures::KeptPicture& picture) {
    // With bytes the picture goes through a normal read again, so a moving one plays again;
    // without them the kept still goes on stage at once, after any read in progress is stopped so
    // it cannot replace it later.
    if (picture.bytes) {
        startReading(*picture.bytes, Operation::undo, picture.name, pictures::Arrival::takenBack);
        return;
    }
    stopReading();
    pictures::ShownPicture still;
    still.picture = picture.still;
    stage_.show(std::move(still), picture.name, pictures::Arrival::takenBack);
}

void PictureIntake::stopReading() {
    // Cancelling and then ending the download keeps the header's promise that downloadEnded also
    // follows a stopped download.
    reading_.cancel();
    endDownload();
}

void PictureIntake::openFile(const QString& path) {
    startReading(pictures::PictureFile{path}, Operation::open, fileStemOf(path));
}

void PictureIntake::paste() {
    const QMimeData* offer = QGuiApplication::clipboard()->mimeData();
    // With no clipboard data at all, a NoPicture source carrying a reason is read, so the failure
    // reaches the user through the same path as an unreadable offer.
    startReading(offer == nullptr ? pictures::NoPicture{QStringLiteral("没有图片")}
                                  : pictures::pictureSourceOf(*offer),
                 Operation::paste, QString());  // the user's, with no name given
}

// A dropped file, or a picture dropped from a page, is named after its file.
void PictureIntake::drop(const QMimeData& offer) {
    const pictures::PictureSource source = pictures::pictureSourceOf(offer);
    QString name;
    // A file is named by its stem; a web address by the stem of its URL's last path segment (a
    // path ending in cat.jpg gives "cat"), and one ending in "/" gives an empty fileName and stays
    // unnamed.
    if (const auto* file = std::get_if<pictures::PictureFile>(&source)) {
        name = fileStemOf(file->path);
    } else if (const auto* web = std::get_if<pictures::WebAddress>(&source)) {
        if (const QString fileName = QUrl(web->url).fileName(); !fileName.isEmpty()) {
            name = fileStemOf(fileName);
        }
    }
    startReading(source, Operation::drop, std::move(name));
}

void PictureIntake::openWithDialog() {
    QFileDialog dialog(&window_, QStringLiteral("打开图片"));
    preparePictureDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.PNG *.JPG "
                                          "*.JPEG *.GIF *.BMP *.WEBP)"),
                           QStringLiteral("所有文件 (*)")});
    // Cancel, or an accept with no file selected, opens nothing and leaves the stage as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        openFile(dialog.selectedFiles().front());
    }
}

// watched can be ignored because this object installs itself only on the picture frame.
bool PictureIntake::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
            auto* offer = static_cast<QDragMoveEvent*>(event);
            // Our own picture dropped back would lay the captions over themselves.
            // Only the offer's types are looked at: asking it for an image decodes.
            const QObject* source = offer->source();
            const bool ours = source == pictureBox_ || source == pictureFrame_;
            if (!ours && pictures::offersPicture(*offer->mimeData())) {
                offer->acceptProposedAction();
            } else {
                offer->ignore();
            }
            // Every drag event is consumed so the frame never handles it itself; ignore() refuses
            // the offer, so the cursor shows that it cannot land.
            return true;
        }
        case QEvent::Drop: {
            auto* dropped = static_cast<QDropEvent*>(event);
            drop(*dropped->mimeData());
            // The drop is accepted even when the offer later proves unreadable; that then shows as
            // a failure from the read rather than as a refused drop.
            dropped->acceptProposedAction();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace moxilo::app
