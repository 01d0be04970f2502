// Opening a library: a fresh one, one from an older version, and files that cannot be read.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "store_fixture.h"

namespace moxilo::my_faces::testing {
namespace {

// Runs SQL on the database file with a connection of the test's own.
std::string sqlOn(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    std::string answer;
    // The callback keeps the first column of each row it gets, so the answer is the last row's
    // first value. A statement with no rows leaves the answer empty.
    const auto keep = [](void* into, int, char** values, char**) {
        *static_cast<std::string*>(into) = values[0] != nullptr ? values[0] : "";
        return 0;
    };
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), keep, &answer, &error) != SQLITE_OK) {
        // Failures come back as text starting with "error: ", so comparing the answer with an
        // expected value also catches SQL that did not run.
        answer = std::string("error: ") + error;
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return answer;
}

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The whole file as raw bytes; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

class OpeningTest : public StoreTest {
protected:
    std::filesystem::path databaseFile() const { return folder() / databaseFileName; }

    void writeDatabaseFile(const std::string& content) const {
        // The stream truncates or creates the file and is closed at the end of the statement,
        // before the store opens it.
        std::ofstream(databaseFile(), std::ios::binary) << content;
    }

    // A picture the library kept before, which no outcome of opening may delete.
    std::filesystem::path keptPicture() const {
        std::filesystem::create_directories(folder() / "pictures");
        auto file = folder() / "pictures" / "kept.png";
        std::ofstream(file) << "picture";
        return file;
    }

    // Opens a library whose file must be moved aside; checks the file kept its content
    // there and the fresh library works.
    Opened openMovingAside(const std::string& reasonHolds) {
        // The content is read before opening so it can be compared with the moved-aside copy
        // afterwards.
        const std::string before = contentOf(databaseFile());
        const std::filesystem::path picture = keptPicture();
        Opened opened = Store::open(folder());
        EXPECT_TRUE(opened.status.ok()) << opened.status.message;
        EXPECT_FALSE(opened.movedAside.empty());
        EXPECT_THAT(opened.movedAside.filename().string(),
                    ::testing::StartsWith(std::string(databaseFileName) + ".unreadable-"));
        // HasSubstr with an empty string matches any reason, so callers passing "" do not check
        // the reason.
        EXPECT_THAT(opened.movedAsideBecause, ::testing::HasSubstr(reasonHolds));
        EXPECT_TRUE(contentOf(opened.movedAside) == before) << "the file moved aside was changed";
        EXPECT_TRUE(std::filesystem::exists(picture));
        // When opening gives no store, only the moved-aside checks apply; otherwise the fresh
        // library must be empty and must take a new face.
        if (opened.store) {
            EXPECT_EQ(opened.store->counts().faces, 0);
            EXPECT_TRUE(opened.store->record(sampleFace("new", "new", at(1)).view()).status.ok());
        }
        return opened;
    }
};

