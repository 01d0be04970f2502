/*
 * Runs the window of kept faces. The search box and the favourites check box start library
 * searches, and the results come back through the library's found signal to fill the thumbnail
 * model and the catalogue row list. The current selection decides, through followSelection, which
 * buttons are enabled and what the favourite button says. Sending, editing and previewing are only
 * emitted as requests. Removing, favouriting and clearing call the library directly, and its
 * changed signal searches again while the window is visible.
 */
#include "my_faces/my_faces_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

#include "my_faces/face_library.h"
#include "my_faces/face_list_model.h"
#include "my_faces/face_words.h"

namespace moxilo::app {
namespace {

constexpr QSize kThumbnailSize(96, 96);
constexpr QSize kCellSize(120, 136);  // a thumbnail and two lines of words

// Names the action that toggling would take, for both the button and the context menu.
QString favouriteText(const my_faces::Face& face) {
    return face.favourite ? QStringLiteral("取消收藏") : QStringLiteral("收藏");
}

}  // namespace

MyFacesWindow::MyFacesWindow(FaceLibrary& library, QWidget* parent)
    : QWidget(parent, Qt::Window),
      library_(library),
      searchBox_(new QLineEdit(this)),
      onlyFavourites_(new QCheckBox(QStringLiteral("只看收藏"), this)),
      faces_(new FaceListModel(kThumbnailSize, library, this)),
      faceList_(new QListView(this)),
      catalogueHeading_(new QLabel(QStringLiteral("目录中找到的表情"), this)),
      catalogueRows_(new QListWidget(this)),
      editButton_(new QPushButton(QStringLiteral("编辑"), this)),
      favouriteButton_(new QPushButton(QStringLiteral("收藏"), this)),
      removeButton_(new QPushButton(QStringLiteral("删除"), this)),
      clearButton_(new QPushButton(QStringLiteral("清空记录"), this)) {
    setWindowTitle(QStringLiteral("我的表情"));
    resize(560, 520);

    searchBox_->setObjectName(QStringLiteral("searchBox"));
    searchBox_->setAccessibleDescription(QStringLiteral("搜索框"));  // as screen readers find it
    searchBox_->setPlaceholderText(QStringLiteral("搜索表情上的字、标题或文件名"));
    searchBox_->setClearButtonEnabled(true);
    onlyFavourites_->setObjectName(QStringLiteral("onlyFavourites"));

    faceList_->setObjectName(QStringLiteral("faceList"));
    faceList_->setModel(faces_);
    faceList_->setViewMode(QListView::IconMode);
    faceList_->setMovement(QListView::Static);
    faceList_->setResizeMode(QListView::Adjust);
    faceList_->setIconSize(kThumbnailSize);
    faceList_->setGridSize(kCellSize);
    faceList_->setUniformItemSizes(true);  // only the faces in view are asked for
    faceList_->setWordWrap(true);
    faceList_->setSelectionMode(QAbstractItemView::SingleSelection);
    faceList_->setDragEnabled(true);
    faceList_->setDragDropMode(QAbstractItemView::DragOnly);
    faceList_->setDefaultDropAction(Qt::CopyAction);
    // Right clicks go to showMenuAt with a position in viewport coordinates instead of a default
    // menu.
    faceList_->setContextMenuPolicy(Qt::CustomContextMenu);

    catalogueRows_->setObjectName(QStringLiteral("catalogueRows"));
    catalogueRows_->setMaximumHeight(120);
    // Both stay hidden until showFound receives catalogue rows.
    catalogueHeading_->hide();
    catalogueRows_->hide();

    editButton_->setObjectName(QStringLiteral("editButton"));
    favouriteButton_->setObjectName(QStringLiteral("favouriteButton"));
    removeButton_->setObjectName(QStringLiteral("removeButton"));
    clearButton_->setObjectName(QStringLiteral("clearButton"));

    auto* top = new QHBoxLayout;
    top->addWidget(searchBox_, 1);
    top->addWidget(onlyFavourites_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(editButton_);
    buttons->addWidget(favouriteButton_);
    buttons->addWidget(removeButton_);
    buttons->addStretch(1);
    buttons->addWidget(clearButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(faceList_, 1);
    layout->addWidget(catalogueHeading_);
    layout->addWidget(catalogueRows_);
    layout->addLayout(buttons);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    connect(searchBox_, &QLineEdit::textChanged, this, &MyFacesWindow::searchAgain);
    connect(onlyFavourites_, &QCheckBox::toggled, this, &MyFacesWindow::searchAgain);
    // Enter in the search box sends without moving the focus to the list.
    connect(searchBox_, &QLineEdit::returnPressed, this, &MyFacesWindow::sendSelectedOrFirst);
    connect(&library_, &FaceLibrary::found, this, &MyFacesWindow::showFound);
    // Changes that arrive while the window is hidden are skipped, because showEvent searches again
    // when it reappears.
    connect(&library_, &FaceLibrary::changed, this, [this] {
        if (isVisible()) {
            searchAgain();
        }
    });
    // Not `activated`: where the style activates on a single click, a click would send.
    connect(faceList_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        // The clicked row indexes the model's current list of faces directly.
        emit sendRequested(faces_->faces().at(static_cast<std::size_t>(index.row())));
    });
    // Key presses on the list and on the search box pass through eventFilter first.
    faceList_->installEventFilter(this);
    searchBox_->installEventFilter(this);
    connect(faceList_, &QWidget::customContextMenuRequested, this, &MyFacesWindow::showMenuAt);
    connect(faceList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MyFacesWindow::followSelection);
    // The item's position maps to foundRows_, which showFound fills in the same order as the list
    // items.
    connect(catalogueRows_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int row = catalogueRows_->row(item);
        if (row >= 0 && static_cast<std::size_t>(row) < foundRows_.size()) {
            emit catalogueRowRequested(foundRows_[static_cast<std::size_t>(row)]);
        }
    });
    connect(editButton_, &QPushButton::clicked, this, [this] {
        if (const std::optional<my_faces::Face> face = selectedFace()) {
            emit editRequested(*face);
        }
    });
    connect(favouriteButton_, &QPushButton::clicked, this, [this] {
        if (const std::optional<my_faces::Face> face = selectedFace()) {
            toggleFavourite(*face);
        }
    });
    connect(removeButton_, &QPushButton::clicked, this, [this] {
        if (const std::optional<my_faces::Face> face = selectedFace()) {
            library_.remove(face->id);
        }
    });
    connect(clearButton_, &QPushButton::clicked, this, &MyFacesWindow::askToClear);
    // Run once at start, so the buttons begin disabled because nothing is selected.
    followSelection();
}

void MyFacesWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    searchBox_->setFocus(Qt::ActiveWindowFocusReason);
    // Selecting the old text lets the first keystroke replace the last search.
    searchBox_->selectAll();
    // The library may have changed while the window was hidden.
    searchAgain();
}

