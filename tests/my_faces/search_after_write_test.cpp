// The texts a search scans are kept in step with the store's own writes rather than read
// again: a search right after each kind of write finds exactly what a fresh store finds.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "store_fixture.h"

namespace moxilo::my_faces::testing {
namespace {

// What one query found: face ids and catalogue rows. The defaulted == compares them member by
// member, so two Results are equal only if they hold the same items in the same order.
struct Results {
    std::vector<std::int64_t> faces;
    std::vector<CatalogueRow> rows;
    friend bool operator==(const Results&, const Results&) = default;
};

// Runs seven fixed queries against store and collects what each finds, in query order. Two stores
// give equal vectors only when every query returns the same face ids and rows in the same order. A
// failed search is reported without stopping the loop.
std::vector<Results> resultsOf(Store& store) {
    // The small limits tell whether faces gone from the library still take places in the results.
    const std::array<Query, 7> queries{
        Query{},
        Query{.text = "", .limit = 2},
        Query{.text = "猫"},
        Query{.text = "新"},
        Query{.text = "", .favouritesFirst = true},
        Query{.text = "", .onlyFavourites = true},
        Query{.text = "标题", .limit = 3},
    };
    std::vector<Results> results;
    results.reserve(queries.size());
    for (const Query& query : queries) {
        const Found found = store.search(query);
        EXPECT_TRUE(found.status.ok()) << found.status.message;
        // Faces are reduced to their ids, which is all the comparison needs; rows are kept whole.
        Results result{.faces = {}, .rows = found.catalogueRows};
        for (const Face& face : found.faces) {
            result.faces.push_back(face.id);
        }
        results.push_back(std::move(result));
    }
    return results;
}

// At most six faces and four catalogue rows, so writes evict and forget.
constexpr Bounds smallBounds{.maxFaces = 6, .maxPictureBytes = 1 << 20, .maxCatalogueRows = 4};

class SearchAfterWriteTest : public StoreTest {
protected:
    // Every test starts with a filled library in the fixture's own folder;
    // FindsWhatAFreshStoreFinds then refills a new subfolder for each case.
    void SetUp() override { fill(folder()); }

    // A small library in `where`, its texts read into memory.
    void fill(const std::filesystem::path& where) {
        // The same smallBounds is used here and for the reopened store in the test, so both stores
        // work under the same limits.
        Opened opened = Store::open(where, smallBounds);
        ASSERT_TRUE(opened.store.has_value()) << opened.status.message;
        store_.emplace(std::move(*opened.store));
        ids_.clear();
        // The five faces are recorded at 0, 10, 20, 30 and 40 seconds, so ids_[0] is the oldest.
        // Three of the captions share the character that one of the queries looks for.
        const std::array<std::string, 5> captions{"猫一", "狗", "猫二", "好囧", "猫三"};
        for (std::size_t i = 0; i < captions.size(); ++i) {
            ids_.push_back(recordOk(*store_, sampleFace(std::to_string(i), captions.at(i),
                                                        at(10 * static_cast<std::int64_t>(i)))));
        }
        // ids_[1] becomes the only favourite, which gives the favourite queries something to order
        // and to filter.
        ASSERT_TRUE(store_->setFavourite(ids_[1], true).ok());
        // Item 1 is seen at 5 seconds and item 2 at 6; both titles match the title query.
        ASSERT_TRUE(
            store_->rememberCatalogueRows(rows({{"1", "猫标题", 5}, {"2", "标题二", 6}})).ok());
        // The results are thrown away. This first search exists so that the search after a write
        // works on texts kept from before that write, not on a first read.
        resultsOf(*store_);  // the texts are in memory from here on
    }

    struct Row {
        std::string item;
        std::string title;
        std::int64_t seen;
    };
    // Builds rows in the "demo" catalogue with page 1, seen at the given number of seconds.
    static std::vector<CatalogueRow> rows(const std::vector<Row>& given) {
        std::vector<CatalogueRow> made;
        made.reserve(given.size());
        for (const Row& row : given) {
            made.push_back({"demo", row.item, row.title, 1, at(row.seen)});
        }
        return made;
    }

