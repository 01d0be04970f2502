/*
 * Sends the finished picture out by copy, save or drag from the picture box. Names come from
 * namePictureShown, which ties a name to the box's current image by cache key, and otherwise from
 * the selected catalogue row. Once exportAnimationsOf has run, the GIF last reported by the player
 * is recomposed on a worker, each frame rendered through finishedPictureOf, and copied or saved
 * when done. Drags and animated copies write their files into numbered subfolders of one folder
 * this object makes; if its path stops being its own private folder, it is released without being
 * removed.
 */
#include "picture_output.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QSaveFile>

#include <array>
#include <memory>

#include "animation_export.h"
#include "moxilo/export/picture_copy.h"
#include "moxilo/export/picture_drag_data.h"
#include "moxilo/export/private_folder.h"
#include "picture_dialogs.h"
#include "picture_player.h"
#include "shown_picture.h"
#include "widgets/catalogue_list.h"
#include "widgets/picture_box.h"

namespace moxilo::app {
namespace {

constexpr int kDragPixmapWidth = 140;  // half the picture: the pointer stays in view

// Offered first, and chosen, when the picture moves.
constexpr auto kGifSaveFilter = "GIF 动图 (*.gif)";

struct SaveChoice {
    const char* filter;
    exporting::PictureFileFormat format;
};
constexpr std::array kSaveChoices{
    SaveChoice{"PNG 图片 (*.png)", exporting::PictureFileFormat::png},
    SaveChoice{"JPEG 图片 (*.jpg *.jpeg)", exporting::PictureFileFormat::jpeg},
    SaveChoice{"BMP 图片 (*.bmp)", exporting::PictureFileFormat::bmp},
};

// Replaces the file only once all of it is written; why not, else empty.
QString writeFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file that commit moves into place, so a failed or short
    // write leaves any existing file at path as it was; errorString gives the reason.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        return {};
    }
    return file.errorString();
}

exporting::PictureFileFormat formatOf(const QStringList& filters, const QString& filter) {
    // A filter not in the list, such as the GIF filter, clamps from -1 to 0 and so maps to PNG;
    // filters must follow kSaveChoices' order.
    const qsizetype chosen = std::max<qsizetype>(0, filters.indexOf(filter));
    return kSaveChoices.at(static_cast<std::size_t>(chosen)).format;
}

