#pragma once
// The Status a caught failure gives at the library's edge.

#include "moxilo/my_faces/outcome.h"
#include "picture_files.h"
#include "sqlite_handles.h"

namespace moxilo::my_faces {

Status statusOf(const DatabaseError& error);
Status statusOf(const FileError& error);

}  // namespace moxilo::my_faces
