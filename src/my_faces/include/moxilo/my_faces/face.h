#pragma once
// What the library keeps of one finished face, and of one catalogue row seen.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>

namespace moxilo::my_faces {

using Moment = std::chrono::sys_time<std::chrono::milliseconds>;

struct Place {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Place&, const Place&) = default;
};

// One caption as it was when the face left the program, enough to edit it again.
struct CaptionState {
    std::string text;  // UTF-8
    std::uint32_t argb = 0xff000000;
    int size = 0;
    bool bold = false;
    int look = 0;  // the caption look's number, as the app counts them
    Place place;
    std::string font;  // the font family, UTF-8; empty for the default one
    friend bool operator==(const CaptionState&, const CaptionState&) = default;
};

enum class CaptionSlot : std::size_t { top = 0, bottom = 1 };
using Captions = std::array<CaptionState, 2>;

struct CatalogueOrigin {
    std::string site;
    std::string itemId;
    std::string title;
    friend bool operator==(const CatalogueOrigin&, const CatalogueOrigin&) = default;
};
struct FileOrigin {
    std::string fileName;
    friend bool operator==(const FileOrigin&, const FileOrigin&) = default;
};
using Origin = std::variant<CatalogueOrigin, FileOrigin>;

// A face as it leaves the program. The spans are read during the call only.
struct NewFace {
    std::span<const std::byte> finished;  // PNG, or GIF for a moving face
    std::span<const std::byte> thumbnail;
    std::span<const std::byte> source;
    Captions captions;
    Origin origin;
    Moment when;
};

// A kept face. The pictures are files beside the database; a file may have gone
// missing behind the library's back (`exists` on the path tells).
struct Face {
    std::int64_t id = 0;
    std::filesystem::path finished;
    std::filesystem::path thumbnail;
    std::filesystem::path source;
    bool moving = false;  // the finished picture is a GIF
    Captions captions;
    Origin origin;
    Moment made;
    Moment lastUsed;
    std::int64_t useCount = 0;
    bool favourite = false;
};

// A row of a catalogue listing as it was seen.
struct CatalogueRow {
    std::string site;
    std::string itemId;
    std::string title;
    int page = 0;
    Moment seen;
    friend bool operator==(const CatalogueRow&, const CatalogueRow&) = default;
};

}  // namespace moxilo::my_faces