bool MyFacesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Taking the key keeps the view from handling Enter itself, and it sends just as Enter in the
    // search box does.
    if (watched == faceList_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        sendSelectedOrFirst();
        return true;
    }
    // Down only moves the focus when faces are shown. The first face becomes current if none is
    // selected, and the key is consumed so the search box does not act on it.
    if (watched == searchBox_ && key == Qt::Key_Down && faces_->rowCount() > 0) {
        faceList_->setFocus(Qt::TabFocusReason);
        if (!selectedFace()) {
            faceList_->setCurrentIndex(faces_->index(0));
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MyFacesWindow::searchAgain() {
    // The results do not come from this call; they arrive later through found and showFound.
    library_.search({.text = searchBox_->text().toStdString(),
                     .onlyFavourites = onlyFavourites_->isChecked(),
                     .favouritesFirst = true,
                     .limit = kShownFaces});
}

void MyFacesWindow::showFound(const my_faces::Found& found) {
    // The selection is read before the model's faces are replaced, so the same face can be found
    // again by its id.
    const std::optional<my_faces::Face> selected = selectedFace();
    faces_->setFaces(found.faces);
    // The selected face stays selected where it has moved to, while it is shown.
    if (selected) {
        if (const std::optional<int> row = faces_->rowOf(selected->id)) {
            faceList_->setCurrentIndex(faces_->index(*row));
        }
    }
    // foundRows_ keeps the rows so that an activated list item maps back to its row by position.
    foundRows_ = found.catalogueRows;
    catalogueRows_->clear();
    for (const my_faces::CatalogueRow& row : foundRows_) {
        catalogueRows_->addItem(QString::fromStdString(catalogueRowWords(row)));
    }
    catalogueHeading_->setVisible(!foundRows_.empty());
    catalogueRows_->setVisible(!foundRows_.empty());
    // The buttons follow whatever selection is left after the refresh.
    followSelection();
}

std::optional<my_faces::Face> MyFacesWindow::selectedFace() const {
    // In single selection mode there is at most one index, and its row indexes the model's faces.
    const QModelIndexList selected = faceList_->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return faces_->faces().at(static_cast<std::size_t>(selected.front().row()));
}

void MyFacesWindow::sendSelectedOrFirst() {
    if (const std::optional<my_faces::Face> face = selectedFace()) {
        emit sendRequested(*face);
    } else if (!faces_->faces().empty()) {
        emit sendRequested(faces_->faces().front());
    }
}

void MyFacesWindow::showMenuAt(const QPoint& at) {
    const QModelIndex index = faceList_->indexAt(at);
    if (!index.isValid()) {
        return;
    }
    // Each action gets its own copy of the face, so it does not depend on the model's rows, which
    // a search finishing during exec could replace.
    const my_faces::Face face = faces_->faces().at(static_cast<std::size_t>(index.row()));
    QMenu menu(this);
    menu.addAction(QStringLiteral("编辑"), this, [this, face] { emit editRequested(face); });
    menu.addAction(favouriteText(face), this, [this, face] { toggleFavourite(face); });
    menu.addAction(QStringLiteral("删除"), this, [this, face] { library_.remove(face.id); });
    // exec blocks in a nested loop until an entry is chosen or the menu is dismissed. The position
    // is in the viewport's coordinates, so it is mapped from there.
    menu.exec(faceList_->viewport()->mapToGlobal(at));
}

void MyFacesWindow::toggleFavourite(const my_faces::Face& face) {
    // The new value is the opposite of the flag on the face passed in, which comes from the last
    // search shown.
    library_.setFavourite(face.id, !face.favourite);
}

void MyFacesWindow::askToClear() {
    QMessageBox question(QMessageBox::Question, QStringLiteral("清空记录"),
                         QStringLiteral("清空全部表情记录？此操作不能撤销。"),
                         QMessageBox::Yes | QMessageBox::No, this);
    // No is the default, so pressing Enter alone does not clear the library.
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() == QMessageBox::Yes) {
        library_.clear();
    }
}

// With nothing selected, all three buttons are disabled and the favourite button falls back to its
// plain label.
void MyFacesWindow::followSelection() {
    const std::optional<my_faces::Face> face = selectedFace();
    editButton_->setEnabled(face.has_value());
    favouriteButton_->setEnabled(face.has_value());
    removeButton_->setEnabled(face.has_value());
    favouriteButton_->setText(face ? favouriteText(*face) : QStringLiteral("收藏"));
}

}  // namespace moxilo::app
