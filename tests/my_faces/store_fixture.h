/*
 * Gives each test a library folder that QTemporaryDir creates and removes along with the fixture,
 * plus helpers that build faces to record. sampleFace derives all three pictures from a name, so
 * equal names give equal pictures, which the store keeps once. openStore and recordOk report
 * failures as test failures and return the store or the face id for the test to use.
 */
#pragma once
// A library in a temporary folder, and faces to put in it.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "moxilo/my_faces/store.h"

namespace moxilo::my_faces::testing {

inline std::vector<std::byte> bytesOf(std::string_view text) {
    // The bytes are copied out of the string, so the vector stays valid after text is gone.
    const auto* first = reinterpret_cast<const std::byte*>(text.data());
    return {first, first + text.size()};
}

// A Moment of the given number of seconds since the clock's epoch; at(0) is the epoch itself.
inline Moment at(std::int64_t seconds) {
    return Moment(std::chrono::seconds(seconds));
}

// A face's bytes and states; `view` lends them to Store::record.
struct SampleFace {
    std::vector<std::byte> finished;
    std::vector<std::byte> thumbnail;
    std::vector<std::byte> source;
    Captions captions;
    Origin origin = FileOrigin{"picture.png"};
    Moment when = at(1);

    NewFace view() const { return {finished, thumbnail, source, captions, origin, when}; }
};

// A still face whose pictures are told apart by `name`; the top caption says `caption`.
inline SampleFace sampleFace(const std::string& name, const std::string& caption, Moment when,
                             Origin origin = FileOrigin{"picture.png"}) {
    SampleFace face;
    face.finished = bytesOf("\x89PNG\r\n\x1a\nfinished " + name);
    face.thumbnail = bytesOf("\x89PNG\r\n\x1a\nthumbnail " + name);
    face.source = bytesOf("\xff\xd8\xff source " + name);
    // Only the top caption carries text; the second caption is always empty, which is why searches
    // match on the top caption alone.
    face.captions[0] = {caption, 0xffff0000, 24, true, 2, {10, 20, 200, 40}, "文泉驿正黑"};
    face.captions[1] = {"", 0xff000000, 18, false, 0, {10, 180, 200, 40}, ""};
    face.origin = std::move(origin);
    face.when = when;
    return face;
}

class StoreTest : public ::testing::Test {
protected:
    std::filesystem::path folder() const { return temporary_.path().toStdString(); }

    // A failed open or a library moved aside is reported without stopping the test. value() then
    // throws std::bad_optional_access if no store was opened.
    Store openStore(Bounds bounds = {}) {
        Opened opened = Store::open(folder(), bounds);
        EXPECT_TRUE(opened.status.ok()) << opened.status.message;
        EXPECT_TRUE(opened.movedAside.empty()) << opened.movedAsideBecause;
        return std::move(opened.store.value());
    }

    // The face id is returned even when recording failed, after the failure has been reported.
    std::int64_t recordOk(Store& store, const SampleFace& face) {
        const Recorded recorded = store.record(face.view());
        EXPECT_TRUE(recorded.status.ok()) << recorded.status.message;
        return recorded.faceId;
    }

private:
    QTemporaryDir temporary_;
};

}  // namespace moxilo::my_faces::testing
