// Loading listing pages from the real demo site, in each charset it serves.

#include "moxilo/catalogue/page_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue_data.h"
#include "listing_page.h"
#include "moxilo/loopback/http_test_server.h"
#include "running_site.h"

namespace moxilo::catalogue {
namespace {

using demo_site::ListingCharset;

// A site at the given loopback port, with no routing entries.
Site siteAt(int port) {
    return Site("http://127.0.0.1:" + std::to_string(port));
}

// An item's id and title in strings of their own.
using OwnedItem = std::pair<std::u16string, std::u16string>;

// The faces the demo site lists on a page, in the UTF-16 of their Text.
std::vector<OwnedItem> expectedItems(int page) {
    std::vector<OwnedItem> items;
    for (const demo_site::DemoFace& face : demo_site::demoFaces()) {
        if (face.page == page) {
            // Ids are widened as they are, while titles go from UTF-8 through text::utf8ToText
            // before widening; faces keep the order of demoFaces, and the tests compare that order
            // with the loaded page order.
            items.emplace_back(text::toWide(face.id), text::toWide(text::utf8ToText(face.title)));
        }
    }
    return items;
}

// Copies each item's id and title into a pair, so a loaded list compares as a whole against
// expectedItems and gtest prints both lists on a mismatch.
std::vector<OwnedItem> owned(const std::vector<CatalogueItem>& items) {
    std::vector<OwnedItem> result;
    for (const CatalogueItem& item : items) {
        result.emplace_back(item.itemId, item.title);
    }
    return result;
}

class PageLoadCharsetTest : public ::testing::TestWithParam<ListingCharset> {};

// Declared UTF-8, undeclared UTF-8 and declared GBK: every title arrives as
// the right characters, character references as they stand.
TEST_P(PageLoadCharsetTest, EveryPageGivesItsFacesInOrder) {
    demo_site::RunningSite site(GetParam());
    // One site per charset serves every page from 1 to kDemoPageCount inclusive; the ASSERT on an
    // empty page stops the loop before a comparison that would mean nothing.
    for (int page = 1; page <= demo_site::kDemoPageCount; ++page) {
        const PageLoad load = loadListingPage(siteAt(site.port()), page);
        EXPECT_FALSE(load.failure.has_value());
        EXPECT_EQ(load.pageNumber, page);
        ASSERT_FALSE(load.items.empty());
        EXPECT_EQ(owned(load.items), expectedItems(page)) << "page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Charsets, PageLoadCharsetTest,
                         ::testing::Values(ListingCharset::Utf8Declared,
                                           ListingCharset::Utf8Undeclared, ListingCharset::Gbk),
                         [](const auto& instance) {
                             // Test names may hold only letters, digits and underscores, so the
                             // dashes in a charset name become underscores: a name such as utf-8
                             // gives utf_8.
                             std::string name(demo_site::listingCharsetName(instance.param));
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

TEST(PageLoadTest, PagesPastTheEndAreEmptyWithoutFailure) {
    demo_site::RunningSite site;
    // One page past the last: the loader gives no items and reports no failure.
    const PageLoad load = loadListingPage(siteAt(site.port()), demo_site::kDemoPageCount + 1);
    EXPECT_TRUE(load.items.empty());
    EXPECT_FALSE(load.failure.has_value());
}

TEST(PageLoadTest, ReferencesInTitlesAreKeptAsCaptured) {
    demo_site::RunningSite site;
    bool sawReference = false;
    for (int page = 1; page <= demo_site::kDemoPageCount; ++page) {
        for (const CatalogueItem& item : loadListingPage(siteAt(site.port()), page).items) {
            // A single '&' in any title on any page is enough to pass.
            sawReference = sawReference || item.title.find(u'&') != std::u16string::npos;
        }
    }
    EXPECT_TRUE(sawReference);
}

// The load goes where the site's routing sends it: here to a name only the routing knows.
TEST(PageLoadTest, TheFetchFollowsTheSitesRouting) {
    demo_site::RunningSite running;
    const auto port = static_cast<std::uint16_t>(running.port());
    // listing.test is known only to this routing entry, which maps it to the demo site's port; the
    // same port goes into the URL.
    const Site named("http://listing.test:" + std::to_string(port),
                     net::Routing{.loopbackNames = {{"listing.test", port}}});
    const PageLoad load = loadListingPage(named, 1);
    EXPECT_FALSE(load.failure.has_value());
    EXPECT_EQ(owned(load.items), expectedItems(1));
}

TEST(PageLoadTest, AFailedFetchIsReportedWithItsNumberedMessage) {
    int port = 0;
    {
        // The site closes its port when it goes out of scope at the end of the block, so the load
        // finds no listener there; the failure message must then begin with the digit 7.
        demo_site::RunningSite closed;  // a port that was free a moment ago
        port = closed.port();
    }
    const PageLoad load = loadListingPage(siteAt(port), 1);
    EXPECT_TRUE(load.items.empty());
    ASSERT_TRUE(load.failure.has_value());
    EXPECT_EQ(load.failure->substr(0, 1), "7");
}

TEST(PageLoadTest, AStopEndsALoadThatIsStillWaiting) {
    loopback::HttpTestServer silent([](const std::string&) {
        loopback::Reply reply;
        reply.ending = loopback::Reply::Ending::stall;  // never answers
        return reply;
    });
    std::stop_source stop;
    // The stop comes 200 ms after the load starts waiting on a server that never answers. The
    // stopper is joined before the checks, so `stop` outlives every use of it.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    const PageLoad load = loadListingPage(Site(silent.url("")), 1, stop.get_token());
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(load.failure.has_value());
    EXPECT_TRUE(load.items.empty());
}

TEST(PageLoadTest, APageCutShortGivesTheItemsThatArrivedAndTheFailure) {
    // The body holds one complete item for id 7 and a second item cut inside its alt text. The
    // head claims 5000 bytes, more than are sent, and the close ending drops the connection, so
    // the body ends short. The load must keep item 7 and report a failure that starts with 713.
    loopback::HttpTestServer cutting([](const std::string&) {
        loopback::Reply reply = loopback::Reply::ok(
            "<li><a href=\"make.aspx?id=7\"><div class=\"image\"><img alt=\"seven\" src=x>\r\n"
            "<li><a href=\"make.aspx?id=8\"><div class=\"image\"><img alt=\"eig");
        reply.head = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n";
        reply.ending = loopback::Reply::Ending::close;
        return reply;
    });
    const PageLoad load = loadListingPage(Site(cutting.url("")), 1);
    ASSERT_TRUE(load.failure.has_value());
    EXPECT_EQ(load.failure->substr(0, 4), "713 ");
    EXPECT_EQ(load.items, (std::vector<CatalogueItem>{{u"7", u"seven"}}));
}

TEST(ListingTest, KMatchesGiveKItemsInPageOrder) {
    std::string page;
    // Twenty-five items with ids 100 to 124 and titles t0 to t24, parsed straight from UTF-16 with
    // no fetch; text without item markup gives an empty list.
    for (int i = 0; i < 25; ++i) {
        page += "<li><a href=\"make.aspx?id=" + std::to_string(100 + i) +
                "\"><div class=\"image\"><img alt=\"t" + std::to_string(i) +
                "\" src=\"x\"></div></a></li>\r\n";
    }
    const std::u16string wide = text::toWide(page);
    const auto items = extractListing(wide);
    ASSERT_EQ(items.size(), 25U);
    EXPECT_EQ(items.front(), (CatalogueItem{u"100", u"t0"}));
    EXPECT_EQ(items.back(), (CatalogueItem{u"124", u"t24"}));
    EXPECT_TRUE(extractListing(u"no items here").empty());
}

}  // namespace
}  // namespace moxilo::catalogue
