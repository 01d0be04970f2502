#include "browsing/catalogue_browser.h"

#include <QPushButton>

#include <utility>

#include "browsing/listing_rows.h"
#include "moxilo/catalogue/page_load.h"
#include "moxilo/catalogue/paging.h"
#include "widgets/catalogue_list.h"

namespace moxilo::app {

CatalogueBrowser::CatalogueBrowser(const Widgets& widgets, catalogue::Site site,
                                   BackgroundTasks& tasks, QObject* parent)
    : QObject(parent), widgets_(widgets), site_(std::move(site)), load_(tasks) {
    connect(widgets_.loadButton, &QPushButton::clicked, this, &CatalogueBrowser::startLoad);
    connect(widgets_.nextPageButton, &QPushButton::clicked, this, &CatalogueBrowser::pressNext);
    connect(widgets_.previousPageButton, &QPushButton::clicked, this,
            &CatalogueBrowser::pressPrevious);
}

void CatalogueBrowser::pressNext() {
    ++pageNumber_;
    startLoad();
}

void CatalogueBrowser::pressPrevious() {
    --pageNumber_;
    startLoad();
    if (catalogue::disablePreviousAfter(pageNumber_)) {
        widgets_.previousPageButton->setEnabled(false);
    }
}

// Each press loads the page its page number names at that moment and stops the
// load before it, whose rows no longer reach the list.
void CatalogueBrowser::startLoad() {
    emit pageLoadStarted();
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
    page.pageNumber = pageNumber;
    if (load.failure) {
        page.failure = Failure{Operation::loadPage, qstringFromText(*load.failure)};
    }
    return page;
}

// Only the latest press's load: a later press owns the list and the status
// line otherwise (an overtaken load is stopped and ends while the latest is
// still on its way).
void CatalogueBrowser::showPage(LoadedPage page) {
    CatalogueModel& list = widgets_.catalogueList->mutableCatalogue();
    list.clear();
    list.appendRows(std::move(page.rows));
    if (list.rowCount() > 0) {
        emit rowsShown(page.pageNumber);
    }
    emit pageShown(page.failure);
}

// Every load that ends, overtaken or not, applies the paging rule to the page
// number as it now stands.
void CatalogueBrowser::applyPagingRule() {
    const catalogue::PagingButtons paging = catalogue::pagingAfterLoad(pageNumber_);
    if (paging.enableNext) {
        widgets_.nextPageButton->setEnabled(true);
    }
    if (paging.enablePrevious) {
        widgets_.previousPageButton->setEnabled(true);
    }
    emit loadEnded();
}

}  // namespace moxilo::app
