#pragma once
// The catalogue buttons and the list: each press loads a page on a worker
// thread and stops the load it overtakes; the list and the status line follow
// the latest press only, while every load that ends applies the paging rule.

#include <QObject>
#include <QString>

#include <optional>
#include <stop_token>

#include "moxilo/catalogue/site.h"
#include "tasks/latest_only.h"
#include "widgets/catalogue_rows.h"
#include "window/failure.h"

class QPushButton;

namespace moxilo::app {

class BackgroundTasks;
class CatalogueList;

class CatalogueBrowser : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QPushButton* loadButton;
        QPushButton* nextPageButton;
        QPushButton* previousPageButton;
        CatalogueList* catalogueList;
    };

    CatalogueBrowser(const Widgets& widgets, catalogue::Site site, BackgroundTasks& tasks,
                     QObject* parent);

signals:
    // A press started a load.
    void pageLoadStarted();
    // The latest press's page is shown, and why it failed when it did.
    void pageShown(const std::optional<Failure>& failure);
    // A load has ended, overtaken or not.
    void loadEnded();
    // The list shows the rows of page `pageNumber` (before `pageShown`).
    void rowsShown(int pageNumber);

private:
    void pressNext();
    void pressPrevious();
    void startLoad();
    struct LoadedPage {
        CatalogueRows rows;
        std::optional<Failure> failure;
        int pageNumber = 0;
    };
    static LoadedPage loadPage(const catalogue::Site& site, int pageNumber,
                               const std::stop_token& stop);
    void showPage(LoadedPage page);
    void applyPagingRule();

    Widgets widgets_;
    const catalogue::Site site_;
    LatestOnly<LoadedPage> load_;
    int pageNumber_ = 0;  // counts from 1; 0 means nothing has been loaded yet
};

}  // namespace moxilo::app
