/*
 * Tests searching a store filled with nine faces: seven named by their top caption, and two with
 * empty captions that are known by a file name and by a catalogue title. The fixture records them
 * at rising times, and namesFound turns each result into names, so every expected order can be
 * written as a plain list. The tests cover matching any substring regardless of letter case,
 * including accented letters, and taking LIKE wildcards as plain characters. They also cover
 * ordering by most recent use, favourites, limits, catalogue rows with their bound and updates,
 * and captions kept as given.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "store_fixture.h"

namespace moxilo::my_faces::testing {
namespace {

using ::testing::ElementsAreArray;

// Faces named by their top caption, recorded oldest first.
constexpr std::array<std::string_view, 7> captions{
    "好囧", "好ok", "Hello World", "100%", "a_b", "Éclair", "ab",
};

class SearchTest : public StoreTest {
protected:
    void SetUp() override {
        store_.emplace(openStore());
        // Faces are recorded at 1 to 7 seconds, so "ab" is the most recent of these and "好囧" the
        // oldest.
        for (std::size_t i = 0; i < captions.size(); ++i) {
            recordOk(*store_, sampleFace(std::to_string(i), std::string(captions.at(i)),
                                         at(static_cast<std::int64_t>(i) + 1)));
        }
        // The empty caption's face is known by its file name.
        recordOk(*store_, sampleFace("file", "", at(100), FileOrigin{"我的猫.gif"}));
        // Recorded last, at 101 seconds, this face leads every list ordered by most recent use;
        // the file-named face at 100 comes second.
        recordOk(*store_, sampleFace("site", "", at(101), CatalogueOrigin{"demo", "7", "熊猫头"}));
    }

    // The top captions of the faces found, or the origin's name where the caption is empty.
    std::vector<std::string> namesFound(const Query& query) {
        const Found found = store_->search(query);
        EXPECT_TRUE(found.status.ok()) << found.status.message;
        std::vector<std::string> names;
        for (const Face& face : found.faces) {
            // Only the top caption counts. An empty caption falls back to the origin's name, and
            // any origin that is not a file is read as a catalogue origin.
            const std::string& caption = face.captions[0].text;
            if (!caption.empty()) {
                names.push_back(caption);
            } else if (const auto* file = std::get_if<FileOrigin>(&face.origin)) {
                names.push_back(file->fileName);
            } else {
                names.push_back(std::get<CatalogueOrigin>(face.origin).title);
            }
        }
        return names;
    }

    std::optional<Store> store_;
};

struct SearchCase {
    std::string query;
    std::vector<std::string> found;  // most recently used first
};

TEST_F(SearchTest, FindsAnySubstringFromOneCharacter) {
    // Where two faces match, the later-recorded one comes first. For example, "o" finds "Hello
    // World" (3 seconds) before "好ok" (2 seconds). "a%b" finds nothing even though "a_b" would
    // match it as a LIKE pattern. "ab" does not find "a_b", so "_" matches only itself.
    const std::vector<SearchCase> cases{
        {"囧", {"好囧"}},
        {"好", {"好ok", "好囧"}},
        {"ok", {"好ok"}},
        {"OK", {"好ok"}},
        {"o", {"Hello World", "好ok"}},
        {"WORLD", {"Hello World"}},
        {"lo w", {"Hello World"}},
        {"éclair", {"Éclair"}},
        {"É", {"Éclair"}},
        // Wildcards of LIKE are plain characters here.
        {"%", {"100%"}},
        {"_", {"a_b"}},
        {"a%b", {}},
        {"a_", {"a_b"}},
        {"ab", {"ab"}},
        // File names and catalogue titles are searched too.
        {"猫", {"熊猫头", "我的猫.gif"}},
        {".GIF", {"我的猫.gif"}},
        {"熊猫", {"熊猫头"}},
        {"囧囧", {}},
        {"z", {}},
    };
    // Each query is compared with its expected list in order; the query text is printed when a
    // case fails.
    for (const SearchCase& searchCase : cases) {
        EXPECT_THAT(namesFound({.text = searchCase.query}), ElementsAreArray(searchCase.found))
            << "query " << searchCase.query;
    }
}

TEST_F(SearchTest, EmptyTextListsEveryFaceMostRecentlyUsedFirst) {
    // All nine faces appear in order of recording time, newest first, as none has been used since.
    EXPECT_THAT(namesFound({}), ElementsAreArray({"熊猫头", "我的猫.gif", "ab", "Éclair", "a_b",
                                                  "100%", "Hello World", "好ok", "好囧"}));
}

TEST_F(SearchTest, UsingAFaceAgainBringsItToTheFront) {
    const Found before = store_->search({.text = "好"});
    ASSERT_EQ(before.faces.size(), 2U);
    // faces[1] is the older match, "好囧". Marking it used at 500 seconds, later than any recording,
    // moves it ahead of "好ok".
    ASSERT_TRUE(store_->markUsed(before.faces[1].id, at(500)).ok());
    EXPECT_THAT(namesFound({.text = "好"}), ElementsAreArray({"好囧", "好ok"}));
}

TEST_F(SearchTest, FavouritesComeFirstOrAloneWhenAsked) {
    const Found hello = store_->search({.text = "hello"});
    const Found jiong = store_->search({.text = "囧"});
    ASSERT_TRUE(store_->setFavourite(hello.faces.at(0).id, true).ok());
    ASSERT_TRUE(store_->setFavourite(jiong.faces.at(0).id, true).ok());

    EXPECT_THAT(namesFound({.text = "好", .favouritesFirst = true}),
                ElementsAreArray({"好囧", "好ok"}));
    // Without favouritesFirst, favourites keep their place by recency, so "好ok" (2 seconds) stays
    // ahead of "好囧" (1 second).
    EXPECT_THAT(namesFound({.text = "好"}), ElementsAreArray({"好ok", "好囧"}));
    EXPECT_THAT(namesFound({.text = "", .onlyFavourites = true}),
                ElementsAreArray({"Hello World", "好囧"}));
    EXPECT_THAT(namesFound({.text = "好", .onlyFavourites = true}), ElementsAreArray({"好囧"}));
    const std::vector<std::string> all = namesFound({.text = "", .favouritesFirst = true});
    // All nine faces still appear. The first three are the two favourites, newest first ("Hello
    // World" at 3 seconds, then "好囧" at 1), and then the most recent other face.
    ASSERT_EQ(all.size(), 9U);
    EXPECT_THAT(std::vector(all.begin(), all.begin() + 3),
                ElementsAreArray({"Hello World", "好囧", "熊猫头"}));

    // Unsetting a favourite takes the face out of the favourites-only list at once.
    ASSERT_TRUE(store_->setFavourite(hello.faces.at(0).id, false).ok());
    EXPECT_THAT(namesFound({.text = "", .onlyFavourites = true}), ElementsAreArray({"好囧"}));
}

TEST_F(SearchTest, LimitKeepsTheMostRecent) {
    EXPECT_THAT(namesFound({.text = "", .limit = 2}), ElementsAreArray({"熊猫头", "我的猫.gif"}));
    // A limit of 0 gives an empty list, not an unlimited one.
    EXPECT_THAT(namesFound({.text = "", .limit = 0}), ::testing::IsEmpty());
}

TEST_F(SearchTest, CatalogueRowsSeenAreFoundByTitle) {
    const std::vector<CatalogueRow> rows{
        {"demo", "1", "好囧的猫", 7, at(10)},
        {"demo", "2", "OK手势", 7, at(20)},
        {"other", "1", "好囧", 1, at(30)},
    };
    ASSERT_TRUE(store_->rememberCatalogueRows(rows).ok());

    const Found jiong = store_->search({.text = "囧"});
    // Both titles containing "囧" are found across two catalogues, the one seen at 30 seconds
    // before the one seen at 10, so rows are listed most recently seen first.
    EXPECT_THAT(jiong.catalogueRows, ElementsAreArray({rows[2], rows[0]}));
    EXPECT_THAT(store_->search({.text = "ok"}).catalogueRows, ElementsAreArray({rows[1]}));
    // An empty text lists every face but no rows, and a favourites-only search never returns rows.
    EXPECT_THAT(store_->search({}).catalogueRows, ::testing::IsEmpty());
    EXPECT_THAT(store_->search({.text = "囧", .onlyFavourites = true}).catalogueRows,
                ::testing::IsEmpty());
}

TEST_F(SearchTest, ARowSeenAgainTakesItsNewTitleAndPage) {
    ASSERT_TRUE(
        store_->rememberCatalogueRows(std::vector<CatalogueRow>{{"demo", "1", "旧标题", 7, at(10)}})
            .ok());
    const CatalogueRow again{"demo", "1", "新标题", 3, at(20)};
    // The same catalogue and item replace the earlier row rather than adding a second one, which
    // the count of 1 below confirms.
    ASSERT_TRUE(store_->rememberCatalogueRows(std::span(&again, 1)).ok());

    EXPECT_THAT(store_->search({.text = "标题"}).catalogueRows, ElementsAreArray({again}));
    EXPECT_THAT(store_->search({.text = "旧"}).catalogueRows, ::testing::IsEmpty());
    EXPECT_EQ(store_->counts().catalogueRows, 1);
}

TEST_F(SearchTest, TheRowsSeenLongestAgoGoBeyondTheirBound) {
    Bounds bounds;
    bounds.maxCatalogueRows = 2;
    Store store = openStore(bounds);
    const std::vector<CatalogueRow> rows{
        {"demo", "1", "猫一", 1, at(30)},
        {"demo", "2", "猫二", 1, at(10)},
        {"demo", "3", "猫三", 1, at(20)},
    };
    ASSERT_TRUE(store.rememberCatalogueRows(rows).ok());
    // With room for two rows, the row seen at 10 seconds is dropped; the others are listed by time
    // seen, 30 before 20.
    EXPECT_THAT(store.search({.text = "猫"}).catalogueRows, ElementsAreArray({rows[0], rows[2]}));
}

TEST_F(SearchTest, TitlesAndCaptionsAreStoredAsTheyAre) {
    const std::string quoted = "'); DROP TABLE faces; --";
    recordOk(*store_, sampleFace("quoted", quoted, at(200)));
    // The caption mixes a quote, semicolons and statement words. It is found both by a word and by
    // the bare quote, and the face count rises from nine to ten, so it was stored as plain text.
    EXPECT_THAT(namesFound({.text = "drop table"}), ElementsAreArray({quoted}));
    EXPECT_THAT(namesFound({.text = "'"}), ElementsAreArray({quoted}));
    EXPECT_EQ(store_->counts().faces, 10);
}

}  // namespace
}  // namespace moxilo::my_faces::testing
