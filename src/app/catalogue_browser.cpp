#include "catalogue_browser.h"

#include <QPushButton>

#include <utility>

#include "listing_rows.h"
#include "main_window.h"
#include "moxilo/app/background_tasks.h"
#include "moxilo/catalogue/page_load.h"
#include "moxilo/catalogue/paging.h"
#include "widgets/period_timer.h"
#include "widgets/progress_meter.h"
#include "widgets/transparent_label.h"

namespace moxilo::app {
namespace {

constexpr int kTickMilliseconds = 1000;

}  // namespace

CatalogueBrowser::CatalogueBrowser(MainWindow& window, catalogue::Site site, BackgroundTasks& tasks)
    : QObject(&window), controls_(window.controls()), site_(std::move(site)), load_(tasks) {
    connect(controls_.loadButton, &QPushButton::clicked, this, &CatalogueBrowser::startLoad);
    connect(controls_.nextPageButton, &QPushButton::clicked, this, &CatalogueBrowser::pressNext);
    connect(controls_.previousPageButton, &QPushButton::clicked, this,
            &CatalogueBrowser::pressPrevious);
    connect(controls_.progressTimer, &PeriodTimer::elapsed, this, &CatalogueBrowser::tick);
}

void CatalogueBrowser::pressNext() {
    ++pageNumber_;
    startLoad();
}

void CatalogueBrowser::pressPrevious() {
    --pageNumber_;
    startLoad();
    if (catalogue::disablePreviousAfter(pageNumber_)) {
        controls_.previousPageButton->setEnabled(false);
    }
}

// Each press loads the page its page number names at that moment and stops the
// load before it, whose rows no longer reach the list.
void CatalogueBrowser::startLoad() {
    controls_.progressBar->setPosition(0);
    controls_.progressBar->showFailure({});  // the failure shown was that of an earlier load
    controls_.progressTimer->setPeriod(kTickMilliseconds);
    pageNumber_ = catalogue::pageToLoad(pageNumber_);
    load_.start(
        [site = site_, pageNumber = pageNumber_](const std::stop_token& stop) {
            return loadPage(site, pageNumber, stop);
        },
        [this](LoadedPage page) { showPage(std::move(page)); }, [this] { applyPagingRule(); });
}

// On the worker: fetch, decode, extract, and make the rows ready to show.
CatalogueBrowser::LoadedPage CatalogueBrowser::loadPage(const catalogue::Site& site, int pageNumber,
                                                        const std::stop_token& stop) {
    const catalogue::PageLoad load = catalogue::loadListingPage(site, pageNumber, stop);
    LoadedPage page;
    page.rows = catalogueRows(load.items);
    if (load.failure) {
        page.failure = QStringLiteral("读取失败：") + qstringFromText(*load.failure);
    }
    return page;
}

// Only the latest press's load: a later press owns the list, the bar and the
// ticks otherwise (an overtaken load is stopped and ends while the latest is
// still on its way).
void CatalogueBrowser::showPage(LoadedPage page) {
    auto& list = controls_.catalogueList->catalogue();
    list.clear();
    list.appendRows(std::move(page.rows));
    ProgressMeter* progress = controls_.progressBar;
    progress->showFailure(page.failure.value_or(QString()));
    progress->setPosition(ProgressMeter::kFullPosition);
    controls_.progressTimer->setPeriod(0);
}

// Every load that ends, overtaken or not, applies the paging rule to the page
// number as it now stands.
void CatalogueBrowser::applyPagingRule() {
    const catalogue::PagingButtons paging = catalogue::pagingAfterLoad(pageNumber_);
    if (paging.enableNext) {
        controls_.nextPageButton->setEnabled(true);
    }
    if (paging.enablePrevious) {
        controls_.previousPageButton->setEnabled(true);
    }
    // Both captions above the picture frame, caption 2 above caption 1.
    controls_.caption1->raise();
    controls_.caption2->raise();
}

void CatalogueBrowser::tick() const {
    controls_.progressBar->setPosition(controls_.progressBar->position() + 1);
}

}  // namespace moxilo::app
