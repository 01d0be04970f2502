// The rows a listing page gives, held to the composition they stand for: the page
// percent-decoded into Text, the listing pattern run over the Text, each piece turned into a
// QString. The load keeps the page in UTF-16 instead; the rows must not differ in a character.

#include "browsing/listing_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moxilo/catalogue/listing.h"
#include "moxilo/catalogue/page_load.h"
#include "moxilo/loopback/http_test_server.h"
#include "moxilo/net/page_client.h"
#include "moxilo/regex/pattern_matcher.h"
#include "moxilo/text/codec.h"

namespace moxilo::app {
namespace {

// What the rows of a page are by definition, by way of Text.
CatalogueRows rowsThroughText(std::string_view utf8Page) {
    // Builds the expected rows the long way: percent-decode into Text, run the listing pattern
    // over it, and convert each pair of captures.
    const text::Text page = text::percentDecode(utf8Page, true);
    regex::PatternMatcher matcher;
    matcher.scan(catalogue::kListingPattern, page, {});
    CatalogueRows rows;
    // Match indices start at 1; capture 1 is the item id and capture 2 is the title, which goes
    // through shownTitle like the loaded path.
    for (std::int32_t i = 1; i <= matcher.matchCount(); ++i) {
        rows.append(qstringFromText(matcher.subMatchText(i, 1)).toStdU16String(),
                    shownTitle(matcher.subMatchText(i, 2)).toStdU16String());
    }
    return rows;
}

CatalogueRows rowsAsLoaded(std::string_view utf8Page) {
    // This is the path under test: decode straight to UTF-16, extract the listing, then build the
    // rows.
    return catalogueRows(catalogue::extractListing(text::percentDecodeToWide(utf8Page)));
}

// Builds one listing entry: the id goes into the link's query and the title into the image's alt
// text, ending with CRLF as a page line would.
std::string item(std::string_view id, std::string_view title) {
    return "<li><a href=\"make.aspx?id=" + std::string(id) + "\"><div class=\"image\"><img alt=\"" +
           std::string(title) + "\" src=\"x.jpg\">\r\n";
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string result;
    for (std::size_t i = 0; i < times; ++i) {
        result += piece;
    }
    return result;
}

void expectSameRows(const CatalogueRows& actual, const CatalogueRows& expected,
                    std::string_view name) {
    // The sizes are asserted first so that the loop never indexes past the shorter set of rows.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t row = 0; row < actual.size(); ++row) {
        EXPECT_EQ(actual.itemId(row), expected.itemId(row)) << name << " row " << row;
        EXPECT_EQ(actual.title(row), expected.title(row)) << name << " row " << row;
    }
}

struct TrickyPage {
    const char* name;
    std::string page;
    std::size_t rows;  // how many the page holds, so a case cannot pass by matching nothing
};

std::vector<TrickyPage> trickyPages() {
    const std::string euro = "\xE2\x82\xAC";    // one byte (0x80) in code page 936
    const std::string middle = "\xE4\xB8\xAD";  // 中
    // Each case puts its trouble inside an id or a title. Cases with several items check that
    // trouble in one item does not shift or merge the rows after it.
    return {
        {"characters code page 936 lacks",
         item("1", "\xC3\x9F\xED\x95\x9C\xEA\xB5\xAD \xE2\x82\xAC \xC3\xA9 e\xCC\x81 \xEF\xBF\xBD"),
         1},
        {"emoji and other characters beyond U+FFFF",
         item("2",
              "a\xF0\x9F\x98\x80"
              "b\xF3\xA0\x81\x81"
              "c\xF0\x90\x8D\x88"),
         1},
        {"invalid UTF-8",
         item("3", "\xFF\xFE\xC3(\xE4\xB8\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\x80") +
             item("4", "\xE4\xB8"),
         2},
        {"escapes that form multibyte characters",
         item("%35", "%E4%B8%AD\xE4%B8%AD%E4\xB8\xAD%f0%9f%98%80%C3") + item("%36%37", "%E4%B8"),
         2},
        {"escapes that make markup", item("8", "a%22 src=%22b") + item("9%22", "c"), 2},
        {"malformed escapes, a NUL escape, an escaped line break that ends a title",
         item("10", "%zz%4g%%41%00x%0D%0Ay") + item("11", "100%"), 1},
        {"a lone % at the end of the page", item("12", "t") + "%", 1},
        {"a % and one digit at the end of the page", item("13", "t") + "%4", 1},
        {"references stay as captured", item("14", "&amp;&#20013;&lt;&#x1F600;&nbsp;"), 1},
        {"long titles",
         item("15", repeated(middle, 300)) + item("16", std::string(600, 'a')) +
             item("17", repeated(middle, 256)) + item("18", repeated(middle, 257)),
         4},
        {"long titles whose euro signs take the next byte along",
         item("19", repeated(euro + "a", 300)) + item("20", repeated(euro + middle, 200)) +
             item("21", euro + repeated(middle, 600)) + item("22", repeated(euro, 257)) +
             item("23", repeated("a" + euro, 300)),
         5},
        {"no items", "<html><body>nothing here</body></html>", 0},
    };
}

TEST(ListingRowsTest, TheLoadedRowsAreTheRowsOfTheTextComposition) {
    for (const TrickyPage& tricky : trickyPages()) {
        const CatalogueRows expected = rowsThroughText(tricky.page);
        ASSERT_EQ(expected.size(), tricky.rows) << tricky.name;
        // Comparing against the Text composition, rather than against fixed strings, keeps these
        // cases valid for whatever the composition yields.
        expectSameRows(rowsAsLoaded(tricky.page), expected, tricky.name);
    }
}

// The page client brings a page in a declared charset into UTF-8 first; what it hands on
// then gives the same rows both ways, character references and "?" included.
TEST(ListingRowsTest, PagesInDeclaredCharsetsLoadAsTheTextCompositionShowsThem) {
    struct Case {
        const char* name;
        std::string body;
    };
    // Shared by the gbk and gb2312 cases, so the two ways of declaring a charset are fed identical
    // bytes.
    const std::string gbkItems = item("1", "\xD6\xD0\xCE\xC4 &amp; \x80 %E4%B8%AD") +
                                 item("2", "\x81\x30\x81\x30\xFF") + item("3", "%D6%D0");
    const std::vector<Case> cases = {
        {"gbk", "<meta charset=\"gbk\">" + gbkItems},
        {"gb2312",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + gbkItems},
        {"big5", "<meta charset=\"big5\">" + item("4", "\xA4\xA4\xA4\xE5 \xF9\xFE")},
        {"windows-1252", "<meta charset=\"windows-1252\">" + item("5", "caf\xE9 \x80 \xFF")},
        {"undeclared UTF-8", item("6", "\xE4\xB8\xAD\xF0\x9F\x98\x80 %E4%B8%AD")},
    };
    for (const Case& c : cases) {
        // A fresh loopback server per case answers every request with that case's body.
        loopback::HttpTestServer server(
            [&](const std::string&) { return loopback::Reply::ok(c.body); });
        // The site is rooted at the loopback server; listingAddress(1) is the address of its first
        // listing page.
        const catalogue::Site site(server.url(""));
        net::PageRequest request;
        request.url = site.listingAddress(1);
        // The expected rows come from the body exactly as the page client hands it on, after its
        // charset conversion.
        const net::Response response = net::fetchPage(request);
        ASSERT_TRUE(response.ok()) << c.name;
        const CatalogueRows expected = rowsThroughText(response.body);
        EXPECT_FALSE(expected.empty()) << c.name;
        // loadListingPage fetches the page again from the same server on its own path, so both
        // sides see the same reply.
        const catalogue::PageLoad load = catalogue::loadListingPage(site, 1);
        // Both sides must agree row for row, including any replacement characters.
        expectSameRows(catalogueRows(load.items), expected, c.name);
    }
}

// Titles in UTF-16 are cut where their Text would be.
TEST(ListingRowsTest, WideTitlesAreShownAsTheirTextWouldBe) {
    const std::string euro = "\x80";
    const std::string middle = "\xD6\xD0";
    // The lengths sit on either side of 256 and 257 repetitions, mixing single bytes and two-byte
    // pieces so that a cut can fall inside a piece.
    const std::vector<std::string> titles = {
        "",
        std::string(256, 'a'),
        std::string(257, 'a'),
        repeated(middle, 256),
        repeated(middle, 257),
        repeated(euro + "a", 256),
        repeated(euro + "a", 257),
        repeated(euro + middle, 170),
        repeated(euro, 511) + "a",
        std::string("a").append(repeated(middle, 1000)),
    };
    for (const std::string& title : titles) {
        // shownTitle of the UTF-16 form must equal shownTitle of the byte form; the failure
        // message reports the byte size because the titles are too long to print usefully.
        EXPECT_EQ(shownTitle(text::toWide(title)), shownTitle(title)) << title.size() << " bytes";
    }
}

}  // namespace
}  // namespace moxilo::app