TEST_F(OpeningTest, AFreshLibraryIsAtTheLatestVersionWithAWriteAheadLog) {
    Store store = openStore();
    recordOk(store, sampleFace("1", "one", at(1)));
    EXPECT_EQ(sqlOn(databaseFile(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(sqlOn(databaseFile(), "PRAGMA user_version"), "2");
}

TEST_F(OpeningTest, ALibraryIsFoundAgainAfterClosing) {
    std::int64_t id = 0;
    {
        Store store = openStore();
        id = recordOk(store, sampleFace("1", "好囧", at(1)));
    }
    Store again = openStore();
    const Found found = again.search({.text = "囧"});
    ASSERT_EQ(found.faces.size(), 1U);
    EXPECT_EQ(found.faces[0].id, id);
}

TEST_F(OpeningTest, AnEmptyOrVersionZeroFileIsMigrated) {
    // Each run starts from an empty file. The second run first gives it a foreign table and
    // version 0, and both must end at version 2 with the face recorded.
    for (const char* setup : {"", "CREATE TABLE kept_by_someone (x); PRAGMA user_version = 0;"}) {
        std::filesystem::remove(databaseFile());
        writeDatabaseFile("");
        if (*setup != '\0') {
            sqlOn(databaseFile(), setup);
        }
        {
            Store store = openStore();
            recordOk(store, sampleFace("1", "one", at(1)));
            EXPECT_EQ(store.counts().faces, 1);
        }
        EXPECT_EQ(sqlOn(databaseFile(), "PRAGMA user_version"), "2") << setup;
    }
}

TEST_F(OpeningTest, AVersionOneLibraryKeepsItsFacesWithTheDefaultFont) {
    std::int64_t id = 0;
    {
        Store store = openStore();
        id = recordOk(store, sampleFace("1", "好囧", at(1)));
    }
    // Version 1 had no font columns.
    ASSERT_EQ(sqlOn(databaseFile(),
                    "ALTER TABLE faces DROP COLUMN top_font; "
                    "ALTER TABLE faces DROP COLUMN bottom_font; "
                    "PRAGMA user_version = 1; PRAGMA user_version"),
              "1");
    Store store = openStore();
    EXPECT_EQ(sqlOn(databaseFile(), "PRAGMA user_version"), "2");
    const Found found = store.search({.text = "囧"});
    ASSERT_EQ(found.faces.size(), 1U);
    EXPECT_EQ(found.faces[0].id, id);
    SampleFace expected = sampleFace("1", "好囧", at(1));
    // After migration the first caption's font reads as cleared, so the expectation clears it too.
    // A face recorded after migration keeps its fonts.
    expected.captions[0].font.clear();
    EXPECT_EQ(found.faces[0].captions, expected.captions);

    const SampleFace later = sampleFace("2", "later", at(2));
    const std::optional<Face> kept = store.face(recordOk(store, later));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->captions, later.captions);
}

TEST_F(OpeningTest, TwoLibrariesOpeningOneOldFileMigrateItOnce) {
    writeDatabaseFile("");
    Store first = openStore();
    // Both stores open the same empty file. The second must see the first's face, so neither
    // migration may throw away the other's schema or rows.
    Store second = openStore();
    recordOk(first, sampleFace("1", "one", at(1)));
    EXPECT_EQ(second.counts().faces, 1);
}

TEST_F(OpeningTest, AFileThatIsNoDatabaseIsMovedAside) {
    writeDatabaseFile(std::string(8192, 'x'));
    openMovingAside("not a database");
}

TEST_F(OpeningTest, ADamagedDatabaseIsMovedAside) {
    {
        Store store = openStore();
        for (int i = 0; i < 50; ++i) {
            // Fifty faces with 300-character captions grow the file past three blocks of 4096
            // bytes, which the size check after the checkpoint relies on.
            recordOk(store, sampleFace(std::to_string(i), std::string(300, 'a'), at(i)));
        }
    }
    // TRUNCATE moves the log's pages into the main file and empties the log, so the damage written
    // next hits the data itself. The kept first column is the busy flag, 0 when nothing blocked
    // it.
    ASSERT_EQ(sqlOn(databaseFile(), "PRAGMA wal_checkpoint(TRUNCATE)"), "0");
    // Keep the header page, spoil the pages of the tables.
    const std::string content = contentOf(databaseFile());
    ASSERT_GT(content.size(), 3 * 4096U);
    // Opening with in | out overwrites without truncating. Every byte after the first 4096 becomes
    // 0x5a, keeping the header so the file still starts like a database.
    std::ofstream(databaseFile(), std::ios::binary | std::ios::in)
        .seekp(4096)
        .write(std::string(content.size() - 4096, '\x5a').data(),
               static_cast<std::streamsize>(content.size() - 4096));
    openMovingAside("");
}

TEST_F(OpeningTest, ADatabaseOfANewerVersionIsMovedAsideNotRead) {
    writeDatabaseFile("");
    sqlOn(databaseFile(), "CREATE TABLE future (x); PRAGMA user_version = 99;");
    openMovingAside("newer version");
    // The file moved aside kept version 99, and a fresh one at version 2 now takes its place.
    EXPECT_EQ(sqlOn(databaseFile(), "PRAGMA user_version"), "2");
}

TEST_F(OpeningTest, TwoFilesMovedAsideInOneSecondKeepBoth) {
    writeDatabaseFile("first");
    Opened first = openMovingAside("");
    // The first store is closed before the file is written again, so the second open moves aside
    // the new content, not a file still in use.
    first.store.reset();
    writeDatabaseFile(std::string(8192, 'y'));
    const Opened second = openMovingAside("");
    EXPECT_NE(first.movedAside, second.movedAside);
    // Two moves in quick succession must pick different names, and the first one's content must
    // survive the second.
    EXPECT_EQ(contentOf(first.movedAside), "first");
}

TEST_F(OpeningTest, AFolderThatCannotBeMadeGivesNoStore) {
    std::ofstream(folder() / "a-file") << "x";
    // A path below a regular file can never become a folder, so opening fails with nothing moved
    // aside.
    const Opened opened = Store::open(folder() / "a-file" / "library");
    EXPECT_FALSE(opened.store.has_value());
    EXPECT_EQ(opened.status.fault, Fault::unwritableFolder);
    EXPECT_TRUE(opened.movedAside.empty());
}

TEST_F(OpeningTest, AReadOnlyFolderGivesNoStoreAndLeavesTheFile) {
    {
        Store store = openStore();
        recordOk(store, sampleFace("1", "one", at(1)));
    }
    ::chmod(folder().c_str(), 0555);
    // Users that permissions do not bind can still write, so the test is skipped after restoring
    // the mode.
    if (::access(folder().c_str(), W_OK) == 0) {
        ::chmod(folder().c_str(), 0755);
        GTEST_SKIP() << "permissions do not bind this user";
    }
    // Write permission is given back right after opening, before any expectation, so the final
    // reopen and the fixture's cleanup can write there.
    const Opened opened = Store::open(folder());
    ::chmod(folder().c_str(), 0755);
    EXPECT_FALSE(opened.store.has_value());
    EXPECT_EQ(opened.status.fault, Fault::unwritableFolder);
    EXPECT_TRUE(opened.movedAside.empty());
    // The old library must still be readable once the folder is writable again.
    EXPECT_EQ(openStore().counts().faces, 1);
}

TEST_F(OpeningTest, AFileThatMayNotBeWrittenIsMovedAside) {
    writeDatabaseFile("");
    ::chmod(databaseFile().c_str(), 0444);
    // A file that cannot be written is treated like a damaged one and moved aside.
    if (::access(databaseFile().c_str(), W_OK) == 0) {
        GTEST_SKIP() << "permissions do not bind this user";
    }
    openMovingAside("");
}

}  // namespace
}  // namespace moxilo::my_faces::testing