    std::optional<Store> store_;
    std::vector<std::int64_t> ids_;  // oldest first
};

// One named write, applied to a filled store. It returns whether the write went as the case
// expects.
struct WriteCase {
    std::string name;
    std::function<bool(Store&, const std::vector<std::int64_t>&)> write;
};

TEST_F(SearchAfterWriteTest, FindsWhatAFreshStoreFinds) {
    const auto record = [](Store& store, const std::string& name, const std::string& caption,
                           std::int64_t when) {
        return store.record(sampleFace(name, caption, at(when)).view()).status.ok();
    };
    // Five faces are recorded and six are allowed, so adding two faces makes seven and the bound
    // must drop one. The setup leaves two rows; three new items make five against a bound of four.
    const std::vector<WriteCase> cases{
        {"a new face", [&](Store& s, auto&) { return record(s, "new", "新猫", 100); }},
        {"an older new face", [&](Store& s, auto&) { return record(s, "new", "新猫", 15); }},
        {"new faces beyond the bound",
         [&](Store& s, auto&) {
             // The second new face, at 5 seconds, is older than every face except ids_[0], which
             // was recorded at 0.
             return record(s, "new 1", "新一", 100) && record(s, "new 2", "新猫", 5);
         }},
        {"the same picture again", [&](Store& s, auto&) { return record(s, "0", "新", 100); }},
        {"a use", [](Store& s, auto& ids) { return s.markUsed(ids[0], at(100)).ok(); }},
        {"an older use", [](Store& s, auto& ids) { return s.markUsed(ids[2], at(1)).ok(); }},
        {"a favourite", [](Store& s, auto& ids) { return s.setFavourite(ids[2], true).ok(); }},
        {"a favourite no more",
         [](Store& s, auto& ids) { return s.setFavourite(ids[1], false).ok(); }},
        {"a removal", [](Store& s, auto& ids) { return s.remove(ids[4]).ok(); }},
        {"a removal of an unknown face", [](Store& s, auto&) { return !s.remove(999).ok(); }},
        {"emptying, then a new face",
         [&](Store& s, auto&) { return s.clear().ok() && record(s, "new", "新猫", 1); }},
        {"rows new and known",
         [](Store& s, auto&) {
             // Item 1 is already known and takes a new title. Item 3 is new, which gives three
             // rows, within the bound of four.
             return s.rememberCatalogueRows(rows({{"1", "新标题", 50}, {"3", "猫", 2}})).ok();
         }},
        {"rows beyond the bound",
         [](Store& s, auto&) {
             // Three new items on top of the two known ones make five rows, one past the bound of
             // four.
             return s
                 .rememberCatalogueRows(
                     rows({{"3", "标题三", 7}, {"4", "标题四", 1}, {"5", "新标题", 8}}))
                 .ok();
         }},
        {"one row twice in a batch",
         [](Store& s, auto&) {
             // Item 2 comes twice in one batch with different titles and times. The case asks only
             // that the kept store and a fresh store agree on what remains.
             return s.rememberCatalogueRows(rows({{"2", "新标题", 60}, {"2", "又一标题", 1}})).ok();
         }},
    };
    // Each case gets its own subfolder, so no case sees another's writes, and fill replaces store_
    // with a store on that folder.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::filesystem::path where = folder() / std::to_string(i);
        fill(where);
        // The unknown-face case returns true only when removing id 999 fails, so a refused write
        // is checked as well.
        ASSERT_TRUE(cases[i].write(*store_, ids_));
        const std::vector<Results> kept = resultsOf(*store_);
        // A store opened anew on the same folder has no kept texts from before, so its results are
        // the reference the kept texts must match.
        Opened fresh = Store::open(where, smallBounds);
        ASSERT_TRUE(fresh.store.has_value());
        EXPECT_EQ(kept, resultsOf(*fresh.store));
    }
}

// other is opened on the fixture's folder, which store_ also uses. Its face and row land between
// two of store_'s own writes, so store_'s next search must pick them up even though its own writes
// are not the only changes.
TEST_F(SearchAfterWriteTest, AnotherStoresWriteBetweenOwnWritesIsSeen) {
    Store other = openStore(smallBounds);
    ASSERT_TRUE(store_->markUsed(ids_[0], at(100)).ok());
    ASSERT_TRUE(other.record(sampleFace("other", "新猫", at(200)).view()).status.ok());
    ASSERT_TRUE(other.rememberCatalogueRows(rows({{"9", "新标题", 90}})).ok());
    ASSERT_TRUE(store_->setFavourite(ids_[3], true).ok());

    const std::vector<Results> kept = resultsOf(*store_);
    EXPECT_EQ(kept, resultsOf(other));
    // None of fill's captions or titles contain this character, so exactly one face and one row
    // should match, both written by other.
    const Found othersWrites = store_->search({.text = "新"});
    EXPECT_EQ(othersWrites.faces.size(), 1U);
    EXPECT_EQ(othersWrites.catalogueRows.size(), 1U);
}

}  // namespace
}  // namespace moxilo::my_faces::testing
