/*
 * Handles how pictures come into and leave the main window: opening, pasting, dropping, saving
 * through a file dialog, dragging the finished picture out, the context menu and the shortcut
 * keys. Each load is read through reading_. show then puts the decoded picture in the picture box
 * and records its cache key and name, so pictureName can tell whether the box still shows that
 * picture. Event filters on the window, the frame and the box send keys, context menus, mouse
 * drags and drops to the matching methods. Each drag gets a fresh numbered subfolder of a
 * temporary folder that is kept across drags.
 */
#include "picture_actions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardPaths>

#include <array>
#include <utility>

#include "main_window.h"
#include "moxilo/app/background_tasks.h"
#include "moxilo/export/picture_copy.h"
#include "moxilo/export/picture_drag_data.h"
#include "moxilo/export/private_folder.h"
#include "widgets/catalogue_list.h"
#include "widgets/picture_box.h"
#include "widgets/progress_meter.h"

namespace moxilo::app {
namespace {

constexpr int kDragPixmapWidth = 140;  // half the picture: the pointer stays in view

// Qt's own dialog on every desktop: the same dialog everywhere, and one that
// tests can drive through the X server.
void prepareDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    dialog.setDirectory(QDir(pictures).exists() ? pictures : QDir::homePath());
}

// Pairs each save filter's label with the format it writes. The order here is the order of the
// dialog's filters, and formatOf depends on that.
struct SaveChoice {
    const char* filter;
    exporting::PictureFileFormat format;
};
constexpr std::array kSaveChoices{
    SaveChoice{"PNG 图片 (*.png)", exporting::PictureFileFormat::png},
    SaveChoice{"JPEG 图片 (*.jpg *.jpeg)", exporting::PictureFileFormat::jpeg},
    SaveChoice{"BMP 图片 (*.bmp)", exporting::PictureFileFormat::bmp},
};

exporting::PictureFileFormat formatOf(const QStringList& filters, const QString& filter) {
    // An unknown filter gives an index of -1, which is clamped to 0 and so falls back to the first
    // choice, PNG.
    const qsizetype chosen = std::max<qsizetype>(0, filters.indexOf(filter));
    return kSaveChoices.at(static_cast<std::size_t>(chosen)).format;
}

// A name with another extension ("a.gif") is written with the format's added
// ("a.gif.png"), after the dialog asked about the name as typed: the question
// is asked again for the file written. True when nothing is in the way or the
// user agrees to replace it.
bool mayWrite(QFileDialog& dialog, const QString& confirmed, const QString& written) {
    return written == confirmed || !QFileInfo::exists(written) ||
           QMessageBox::question(
               dialog.parentWidget(), dialog.windowTitle(),
               QStringLiteral("“%1”已存在。\n要替换它吗？").arg(QFileInfo(written).fileName()),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::u16string fileStemOf(const QString& path) {
    // Drops only the last extension, so "a.b.png" gives "a.b", and then passes it through
    // pictureFileStem.
    return exporting::pictureFileStem(QFileInfo(path).completeBaseName().toStdU16String());
}

}  // namespace

// Parented to the window, so Qt deletes it with the window; the menu is owned by the window as
// well.
PictureActions::PictureActions(MainWindow& window, BackgroundTasks& tasks)
    : QObject(&window),
      window_(window),
      controls_(window.controls()),
      reading_(tasks),
      menu_(new QMenu(&window)) {
    buildContextMenu();
    // The frame accepts drops, and filterDrop decides which offers it takes.
    controls_.pictureFrame->setAcceptDrops(true);
    controls_.pictureFrame->installEventFilter(this);
    controls_.pictureBox->installEventFilter(this);
    window.installEventFilter(this);
}

void PictureActions::buildContextMenu() {
    // Each entry holds its label, the shortcut shown beside it, and the member it runs, or null
    // for the entries wired after the loop.
    struct Entry {
        const char* text;
        QKeySequence keys;
        void (PictureActions::*run)();
    };
    const std::array entries{
        Entry{"打开图片…", QKeySequence(Qt::CTRL | Qt::Key_O), &PictureActions::openWithDialog},
        Entry{"粘贴图片", QKeySequence(Qt::CTRL | Qt::Key_V), nullptr},
        Entry{"保存图片…", QKeySequence(Qt::CTRL | Qt::Key_S), &PictureActions::saveWithDialog},
        Entry{"复制图片", QKeySequence(Qt::CTRL | Qt::Key_C), nullptr},
    };
    for (const Entry& entry : entries) {
        QAction* action = menu_->addAction(QString::fromUtf8(entry.text));
        // Shown beside the entry; the window's key handling does the work.
        action->setShortcut(entry.keys);
        // With a widget context, a shortcut acts only while the menu itself has the focus, so the
        // same keys otherwise reach pressKey.
        action->setShortcutContext(Qt::WidgetShortcut);
        if (entry.run != nullptr) {
            connect(action, &QAction::triggered, this, entry.run);
        }
    }
    const QList<QAction*> actions = menu_->actions();
    // Indices 1 and 3 are the paste and copy entries in the order of entries, so reordering the
    // array means changing these. Copy clicks the copy button so that it behaves just as the
    // button does.
    connect(actions[1], &QAction::triggered, this, [this] { paste(); });
    connect(actions[3], &QAction::triggered, controls_.copyButton, &QAbstractButton::click);
}

PictureActions::~PictureActions() {
    // Runs before the temporary folder's own destructor, so a folder that is no longer ours is
    // released rather than removed.
    letGoOfAlteredDragFolder();
}

void PictureActions::startReading(const catalogue::PictureSource& source, QString failurePrefix,
                                  std::u16string name) {
    // The read works on a copy of the source; its completion shows the result with the prefix and
    // name moved in here.
    reading_.start(
        [source](const std::stop_token&) { return catalogue::readPicture(source); },
        [this, failurePrefix = std::move(failurePrefix), name = std::move(name)](
            const catalogue::UserPicture& picture) { show(picture, failurePrefix, name); });
}

void PictureActions::show(const catalogue::UserPicture& picture, const QString& failurePrefix,
                          std::u16string name) {
    // A null picture comes with failure text, shown after the prefix, for example "打开失败：" followed
    // by the reader's message; the box keeps what it had.
    if (picture.picture.isNull()) {
        controls_.progressBar->showFailure(failurePrefix + picture.failure);
        return;
    }
    controls_.progressBar->showFailure({});  // the failure shown was that of an earlier load
    controls_.pictureBox->setPicture(picture.picture);
    controls_.pictureBox->lower();
    // The cache key identifies this exact image, and pictureName uses it to tell whether
    // shownName_ still belongs to what the box shows.
    shownPicture_ = controls_.pictureBox->picture().cacheKey();
    shownName_ = std::move(name);
    emit pictureShown();
}

void PictureActions::stopReading() {
    reading_.cancel();
}

void PictureActions::openFile(const QString& path) {
    startReading(catalogue::PictureFile{path}, QStringLiteral("打开失败："), fileStemOf(path));
}

void PictureActions::paste() {
    const QMimeData* offer = QGuiApplication::clipboard()->mimeData();
    // An empty clipboard still goes through the reader, as a NoPicture source, so the result is
    // shown the same way. A pasted picture has no name.
    startReading(offer == nullptr ? catalogue::NoPicture{QStringLiteral("没有图片")}
                                  : catalogue::pictureSourceOf(*offer),
                 QStringLiteral("粘贴失败："), {});
}

void PictureActions::drop(const QMimeData& offer) {
    const QList<QUrl> urls = offer.hasUrls() ? offer.urls() : QList<QUrl>();
    // Only the first URL, and only if it is a local file, gives the name; for example, dropping
    // /tmp/cat.jpg names the picture "cat".
    std::u16string name = urls.isEmpty() || !urls.front().isLocalFile()
                              ? std::u16string()
                              : fileStemOf(urls.front().toLocalFile());
    startReading(catalogue::pictureSourceOf(offer), QStringLiteral("拖放失败："), std::move(name));
}

QImage PictureActions::finishedPicture() const {
    // What the copy button puts on the clipboard.
    return exporting::snapshot(window_, controls_.pictureFrame->geometry(),
                               controls_.pictureBox->size());
}

std::u16string PictureActions::pictureName() const {
    // The shown name applies only while the box still holds the exact picture that show put there.
    // Otherwise the title of the catalogue's selected row is used, and with no valid row an empty
    // name goes to pictureFileStem.
    if (!controls_.pictureBox->picture().isNull() &&
        controls_.pictureBox->picture().cacheKey() == shownPicture_) {
        return exporting::pictureFileStem(shownName_);
    }
    const int row = controls_.catalogueList->selectedRow();
    const auto& rows = controls_.catalogueList->catalogue().rows();
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
        return exporting::pictureFileStem({});
    }
    return exporting::pictureFileStem(rows.title(static_cast<std::size_t>(row)));
}

bool PictureActions::saveTo(const QString& path, exporting::PictureFileFormat chosen) const {
    const QString failure =
        exporting::savePicture(finishedPicture(), exporting::pictureFileTarget(path, chosen));
    // An empty failure text means the save succeeded; any other text is shown in the progress bar
    // after a prefix.
    if (!failure.isEmpty()) {
        controls_.progressBar->showFailure(QStringLiteral("保存失败：") + failure);
    }
    return failure.isEmpty();
}

void PictureActions::openWithDialog() {
    QFileDialog dialog(&window_, QStringLiteral("打开图片"));
    prepareDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.bmp *.PNG *.JPG *.JPEG "
                                          "*.GIF *.BMP)"),
                           QStringLiteral("所有文件 (*)")});
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        openFile(dialog.selectedFiles().front());
    }
}

