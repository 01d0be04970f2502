/*
 * Maps a caught database or file error to the library's Fault. No-space is checked first, so a
 * full disk reads as such whether SQLite or errno reports it.
 */
#include "fault_status.h"

#include <cerrno>

namespace moxilo::my_faces {
namespace {

bool meansNoSpace(int systemError) {
    return systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG;
}

}  // namespace

Status statusOf(const DatabaseError& error) {
    // Extended SQLite result codes keep the primary code in their low byte, so every extended I/O
    // code reduces to SQLITE_IOERR.
    const int primary = error.code() & 0xff;
    Fault fault = Fault::database;
    if (primary == SQLITE_FULL || meansNoSpace(error.systemError())) {
        fault = Fault::noSpace;
    } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        fault = Fault::busy;
    } else if (primary == SQLITE_IOERR) {
        fault = Fault::io;
    } else if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM) {
        fault = Fault::unwritableFolder;
    }
    return {fault, error.what()};
}

Status statusOf(const FileError& error) {
    // A file error that is about neither space nor permission stays an io fault.
    Fault fault = Fault::io;
    if (meansNoSpace(error.systemError())) {
        fault = Fault::noSpace;
    } else if (error.systemError() == EACCES || error.systemError() == EROFS ||
               error.systemError() == EPERM) {
        fault = Fault::unwritableFolder;
    }
    return {fault, error.what()};
}

}  // namespace moxilo::my_faces
