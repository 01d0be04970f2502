#include "moxilo/catalogue/page_load.h"

#include "moxilo/net/page_client.h"

namespace moxilo::catalogue {

PageLoad loadListingPage(const Site& site, int pageNumber, const std::stop_token& stop) {
    PageLoad load;
    load.pageNumber = pageNumber;
    net::PageRequest request;  // every argument but the address absent
    request.url = site.listingAddress(pageNumber);
    request.routing = site.routing();
    const net::Response response = net::fetchPage(request, stop);
    if (!response.ok()) {
        load.failure = response.status;
    }
    // The page client hands the page on as UTF-8, the part that arrived of one cut
    // short; this is its one decoding, into the UTF-16 that is searched and shown.
    load.page = text::percentDecodeToWide(response.body);
    load.items = extractListing(load.page, stop);
    return load;
}

}  // namespace moxilo::catalogue
