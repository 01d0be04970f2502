#pragma once
// The "我的表情" window: the user's kept faces found again by their words and
// sent again in one step. Non-modal, a window of its own beside the main
// window. A search box on top (it has the keyboard focus when the window is
// shown; Esc closes the window), the faces' thumbnails beneath, most recently
// used first with the favourites first and starred, "只看收藏" to show only
// those, and the catalogue rows the search found, by title. Every keystroke
// searches again on a worker; the newest search's results are shown.
//
// The window only asks: sending, editing and previewing are the main
// window's, through the signals.

#include <QWidget>

#include <optional>
#include <vector>

#include "moxilo/my_faces/face.h"
#include "moxilo/my_faces/store.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;

namespace moxilo::app {

class FaceLibrary;
class FaceListModel;

class MyFacesWindow : public QWidget {
    Q_OBJECT
public:
    // At most this many faces are shown for one search.
    static constexpr int kShownFaces = 1000;

    // `library` outlives the window; `parent` (the main window) keeps it beside itself.
    explicit MyFacesWindow(FaceLibrary& library, QWidget* parent = nullptr);

signals:
    // Enter (on the selected face, or else the first shown) or a double click.
    void sendRequested(const my_faces::Face& face);
    // "编辑": open the face in the main window with its source and captions.
    void editRequested(const my_faces::Face& face);
    // A catalogue row found by the search, activated: preview it.
    void catalogueRowRequested(const my_faces::CatalogueRow& row);

protected:
    void showEvent(QShowEvent* event) override;
    // Enter on the thumbnails sends, as in the search box; Down in the search box
    // goes to the thumbnails.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchAgain();
    void showFound(const my_faces::Found& found);
    // The selected face, if any.
    [[nodiscard]] std::optional<my_faces::Face> selectedFace() const;
    void sendSelectedOrFirst();
    void showMenuAt(const QPoint& at);
    void toggleFavourite(const my_faces::Face& face);
    void askToClear();
    void followSelection();

    FaceLibrary& library_;
    QLineEdit* searchBox_;
    QCheckBox* onlyFavourites_;
    FaceListModel* faces_;
    QListView* faceList_;
    QLabel* catalogueHeading_;
    QListWidget* catalogueRows_;
    QPushButton* editButton_;
    QPushButton* favouriteButton_;
    QPushButton* removeButton_;
    QPushButton* clearButton_;
    std::vector<my_faces::CatalogueRow> foundRows_;
};

}  // namespace moxilo::app
