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
#include "widgets/catalogue_list.h"

namespace moxilo::app {

class BackgroundTasks;
class MainWindow;
struct MainWindowControls;

class CatalogueBrowser : public QObject {
    Q_OBJECT
public:
    CatalogueBrowser(MainWindow& window, catalogue::Site site, BackgroundTasks& tasks);

    // Catalogue pages count from 1; 0 means nothing has been loaded yet.
    [[nodiscard]] int pageNumber() const { return pageNumber_; }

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
    void tick() const;

    const MainWindowControls& controls_;
    const catalogue::Site site_;
    LatestOnly<LoadedPage> load_;
    int pageNumber_ = 0;
};

}  // namespace moxilo::app
