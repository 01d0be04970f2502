/*
 * Sends the finished picture out: a still snapshot of the picture frame goes to the clipboard or a
 * file. When the stage holds a moving picture and a GifExports exists, an animated GIF is also
 * composed on a worker from the stage's GIF, its played frames and the frame's layers. Each
 * departure takes a number from startLeaving, announced at once by pictureLeaving; the matching
 * pictureLeft carries that same number once the picture has really gone, so listeners can pair the
 * two. A GIF that fails sends failed instead, and no pictureLeft follows. The save dialog offers
 * PNG, JPEG and BMP, plus GIF for a moving picture, and keeps the default suffix in step with the
 * chosen filter.
 */
#include "picture_io/picture_output.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <array>
#include <utility>

#include "moxilo/export/picture_copy.h"
#include "picture_io/animation_export.h"
#include "picture_io/gif_exports.h"
#include "picture_io/picture_dialogs.h"
#include "widgets/catalogue_list.h"
#include "widgets/picture_box.h"

namespace moxilo::app {
namespace {

// Offered first, and chosen, when the picture moves.
constexpr auto kGifSaveFilter = "GIF 动图 (*.gif)";

// One still format of the save dialog: its filter text and the format it maps to. Order in
// kSaveChoices matters, because formatOf maps a filter by its index there.
struct SaveChoice {
    const char* filter;
    exporting::PictureFileFormat format;
};
constexpr std::array kSaveChoices{
    SaveChoice{"PNG 图片 (*.png)", exporting::PictureFileFormat::png},
    SaveChoice{"JPEG 图片 (*.jpg *.jpeg)", exporting::PictureFileFormat::jpeg},
    SaveChoice{"BMP 图片 (*.bmp)", exporting::PictureFileFormat::bmp},
};

// A filter not in the list (indexOf gives -1), such as the GIF filter, is clamped to index 0 and
// so maps to PNG. The filters list must be built from kSaveChoices in the same order for the
// indices to match.
exporting::PictureFileFormat formatOf(const QStringList& filters, const QString& filter) {
    const qsizetype chosen = std::max<qsizetype>(0, filters.indexOf(filter));
    return kSaveChoices.at(static_cast<std::size_t>(chosen)).format;
}

// A name with another extension ("a.gif") is written with the format's added
// ("a.gif.png"), after the dialog asked about the name as typed: the question
// is asked again for the file written. True when nothing is in the way or the
// user agrees to replace it.
bool mayWrite(QFileDialog& dialog, const QString& confirmed, const QString& written) {
    // Short-circuits: a path equal to the one the dialog confirmed was already asked about, and a
    // path with nothing there needs no question. Only otherwise does the user see a Yes/No box,
    // which defaults to No.
    return written == confirmed || !QFileInfo::exists(written) ||
           QMessageBox::question(
               dialog.parentWidget(), dialog.windowTitle(),
               QStringLiteral("“%1”已存在。\n要替换它吗？").arg(QFileInfo(written).fileName()),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace

// gifExports_ is parented to this, so Qt deletes it along with this object. Without exportTasks it
// stays null, moving() is false for every picture, and pictures go out still only.
PictureOutput::PictureOutput(QWidget& window, const Widgets& widgets,
                             const pictures::PictureStage& stage, BackgroundTasks* exportTasks)
    : QObject(&window),
      window_(window),
      widgets_(widgets),
      stage_(stage),
      gifExports_(exportTasks == nullptr ? nullptr : new GifExports(*exportTasks, this)) {
    connect(widgets_.copyButton, &QAbstractButton::clicked, this, &PictureOutput::copy);
    // Progress and stage hooks exist only with an exporter; a change on stage lets go of the
    // handed-out GIF of the picture before.
    if (gifExports_ != nullptr) {
        connect(gifExports_, &GifExports::progressed, this, &PictureOutput::progressed);
        // A copy or drag of the picture before is let go.
        connect(&stage_, &pictures::PictureStage::changed, gifExports_,
                [this] { gifExports_->letHandOutGo(); });
    }
}

QImage PictureOutput::finishedPicture() const {
    return exporting::snapshot(window_, widgets_.pictureFrame->geometry(),
                               widgets_.pictureBox->size());
}

std::u16string PictureOutput::pictureName() const {
    // A name held by the stage wins, even an empty one given to a pasted picture. Only a stage
    // without a name falls back to the selected catalogue row's title.
    if (const std::optional<QString>& name = stage_.name()) {
        return exporting::pictureFileStem(name->toStdU16String());
    }
    const int row = widgets_.catalogueList->selectedRow();
    const auto& rows = widgets_.catalogueList->catalogue().rows();
    // Guards both -1, for no selection, and a row past the end: row 5 of a 5-row list is out of
    // range. Either case passes an empty string to pictureFileStem.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
        return exporting::pictureFileStem({});
    }
    return exporting::pictureFileStem(rows.title(static_cast<std::size_t>(row)));
}

exporting::FrameLayers PictureOutput::frameLayers() const {
    return exporting::takeFrameLayers(*widgets_.pictureFrame, *widgets_.pictureBox,
                                      widgets_.pictureBox->size());
}

std::vector<pictures::PlayedFrame> PictureOutput::playedFrames() const {
    const std::shared_ptr<pictures::FramePlayback>& playback = stage_.shown().playback;
    // A missing playback, or one that did not keep its whole first play, gives an empty list,
    // which handOut and save receive as it is.
    return playback ? playback->firstPlay().value_or(std::vector<pictures::PlayedFrame>())
                    : std::vector<pictures::PlayedFrame>();
}

bool PictureOutput::moving() const {
    // Both a moving stage and an exporter are needed, so the same picture counts as still when no
    // exportTasks were given.
    return stage_.moving() && gifExports_ != nullptr;
}

bool PictureOutput::exportAnimation(std::function<void(const ExportedGif&)> done) {
    // The still's layers and frames are taken now, on the calling thread, so later changes to the
    // window do not reach the GIF being composed.
    return moving() &&
           gifExports_->handOut(stage_.movingGif(), playedFrames(), frameLayers(), std::move(done));
}

quint64 PictureOutput::startLeaving() {
    // Pre-increment: the first leaving is numbered 1, and each later one is one higher, so numbers
    // are never reused.
    emit pictureLeaving(++leavings_);
    return leavings_;
}

void PictureOutput::copy() {
    const quint64 leaving = startLeaving();
    const QImage still = finishedPicture();
    const bool copied = exporting::copyToClipboard(still, *QGuiApplication::clipboard());
    // A still picture is complete here and pictureLeft goes out with no GIF. For a moving one, the
    // still on the clipboard is an interim copy, and pictureLeft waits for the GIF. A still whose
    // clipboard copy failed announces nothing.
    if (copied && !moving()) {
        emit pictureLeft(still, {}, leaving);
    }
    const bool onItsWay =
        exportAnimation([this, still, name = pictureName(), leaving](const ExportedGif& exported) {
            // Empty bytes mean the export failed; the outcome gives the reason, and this leaving
            // gets no pictureLeft.
            if (exported.bytes.isEmpty()) {
                emit failed({Operation::copy, gifReason(exported.outcome)});
                return;
            }
            copyFinished(still, exported.bytes, name);
            emit gifWritten();
            emit pictureLeft(still, exported.bytes, leaving);
        });
    // A moving picture whose export could not start fails the copy, even though the still already
    // went to the clipboard.
    if (moving() && !onItsWay) {
        emit failed({Operation::copy, GifExports::noWorkerReason()});
    }
}

void PictureOutput::copyFinished(const QImage& still, const QByteArray& gif,
                                 const std::u16string& name) {
    QClipboard& clipboard = *QGuiApplication::clipboard();
    // Without a GIF only the still goes on the clipboard. Otherwise the GIF is written as name.gif
    // in a new outgoing folder, so the clipboard can also offer it as a file; an earlier copy's
    // file is left where it was.
    if (gif.isEmpty()) {
        exporting::copyToClipboard(still, clipboard);
        return;
    }
    const QString file = exporting::writeOutgoingFile(outgoing_.next(), name, "gif", gif);
    exporting::copyToClipboard(still, gif, file, clipboard);
}

void PictureOutput::saveGifTo(const QString& path) {
    // Checked before startLeaving, so a refused save uses no leaving number and sends no
    // pictureLeaving.
    if (!moving()) {
        emit failed({Operation::save, QStringLiteral("图片不是动图")});
        return;
    }
    const quint64 leaving = startLeaving();
    const bool started = gifExports_->save(stage_.movingGif(), playedFrames(), frameLayers(),
                                           [this, path, leaving](const ExportedGif& exported) {
                                               // A failed export reports its outcome's reason. An
                                               // export that succeeded can still fail in saveBytes,
                                               // whose result is empty only on success. On success
                                               // pictureLeft carries a null still, since only the
                                               // GIF was saved.
                                               const QString failure =
                                                   exported.bytes.isEmpty()
                                                       ? gifReason(exported.outcome)
                                                       : exporting::saveBytes(path, exported.bytes);
                                               if (failure.isEmpty()) {
                                                   emit gifWritten();
                                                   emit pictureLeft({}, exported.bytes, leaving);
                                               } else {
                                                   emit failed({Operation::save, failure});
                                               }
                                           });
    if (!started) {
        emit failed({Operation::save, GifExports::noWorkerReason()});
    }
}

bool PictureOutput::saveTo(const QString& path, exporting::PictureFileFormat chosen) {
    // The number is taken before the snapshot and the write, and pictureLeft follows only when
    // savePicture reported no failure.
    const quint64 leaving = startLeaving();
    const QImage picture = finishedPicture();
    const QString failure =
        exporting::savePicture(picture, exporting::pictureFileTarget(path, chosen));
    if (!failure.isEmpty()) {
        emit failed({Operation::save, failure});
        return false;
    }
    emit pictureLeft(picture, {}, leaving);
    return true;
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
    const bool moves = moving();
    // For a moving picture GIF is appended last and preselected. formatOf would map it to PNG, so
    // GIF is told apart both in suffixFor and after exec.
    dialog.setNameFilters(moves ? QStringList(filters) << gifFilter : filters);
    if (moves) {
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
    // The suffix is set once for the starting filter and again on each filterSelected. The
    // connection's context is the dialog, so it goes away with it.
    suffixFor(dialog.selectedNameFilter());
    connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixFor);
    // The suggested name's extension matches the preselected filter: .gif for a moving picture,
    // .png otherwise.
    dialog.selectFile(QString::fromStdU16String(pictureName()) +
                      (moves ? QStringLiteral(".gif") : QStringLiteral(".png")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString confirmed = dialog.selectedFiles().front();
    if (moves && dialog.selectedNameFilter() == gifFilter) {
        // ".GIF" counts as the extension; "a.png" becomes "a.png.gif", and mayWrite then asks only
        // if that differs from the confirmed name and already exists.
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

}  // namespace moxilo::app