// A name with another extension ("a.gif") is written with the format's added
// ("a.gif.png"), after the dialog asked about the name as typed: the question
// is asked again for the file written. True when nothing is in the way or the
// user agrees to replace it.
bool mayWrite(QFileDialog& dialog, const QString& confirmed, const QString& written) {
    // The confirmed path was already asked about and an absent file needs no question; only
    // otherwise does a Yes/No box appear, defaulting to No.
    return written == confirmed || !QFileInfo::exists(written) ||
           QMessageBox::question(
               dialog.parentWidget(), dialog.windowTitle(),
               QStringLiteral("“%1”已存在。\n要替换它吗？").arg(QFileInfo(written).fileName()),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace

PictureOutput::PictureOutput(QWidget& window, const Widgets& widgets)
    : QObject(&window), window_(window), widgets_(widgets) {
    connect(widgets_.copyButton, &QAbstractButton::clicked, this, &PictureOutput::copy);
    // The filter on the box watches presses and moves to tell a drag out from a click.
    widgets_.pictureBox->installEventFilter(this);
}

PictureOutput::~PictureOutput() {
    // A folder replaced at its path is released here rather than removed with this object.
    letGoOfAlteredDragFolder();
}

QImage PictureOutput::finishedPicture() const {
    return exporting::snapshot(window_, widgets_.pictureFrame->geometry(),
                               widgets_.pictureBox->size());
}

std::u16string PictureOutput::pictureName() const {
    const QImage& shown = widgets_.pictureBox->picture();
    // A cache key identifies one image's data, so a name set for one image does not name any other
    // image put in the box later.
    if (!shown.isNull() && shown.cacheKey() == shownPicture_) {
        return exporting::pictureFileStem(shownName_);
    }
    const int row = widgets_.catalogueList->selectedRow();
    const auto& rows = widgets_.catalogueList->catalogue().rows();
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
        return exporting::pictureFileStem({});
    }
    return exporting::pictureFileStem(rows.title(static_cast<std::size_t>(row)));
}

void PictureOutput::namePictureShown(const QString& name) {
    // Must be called once the named picture is already in the box, since it keys the name to
    // whatever the box shows now.
    shownPicture_ = widgets_.pictureBox->picture().cacheKey();
    shownName_ = name.toStdU16String();
}

void PictureOutput::exportAnimationsOf(const PicturePlayer& player, BackgroundTasks& tasks) {
    // Each GIF frame is rendered through finishedPictureOf, so the exported frames carry the
    // frame's captions just as the still does.
    animationExport_ = new AnimationExport(
        tasks, [this](const QImage& boxFrame) { return finishedPictureOf(boxFrame); }, this);
    connect(&player, &PicturePlayer::gifShown, this, [this](const QByteArray& gif) {
        movingGif_ = gif;
        // Each new GIF from the player replaces movingGif_, so later copies and saves export the
        // picture now shown.
        animationExport_->stop();  // a newer picture overtakes the export on its way
    });
    connect(animationExport_, &AnimationExport::progressed, this, &PictureOutput::progressed);
}

QImage PictureOutput::finishedPictureOf(const QImage& boxFrame) const {
    PictureBox* box = widgets_.pictureBox;
    const QImage shown = box->picture();
    // The box holds the frame just long enough for the snapshot, then gets back the image it
    // showed before.
    box->setPicture(boxFrame);
    QImage finished = finishedPicture();
    box->setPicture(shown);
    return finished;
}

void PictureOutput::copy() {
    const QImage still = finishedPicture();
    exporting::copyToClipboard(still, *QGuiApplication::clipboard());
    // A still picture, or no exporter, makes the still copy all there is.
    if (movingGif_.isEmpty() || animationExport_ == nullptr) {
        return;
    }
    // No folder gives an empty file path, and the GIF then goes on the clipboard without a file.
    const QString folder = nextDragFolder();
    const QString file = folder.isEmpty()
                             ? QString()
                             : QDir(folder).filePath(QString::fromStdU16String(pictureName()) +
                                                     QStringLiteral(".gif"));
    animationExport_->start(
        movingGif_, widgets_.pictureBox->size(), [this, still, file](const ExportedGif& exported) {
            if (exported.bytes.isEmpty()) {
                emit failed(QStringLiteral("复制失败：") + gifReason(exported.outcome));
                return;
            }
            // The file is offered only when a folder was made and writeFile reported no error;
            // otherwise the clipboard gets the GIF bytes with no path.
            const bool written = !file.isEmpty() && writeFile(file, exported.bytes).isEmpty();
            exporting::copyToClipboard(still, exported.bytes, written ? file : QString(),
                                       *QGuiApplication::clipboard());
            emit gifWritten();
        });
}

void PictureOutput::saveGifTo(const QString& path) {
    // Without a GIF or an exporter the save fails at once, with a reason.
    if (movingGif_.isEmpty() || animationExport_ == nullptr) {
        emit failed(QStringLiteral("保存失败：图片不是动图"));
        return;
    }
    animationExport_->start(
        movingGif_, widgets_.pictureBox->size(), [this, path](const ExportedGif& exported) {
            const QString failure = exported.bytes.isEmpty() ? gifReason(exported.outcome)
                                                             : writeFile(path, exported.bytes);
            if (failure.isEmpty()) {
                emit gifWritten();
            } else {
                emit failed(QStringLiteral("保存失败：") + failure);
            }
        });
}

bool PictureOutput::saveTo(const QString& path, exporting::PictureFileFormat chosen) {
    const QString failure =
        exporting::savePicture(finishedPicture(), exporting::pictureFileTarget(path, chosen));
    if (!failure.isEmpty()) {
        emit failed(QStringLiteral("保存失败：") + failure);
    }
    // The same failure that went out as failed decides the result, so true always means the
    // picture was written.
    return failure.isEmpty();
}

void PictureOutput::saveWithDialog() {
    QFileDialog dialog(&window_, QStringLiteral("保存图片"));
    preparePictureDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const SaveChoice& choice : kSaveChoices) {
        filters << QString::fromUtf8(choice.filter);
    }
    const QString gifFilter = QString::fromUtf8(kGifSaveFilter);
    // moving means a GIF was reported by the player; that decides both the extra filter and the
    // suggested extension.
    const bool moving = !movingGif_.isEmpty();
    dialog.setNameFilters(moving ? QStringList(filters) << gifFilter : filters);
    if (moving) {
        dialog.selectNameFilter(gifFilter);
    }
    // The chosen format's extension is added to a name without one before the
    // dialog asks whether to replace a file, so it asks about the file written.
    const auto suffixFor = [&dialog, &filters, &gifFilter](const QString& filter) {
        const std::string_view extension =
            filter == gifFilter ? "gif" : exporting::extensionOf(formatOf(filters, filter));
        dialog.setDefaultSuffix(
            QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size())));
    };
    suffixFor(dialog.selectedNameFilter());
    connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixFor);
    dialog.selectFile(QString::fromStdU16String(pictureName()) +
                      (moving ? QStringLiteral(".gif") : QStringLiteral(".png")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString confirmed = dialog.selectedFiles().front();
    // Only the GIF filter leads to a GIF; a moving picture saved under PNG, JPEG or BMP goes out
    // as a still.
    if (moving && dialog.selectedNameFilter() == gifFilter) {
        const QString written = confirmed.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive)
                                    ? confirmed
                                    : confirmed + QStringLiteral(".gif");
        if (mayWrite(dialog, confirmed, written)) {
            saveGifTo(written);
        }
        return;
    }
    const exporting::PictureFileTarget target =
        exporting::pictureFileTarget(confirmed, formatOf(filters, dialog.selectedNameFilter()));
    if (mayWrite(dialog, confirmed, target.path)) {
        saveTo(target.path, target.format);
    }
}

