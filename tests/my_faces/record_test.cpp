/*
 * Tests recording faces in a Store and keeping its library within bounds. Each test opens a fresh
 * store through the StoreTest fixture and records sample faces at chosen times. Checks cover what
 * a recorded face keeps, and how recording the same finished picture again only counts a use. They
 * also cover how face-count and byte bounds evict the least recently used faces that are not
 * favourites, together with their files. A picture file shared by two faces stays until both are
 * gone. filesIn counts the real files in the picture folder, so the store's counts are checked
 * against the disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "store_fixture.h"

namespace moxilo::my_faces::testing {
namespace {

std::vector<std::byte> fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // Returned as bytes so it compares directly with the sample's byte vectors.
    return bytesOf(text);
}

// The files in the picture folder, whatever the library thinks it has.
std::size_t filesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

using RecordTest = StoreTest;

TEST_F(RecordTest, KeepsEverythingAFaceNeedsToBeSentAndEditedAgain) {
    Store store = openStore();
    SampleFace sample = sampleFace("a", "好囧", at(5), CatalogueOrigin{"demo", "42", "熊猫头"});
    sample.finished = bytesOf("GIF89a moving");
    // The second caption gets non-default values for every field, a font included, so the whole
    // caption must come back unchanged.
    sample.captions[1] = {"下面", 0x80112233, 30, false, 3, {-5, 7, 0, 1}, "Noto Serif"};
    const std::int64_t id = recordOk(store, sample);

    const std::optional<Face> face = store.face(id);
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(fileBytes(face->finished), sample.finished);
    EXPECT_EQ(fileBytes(face->thumbnail), sample.thumbnail);
    EXPECT_EQ(fileBytes(face->source), sample.source);
    // The finished bytes start with the GIF signature, and the face comes back with a .gif file
    // and moving set.
    EXPECT_EQ(face->finished.extension(), ".gif");
    EXPECT_EQ(face->source.extension(), ".jpg");
    EXPECT_EQ(face->finished.parent_path(), store.pictureFolder());
    EXPECT_TRUE(face->moving);
    EXPECT_EQ(face->captions, sample.captions);
    EXPECT_EQ(face->origin, sample.origin);
    EXPECT_EQ(face->made, at(5));
    EXPECT_EQ(face->lastUsed, at(5));
    EXPECT_EQ(face->useCount, 1);
    EXPECT_FALSE(face->favourite);
    // id + 1 was never recorded, so face() must give nothing for it.
    EXPECT_FALSE(store.face(id + 1).has_value());
}

TEST_F(RecordTest, TheSameFinishedPictureAgainOnlyCountsAUse) {
    Store store = openStore();
    const std::int64_t id = recordOk(store, sampleFace("a", "first", at(5)));
    SampleFace again = sampleFace("a", "other words", at(9));
    again.source = bytesOf("another source");

    // Key "a" gives the same finished picture as the first face, while the source and caption
    // differ. The store must still find the kept face and only count a use.
    const Recorded recorded = store.record(again.view());
    ASSERT_TRUE(recorded.status.ok()) << recorded.status.message;
    EXPECT_TRUE(recorded.alreadyKept);
    EXPECT_EQ(recorded.faceId, id);
    const Face face = store.face(id).value();
    EXPECT_EQ(face.useCount, 2);
    EXPECT_EQ(face.lastUsed, at(9));
    EXPECT_EQ(face.made, at(5));
    // The first record's caption and files stay; the repeat adds no files, so three remain.
    EXPECT_EQ(face.captions[0].text, "first");
    EXPECT_EQ(store.counts().faces, 1);
    EXPECT_EQ(store.counts().pictureFiles, 3);
    EXPECT_EQ(filesIn(store.pictureFolder()), 3U);

    // An older use does not move the last use back.
    ASSERT_TRUE(store.markUsed(id, at(7)).ok());
    EXPECT_EQ(store.face(id)->lastUsed, at(9));
    EXPECT_EQ(store.face(id)->useCount, 3);
}

TEST_F(RecordTest, LeastRecentlyUsedFacesGoFirstWithTheirFiles) {
    Store store = openStore({.maxFaces = 3});
    const std::int64_t first = recordOk(store, sampleFace("1", "one", at(1)));
    const std::int64_t second = recordOk(store, sampleFace("2", "two", at(2)));
    const std::int64_t third = recordOk(store, sampleFace("3", "three", at(3)));
    const Face secondFace = store.face(second).value();
    // After this, the first face was last used at 10, so the second, last used at 2, is the least
    // recently used of the three.
    ASSERT_TRUE(store.markUsed(first, at(10)).ok());

    const Recorded fourth = store.record(sampleFace("4", "four", at(11)).view());
    ASSERT_TRUE(fourth.status.ok()) << fourth.status.message;
    EXPECT_EQ(fourth.evicted, 1);

    EXPECT_FALSE(store.face(second).has_value());
    EXPECT_TRUE(store.face(first).has_value());
    EXPECT_TRUE(store.face(third).has_value());
    EXPECT_FALSE(std::filesystem::exists(secondFace.finished));
    EXPECT_FALSE(std::filesystem::exists(secondFace.thumbnail));
    EXPECT_FALSE(std::filesystem::exists(secondFace.source));
    EXPECT_EQ(store.counts().faces, 3);
    // Three faces with three files each give 9.
    EXPECT_EQ(store.counts().pictureFiles, 9);
    EXPECT_EQ(filesIn(store.pictureFolder()), 9U);
}

TEST_F(RecordTest, PictureBytesAreBoundedToo) {
    const std::int64_t perFace = [] {
        const SampleFace face = sampleFace("1", "", at(1));
        return static_cast<std::int64_t>(face.finished.size() + face.thumbnail.size() +
                                         face.source.size());
    }();
    Bounds bounds;
    // Room for exactly two sample faces, so recording the third evicts the oldest, "one".
    bounds.maxPictureBytes = 2 * perFace;
    Store store = openStore(bounds);
    recordOk(store, sampleFace("1", "one", at(1)));
    recordOk(store, sampleFace("2", "two", at(2)));
    recordOk(store, sampleFace("3", "three", at(3)));

    const Counts counts = store.counts();
    EXPECT_EQ(counts.faces, 2);
    EXPECT_LE(counts.pictureBytes, 2 * perFace);
    EXPECT_TRUE(store.search({.text = "one"}).faces.empty());
}

TEST_F(RecordTest, FavouritesSurviveEviction) {
    Store store = openStore({.maxFaces = 2});
    const std::int64_t favourite = recordOk(store, sampleFace("1", "kept", at(1)));
    ASSERT_TRUE(store.setFavourite(favourite, true).ok());
    // Five faces pass through a bound of 2, and each time the favourite is skipped while the other
    // face is evicted.
    for (int i = 2; i <= 6; ++i) {
        recordOk(store, sampleFace(std::to_string(i), "passing", at(i)));
    }
    EXPECT_TRUE(store.face(favourite).has_value());
    EXPECT_EQ(store.counts().faces, 2);

    // When only favourites are left, the bound gives way rather than drop one.
    ASSERT_TRUE(store.setFavourite(store.search({.text = "passing"}).faces.at(0).id, true).ok());
    recordOk(store, sampleFace("7", "new", at(7)));
    EXPECT_EQ(store.counts().faces, 3);
    EXPECT_TRUE(store.face(favourite).has_value());
}

TEST_F(RecordTest, AFileStaysWhileAnotherFaceUsesIt) {
    Store store = openStore();
    SampleFace left = sampleFace("left", "left", at(1));
    SampleFace right = sampleFace("right", "right", at(2));
    right.source = left.source;
    const std::int64_t leftId = recordOk(store, left);
    const std::int64_t rightId = recordOk(store, right);
    const Face leftFace = store.face(leftId).value();
    // The right face reuses the left face's source, so the two faces have 3 + 2 = 5 files.
    EXPECT_EQ(store.counts().pictureFiles, 5);

    ASSERT_TRUE(store.remove(leftId).ok());
    EXPECT_FALSE(std::filesystem::exists(leftFace.finished));
    // The shared source stays while the right face still uses it, and goes with the last face that
    // uses it.
    EXPECT_TRUE(std::filesystem::exists(leftFace.source));
    ASSERT_TRUE(store.remove(rightId).ok());
    EXPECT_FALSE(std::filesystem::exists(leftFace.source));
    EXPECT_EQ(filesIn(store.pictureFolder()), 0U);
    EXPECT_EQ(store.counts().pictureBytes, 0);
}

TEST_F(RecordTest, ChangesToAFaceThatIsNotThereSaySo) {
    Store store = openStore();
    const std::int64_t id = recordOk(store, sampleFace("1", "one", at(1)));
    ASSERT_TRUE(store.remove(id).ok());
    // Once removed, the id gives unknownFace for remove, setFavourite and markUsed alike.
    EXPECT_EQ(store.remove(id).fault, Fault::unknownFace);
    EXPECT_EQ(store.setFavourite(id, true).fault, Fault::unknownFace);
    EXPECT_EQ(store.markUsed(id, at(2)).fault, Fault::unknownFace);
}

TEST_F(RecordTest, ClearEmptiesTheLibraryAndItsFiles) {
    Store store = openStore();
    recordOk(store, sampleFace("1", "one", at(1)));
    const std::int64_t favourite = recordOk(store, sampleFace("2", "two", at(2)));
    ASSERT_TRUE(store.setFavourite(favourite, true).ok());
    ASSERT_TRUE(
        store.rememberCatalogueRows(std::vector<CatalogueRow>{{"s", "1", "t", 1, at(1)}}).ok());
    // A file the library did not write is not its to delete.
    std::ofstream(store.pictureFolder() / "not-ours.png") << "x";

    ASSERT_TRUE(store.clear().ok());
    const Counts counts = store.counts();
    EXPECT_EQ(counts.faces, 0);
    EXPECT_EQ(counts.pictureFiles, 0);
    EXPECT_EQ(counts.catalogueRows, 0);
    // Clearing removes favourites and catalogue rows too. Only the file the store did not write is
    // left, so the count is 1.
    EXPECT_EQ(filesIn(store.pictureFolder()), 1U);
    recordOk(store, sampleFace("1", "one", at(3)));
    EXPECT_EQ(store.counts().faces, 1);
}

TEST_F(RecordTest, AMissingPictureFileDoesNotFailTheSearch) {
    Store store = openStore();
    const std::int64_t id = recordOk(store, sampleFace("1", "one", at(1)));
    // Deleting the thumbnail behind the store's back must not fail the search, which still returns
    // the face.
    std::filesystem::remove(store.face(id)->thumbnail);

    const Found found = store.search({.text = "one"});
    ASSERT_TRUE(found.status.ok());
    ASSERT_EQ(found.faces.size(), 1U);
    EXPECT_FALSE(std::filesystem::exists(found.faces[0].thumbnail));
    EXPECT_TRUE(std::filesystem::exists(found.faces[0].finished));
}

}  // namespace
}  // namespace moxilo::my_faces::testing
