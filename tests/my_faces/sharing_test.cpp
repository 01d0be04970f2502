// Two running programs on one library: two stores in one process, and two processes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "store_fixture.h"

namespace moxilo::my_faces::testing {
namespace {

using SharingTest = StoreTest;

// Both stores are opened on the one temporary folder, and their records alternate, ten each.
TEST_F(SharingTest, TwoStoresOnOneFolderBothRecordAndSeeEachOther) {
    Store first = openStore();
    Store second = openStore();
    for (int i = 0; i < 10; ++i) {
        // Every face gets a distinct name, so each record keeps a new face.
        recordOk(first, sampleFace("first " + std::to_string(i), "甲", at(i)));
        recordOk(second, sampleFace("second " + std::to_string(i), "乙", at(i)));
    }
    EXPECT_EQ(first.search({.text = "乙"}).faces.size(), 10U);
    EXPECT_EQ(second.search({.text = "甲"}).faces.size(), 10U);

    // The same face sent from both is kept once.
    const Recorded a = first.record(sampleFace("same", "同", at(20)).view());
    // An equal name gives equal picture bytes, so the second store finds the face the first one
    // kept. It returns the same id and alreadyKept, and the face's use count reaches 2.
    const Recorded b = second.record(sampleFace("same", "同", at(21)).view());
    ASSERT_TRUE(a.status.ok() && b.status.ok());
    EXPECT_EQ(a.faceId, b.faceId);
    EXPECT_TRUE(b.alreadyKept);
    EXPECT_EQ(first.face(a.faceId)->useCount, 2);
}

TEST_F(SharingTest, ASearchSeesWhatAnotherStoreChangedSinceTheLastOne) {
    Store first = openStore();
    Store second = openStore();
    const std::int64_t id = recordOk(first, sampleFace("1", "甲", at(1)));
    // first searches once before second writes, so the search below has to notice changes made
    // after first's last search.
    ASSERT_EQ(first.search({.text = "乙"}).faces.size(), 0U);

    recordOk(second, sampleFace("2", "乙", at(2)));
    ASSERT_TRUE(
        second.rememberCatalogueRows(std::vector<CatalogueRow>{{"s", "1", "乙", 1, at(3)}}).ok());
    const Found found = first.search({.text = "乙"});
    EXPECT_EQ(found.faces.size(), 1U);
    EXPECT_EQ(found.catalogueRows.size(), 1U);

    // A favourite set and a removal made through second are both seen by first's next search.
    ASSERT_TRUE(second.setFavourite(id, true).ok());
    EXPECT_EQ(first.search({.text = "", .onlyFavourites = true}).faces.size(), 1U);
    ASSERT_TRUE(second.remove(id).ok());
    EXPECT_EQ(first.search({.text = "甲"}).faces.size(), 0U);
}

TEST_F(SharingTest, TwoStoresRecordingAtOnceFromTwoThreadsBothSucceed) {
    Store first = openStore();
    Store second = openStore();
    constexpr int perStore = 25;
    // Each call adds one to its own counter for every record that fails. The two threads never
    // share a counter, so the counts need no lock.
    const auto recordMany = [](Store& store, const std::string& name, int* failures) {
        for (int i = 0; i < perStore; ++i) {
            const Recorded recorded =
                store.record(sampleFace(name + std::to_string(i), name, at(i)).view());
            *failures += recorded.status.ok() ? 0 : 1;
        }
    };
    int firstFailures = 0;
    int secondFailures = 0;
    // second records on a new thread while first records on this one, so records from the two
    // stores overlap in time.
    std::thread other(recordMany, std::ref(second), "second", &secondFailures);
    recordMany(first, "first", &firstFailures);
    other.join();
    EXPECT_EQ(firstFailures, 0);
    EXPECT_EQ(secondFailures, 0);
    // Any store on the folder sees all 50 faces, 25 from each thread.
    EXPECT_EQ(first.counts().faces, 2 * perStore);
}

// Each child process records its own faces into the library and exits 0 when all were kept.
pid_t recordInChild(const std::filesystem::path& folder, const std::string& name, int count) {
    // The parent gets the child's id back at once; only the child runs the code below.
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    ::alarm(60);  // a child that hangs ends
    // The child opens its own store with default bounds. A failed open counts as one failure and
    // skips the loop.
    Opened opened = Store::open(folder);
    int failures = opened.store ? 0 : 1;
    for (int i = 0; opened.store && i < count; ++i) {
        failures += opened.store->record(sampleFace(name + std::to_string(i), name, at(i)).view())
                            .status.ok()
                        ? 0
                        : 1;
    }
    ::_exit(failures == 0 ? 0 : 1);
}

TEST_F(SharingTest, TwoProcessesRecordingAtOnceBothSucceed) {
    constexpr int perProcess = 25;
    // The two children run at the same time, each recording 25 faces named by its own prefix.
    const pid_t first = recordInChild(folder(), "first", perProcess);
    const pid_t second = recordInChild(folder(), "second", perProcess);
    for (const pid_t child : {first, second}) {
        int status = 0;
        // Each child is waited for. A normal exit with status 0 means all of its faces were kept;
        // a child stopped by the alarm fails this check.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    Store store = openStore();
    EXPECT_EQ(store.counts().faces, 2 * perProcess);
    // Each face's caption is its prefix, so "second" finds exactly the 25 faces from the second
    // child.
    EXPECT_EQ(store.search({.text = "second"}).faces.size(), static_cast<std::size_t>(perProcess));
}

}  // namespace
}  // namespace moxilo::my_faces::testing