// Never takes the press: it is the background press that clears the caption
// selection as well.
bool PictureOutput::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<const QMouseEvent*>(event);
            dragFrom_.reset();
            // A drag can only start from a left press on a box that shows a picture; any other
            // press clears a pending start.
            if (press->button() == Qt::LeftButton && !widgets_.pictureBox->picture().isNull()) {
                dragFrom_ = press->position().toPoint();
            }
            return false;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<const QMouseEvent*>(event);
            // The drag begins once the left button has moved startDragDistance or more in
            // Manhattan length; e.g. 3 px right and 2 px down counts as 5.
            if (dragFrom_ && (move->buttons() & Qt::LeftButton) != 0 &&
                (move->position().toPoint() - *dragFrom_).manhattanLength() >=
                    QApplication::startDragDistance()) {
                dragFrom_.reset();
                startDrag();
                // Only the move that starts the drag is consumed; the press and release still
                // reach the box.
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

void PictureOutput::letGoOfAlteredDragFolder() {
    // Whatever is at the path now is not ours to remove (through a link, it
    // would be someone else's files).
    if (dragFolder_ && dragFolder_->isValid() &&
        !exporting::isOwnPrivateFolder(dragFolder_->path())) {
        // With auto-removal off, dropping the object deletes nothing at that path; the next drag
        // then makes a new folder of its own.
        dragFolder_->setAutoRemove(false);
        dragFolder_.reset();
    }
}

QString PictureOutput::nextDragFolder() {
    // The folder may have been removed or replaced since the last drag; it is
    // never made again at its known path, where anyone could have put anything.
    letGoOfAlteredDragFolder();
    if (!dragFolder_ || !dragFolder_->isValid()) {
        // A new folder is made only when there is none or the last one is no longer valid; if
        // making it fails, no folder is returned and no file goes out with the drag.
        dragFolder_.emplace();
        if (!dragFolder_->isValid()) {
            return {};
        }
    }
    // A folder of its own for each drag: a receiver may still be copying an earlier file.
    const QString name = QString::number(++drags_);
    // The third drag gets subfolder "3"; mkdir fails when that name already exists, and then an
    // empty path is returned.
    const QDir folder(dragFolder_->path());
    return folder.mkdir(name) ? folder.filePath(name) : QString();
}

void PictureOutput::startDrag() {
    const QImage picture = finishedPicture();
    std::unique_ptr<QMimeData> offered =
        exporting::pictureDragData(picture, nextDragFolder(), pictureName());
    // No mime data means no drag starts and no dragStarted goes out.
    if (!offered) {
        return;
    }
    // Sent before exec, which does not return until the drag has ended.
    emit dragStarted(*offered);
    const QPointer<QDrag> drag = new QDrag(widgets_.pictureBox);
    drag->setPixmap(
        QPixmap::fromImage(picture.scaledToWidth(kDragPixmapWidth, Qt::SmoothTransformation)));
    // The pointer sits 70 px in from the left and top edges of the 140 px wide drag image.
    drag->setHotSpot(QPoint(kDragPixmapWidth / 2, kDragPixmapWidth / 2));
    // QDrag takes ownership of the mime data, so the unique_ptr gives it up.
    drag->setMimeData(offered.release());
    drag->exec(Qt::CopyAction);
    // The QPointer becomes null if the drag object was already deleted during exec; otherwise
    // deleteLater frees it once control returns to the event loop.
    if (!drag.isNull()) {
        drag->deleteLater();
    }
}

}  // namespace moxilo::app
