#pragma once
// What became of a call into the library: done, or why not. No call throws.

#include <string>

namespace moxilo::my_faces {

enum class Fault {
    none,
    unwritableFolder,  // the folder cannot be made or written: nothing can be kept
    noSpace,           // the disk (or the file size limit) is full
    busy,              // another program held the database longer than the wait
    io,                // another failed read or write of a file
    unknownFace,       // no face has that id (any more)
    database,          // any other refusal of the database
};

struct Status {
    Fault fault = Fault::none;
    std::string message;  // for the status line; empty when done

    bool ok() const { return fault == Fault::none; }
};

}  // namespace moxilo::my_faces
