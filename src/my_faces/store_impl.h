#pragma once
// What a Store holds; shared by the files that implement it.

#include <filesystem>

#include "moxilo/my_faces/store.h"
#include "search_index.h"
#include "sqlite_handles.h"

namespace moxilo::my_faces {

struct Store::Impl {
    std::filesystem::path databaseFile;
    std::filesystem::path pictureFolder;
    Bounds bounds;
    DatabaseHandle db;
    SearchIndex searchIndex;
};

}  // namespace moxilo::my_faces
