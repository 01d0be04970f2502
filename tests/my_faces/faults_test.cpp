// A full disk while recording: the write fails with a clear outcome and the library stays
// as it was. The disk is filled by a file size limit on this process.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "store_fixture.h"

namespace moxilo::my_faces::testing {
namespace {

// Files of this process cannot grow past `bytes` while it lives; writes past it fail
// (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

class FullDiskTest : public StoreTest {
protected:
    void SetUp() override {
        store_.emplace(openStore());
        recordOk(*store_, sampleFace("kept", "好囧", at(1)));
    }

    void expectUnchanged() {
        const Counts counts = store_->counts();
        EXPECT_EQ(counts.faces, 1);
        EXPECT_EQ(counts.pictureFiles, 3);
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(store_->pictureFolder())) {
            ++files;
        }
        EXPECT_EQ(files, 3U) << "a part or a picture of the failed write was left";
        EXPECT_EQ(store_->search({.text = "囧"}).faces.size(), 1U);
    }

    std::optional<Store> store_;
};

TEST_F(FullDiskTest, APictureThatDoesNotFitIsReportedAndNothingKept) {
    SampleFace big = sampleFace("big", "大", at(2));
    big.source.resize(4 << 20, std::byte{7});
    Recorded recorded;
    {
        const FileSizeLimit limit(1 << 20);
        recorded = store_->record(big.view());
    }
    EXPECT_EQ(recorded.status.fault, Fault::noSpace) << recorded.status.message;
    EXPECT_FALSE(recorded.status.message.empty());
    EXPECT_EQ(recorded.faceId, 0);
    expectUnchanged();
    // With room again, the same face is kept.
    EXPECT_TRUE(store_->record(big.view()).status.ok());
}

TEST_F(FullDiskTest, ARowThatDoesNotFitIsReportedAndItsPicturesRemoved) {
    // Small pictures, a caption too long for the database's log to take.
    SampleFace wordy = sampleFace("wordy", std::string(4 << 20, 'w'), at(2));
    Recorded recorded;
    {
        const FileSizeLimit limit(1 << 20);
        recorded = store_->record(wordy.view());
    }
    EXPECT_NE(recorded.status.fault, Fault::none);
    EXPECT_EQ(recorded.faceId, 0);
    expectUnchanged();
}

}  // namespace
}  // namespace moxilo::my_faces::testing
