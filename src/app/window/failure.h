#pragma once
// What went wrong, as every part of the window reports it: which of the user's
// operations failed and why, in words for the user. Only the status line
// (status_line.h) turns it into text, with the operation's prefix.

#include <QString>

#include <cstdint>
#include <optional>

namespace moxilo::animation {
struct GifOutcome;
}

namespace moxilo::app {

enum class Operation : std::uint8_t {
    loadPage,
    open,
    paste,
    drop,
    undo,  // a picture taken back or repeated, read again
    copy,
    save,
    dragGif,
    showLargeGif,  // a GIF past a limit shows still
    playGif,       // a damaged GIF shows still, or stops playing
    // The library of the user's faces.
    openFaces,        // it cannot be opened: nothing is kept
    facesMovedAside,  // it could not be read, and was moved aside for a fresh one
    recordFace,       // a face that left the program, or its use, was not kept
    rememberRows,     // the catalogue rows seen were not kept
    searchFaces,
    favourite,
    unfavourite,
    removeFace,
    clearFaces,
};

struct Failure {
    Operation operation = Operation::loadPage;
    QString reason;

    friend bool operator==(const Failure&, const Failure&) = default;
};

// Why a GIF walk or write went wrong, in words for the user.
QString gifReason(const animation::GifOutcome& outcome);
// Why a GIF that would move shows still or stops: past a limit, or damaged;
// none when `outcome` is fine.
std::optional<Failure> gifPlayFailure(const animation::GifOutcome& outcome);

}  // namespace moxilo::app
