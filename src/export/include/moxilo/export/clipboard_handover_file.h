#pragma once
// What the program hands to the clipboard keeper, as the bytes of the private
// file the keeper reads as its standard input. The keeper trusts nothing it
// reads: the reading is strict and bounded, and anything malformed is refused
// whole.
//
// The file is a magic line, then records, each a line "<name> <length>" and
// exactly that many bytes, then the line "end" and nothing after it. The names are image/png (the
// still picture, always there), image/gif (the animation of a picture that
// moves) and gif-file-name (the name of the file the animation was offered as,
// only with image/gif), each at most once and none empty.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace moxilo::exporting {

inline constexpr std::string_view kHandoverMagic = "moxilo-clipboard-handover 1\n";
// The most the keeper reads: a larger file is refused.
inline constexpr std::size_t kMaxHandoverBytes = std::size_t{64} << 20;
// The most records a file may hold before anything is made of them.
inline constexpr std::size_t kMaxHandoverRecords = 8;

struct HandedOverPicture {
    std::string png;          // the still picture
    std::string gif;          // empty for a picture that does not move
    std::string gifFileName;  // a plain file name; empty when there was no file

    bool operator==(const HandedOverPicture&) const = default;
};

// The file's bytes; none when `picture` has no PNG, a file name without a GIF,
// a file name that is not a plain name, or does not fit kMaxHandoverBytes.
std::optional<std::string> encodeHandover(const HandedOverPicture& picture);

// The picture a file holds; none for any file that encodeHandover would not
// have written.
std::optional<HandedOverPicture> decodeHandover(std::string_view file);

}  // namespace moxilo::exporting
