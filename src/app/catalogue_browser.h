#pragma once
// The catalogue buttons, the progress bar and its timer, and the list: each
// press loads a page on a worker thread and stops the load it overtakes; the
// list, the bar and its ticks follow the latest press only, while every load
// that ends applies the paging rule.

#include <QObject>
#include <QString>

#include <optional>
#include <stop_token>

#include "latest_only.h"
#include "moxilo/catalogue/site.h"
#include "widgets/catalogue_rows.h"

class QPushButton;

namespace moxilo::app {

class BackgroundTasks;
class CatalogueList;
class PeriodTimer;
class ProgressMeter;

class CatalogueBrowser : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QPushButton* loadButton;
        QPushButton* nextPageButton;
        QPushButton* previousPageButton;
        ProgressMeter* progressBar;
        PeriodTimer* progressTimer;
        CatalogueList* catalogueList;
    };

    CatalogueBrowser(const Widgets& widgets, catalogue::Site site, BackgroundTasks& tasks,
                     QObject* parent);

    // The latest press's load is on its way (the bar's ticks run until it is shown).
    [[nodiscard]] bool loadRunning() const;

signals:
    // The latest load failed, with the reason; a press clears the failure shown.
    void failed(const QString& reason);
    void failureCleared();
    // A load has ended, overtaken or not.
    void loadEnded();

private:
    void pressNext();
    void pressPrevious();
    void startLoad();
    struct LoadedPage {
        CatalogueRows rows;
        std::optional<QString> failure;
    };
    static LoadedPage loadPage(const catalogue::Site& site, int pageNumber,
                               const std::stop_token& stop);
    void showPage(LoadedPage page);
    void applyPagingRule();
    void tick();

    Widgets widgets_;
    const catalogue::Site site_;
    LatestOnly<LoadedPage> load_;
    int pageNumber_ = 0;  // counts from 1; 0 means nothing has been loaded yet
};

}  // namespace moxilo::app