void PictureActions::saveWithDialog() {
    QFileDialog dialog(&window_, QStringLiteral("保存图片"));
    prepareDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const SaveChoice& choice : kSaveChoices) {
        filters << QString::fromUtf8(choice.filter);
    }
    dialog.setNameFilters(filters);
    // The chosen format's extension is added to a name without one before the
    // dialog asks whether to replace a file, so it asks about the file written.
    const auto suffixFor = [&dialog, &filters](const QString& filter) {
        const std::string_view extension = exporting::extensionOf(formatOf(filters, filter));
        dialog.setDefaultSuffix(
            QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size())));
    };
    // Set once for the filter selected at the start, and again each time the user picks another
    // filter.
    suffixFor(dialog.selectedNameFilter());
    connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixFor);
    // Suggests the picture's name with .png, which matches PNG, the first choice.
    dialog.selectFile(QString::fromStdU16String(pictureName()) + QStringLiteral(".png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString confirmed = dialog.selectedFiles().front();
    const exporting::PictureFileTarget target =
        exporting::pictureFileTarget(confirmed, formatOf(filters, dialog.selectedNameFilter()));
    if (mayWrite(dialog, confirmed, target.path)) {
        // The result is not checked here, because saveTo shows its own failure.
        saveTo(target.path, target.format);
    }
}

bool PictureActions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        // Keys reach the window when nothing has the focus, or when the
        // focused control left them unused.
        return event->type() == QEvent::KeyPress && pressKey(*static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::ContextMenu) {
        menu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (watched == controls_.pictureBox && filterPictureBoxMouse(*event)) {
        return true;
    }
    // Events on the frame that are not context menus go to filterDrop, and events on the box that
    // it does not take go on to the box.
    return watched == controls_.pictureFrame && filterDrop(*event);
}

bool PictureActions::pressKey(const QKeyEvent& key) {
    // Whole combinations are compared, so Ctrl+Shift+V does not match Ctrl+V.
    const QKeySequence pressed(key.keyCombination());
    const auto is = [&](QKeyCombination combination) {
        return pressed == QKeySequence(combination);
    };
    const auto clickIfEnabled = [](QAbstractButton* button) {
        if (button->isEnabled()) {
            button->click();
        }
    };
    if (is(Qt::CTRL | Qt::Key_V)) {
        paste();
    } else if (is(Qt::CTRL | Qt::Key_O)) {
        openWithDialog();
    } else if (is(Qt::CTRL | Qt::Key_S)) {
        saveWithDialog();
    } else if (is(Qt::CTRL | Qt::Key_C)) {
        controls_.copyButton->click();
    } else if (is(QKeyCombination(Qt::Key_F5))) {
        controls_.loadButton->click();
    } else if (is(QKeyCombination(Qt::Key_PageDown))) {
        clickIfEnabled(controls_.nextPageButton);
    } else if (is(QKeyCombination(Qt::Key_PageUp))) {
        clickIfEnabled(controls_.previousPageButton);
    } else {
        // Keys not listed return false, so the window handles them as usual.
        return false;
    }
    return true;
}

// Never takes the press: it is the background press that clears the caption
// selection as well.
bool PictureActions::filterPictureBoxMouse(const QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress: {
            const auto& press = static_cast<const QMouseEvent&>(event);
            // Every press clears an earlier start point, and only a left press on a shown picture
            // arms a drag.
            dragFrom_.reset();
            if (press.button() == Qt::LeftButton && !controls_.pictureBox->picture().isNull()) {
                dragFrom_ = press.position().toPoint();
            }
            return false;
        }
        case QEvent::MouseMove: {
            const auto& move = static_cast<const QMouseEvent&>(event);
            // A drag starts once the pointer has moved startDragDistance in Manhattan distance
            // with the left button held; with a distance of 10, a move of 6 right and 4 down
            // starts it.
            if (dragFrom_ && (move.buttons() & Qt::LeftButton) != 0 &&
                (move.position().toPoint() - *dragFrom_).manhattanLength() >=
                    QApplication::startDragDistance()) {
                dragFrom_.reset();
                startDrag();
                // The move that starts the drag is taken, so the box does not also act on it.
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

bool PictureActions::filterDrop(QEvent& event) {
    switch (event.type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto& offer = static_cast<QDragMoveEvent&>(event);
            // Our own picture dropped back would lay the captions over themselves.
            // Only the offer's types are looked at: asking it for an image decodes.
            const QObject* source = offer.source();
            const bool ours = source == controls_.pictureBox || source == controls_.pictureFrame;
            if (!ours && catalogue::offersPicture(*offer.mimeData())) {
                offer.acceptProposedAction();
            } else {
                offer.ignore();
            }
            // Accepted and ignored offers are both taken from the frame, so it does no default
            // handling of its own.
            return true;
        }
        case QEvent::Drop: {
            auto& dropped = static_cast<QDropEvent&>(event);
            drop(*dropped.mimeData());
            // A drop arrives only after an accepted enter or move, so the offer is read without
            // checking its types again.
            dropped.acceptProposedAction();
            return true;
        }
        default:
            return false;
    }
}

void PictureActions::letGoOfAlteredDragFolder() {
    // Whatever is at the path now is not ours to remove (through a link, it
    // would be someone else's files).
    if (dragFolder_ && dragFolder_->isValid() &&
        !exporting::isOwnPrivateFolder(dragFolder_->path())) {
        // Turning off auto-removal before the reset keeps the temporary folder's destructor from
        // deleting whatever is now at that path.
        dragFolder_->setAutoRemove(false);
        dragFolder_.reset();
    }
}

QString PictureActions::nextDragFolder() {
    // The folder may have been removed or replaced since the last drag; it is
    // never made again at its known path, where anyone could have put anything.
    letGoOfAlteredDragFolder();
    if (!dragFolder_ || !dragFolder_->isValid()) {
        // A fresh temporary folder in a new place; if it cannot be made, the drag gets an empty
        // folder path.
        dragFolder_.emplace();
        if (!dragFolder_->isValid()) {
            return {};
        }
    }
    // A folder of its own for each drag: a receiver may still be copying an earlier file.
    const QString name = QString::number(++drags_);
    const QDir folder(dragFolder_->path());
    return folder.mkdir(name) ? folder.filePath(name) : QString();
}

void PictureActions::startDrag() {
    const QImage picture = finishedPicture();
    std::unique_ptr<QMimeData> offered =
        exporting::pictureDragData(picture, nextDragFolder(), pictureName());
    // A null offer ends the drag before anything is offered.
    if (!offered) {
        return;
    }
    // Listeners get the offer before exec, while it is still owned here.
    emit dragStarted(*offered);
    // The QPointer notices if the drag object is deleted during exec, and it is scheduled for
    // deletion only if it still exists afterwards.
    const QPointer<QDrag> drag = new QDrag(controls_.pictureBox);
    drag->setPixmap(
        QPixmap::fromImage(picture.scaledToWidth(kDragPixmapWidth, Qt::SmoothTransformation)));
    // The pointer holds the pixmap 70 pixels in from its left and top edges.
    drag->setHotSpot(QPoint(kDragPixmapWidth / 2, kDragPixmapWidth / 2));
    drag->setMimeData(offered.release());
    // exec blocks until the drag ends, and only a copy is offered.
    drag->exec(Qt::CopyAction);
    if (!drag.isNull()) {
        drag->deleteLater();
    }
}

}  // namespace moxilo::app
