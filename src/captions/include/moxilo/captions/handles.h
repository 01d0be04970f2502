#pragma once
// The eight selection handles around a caption, as one table. Everything a
// widget needs to know about a handle comes from its row.

#include <QFlags>

#include <array>
#include <cstddef>
#include <string_view>

namespace moxilo::captions {

// The sides of the caption a handle grabs, as bits of HandleSides.
enum class HandleSide : unsigned {
    Left = 1U << 0U,
    Top = 1U << 1U,
    Right = 1U << 2U,
    Bottom = 1U << 3U,
};
Q_DECLARE_FLAGS(HandleSides, HandleSide)
Q_DECLARE_OPERATORS_FOR_FLAGS(HandleSides)

// Pressing the caption itself grabs all four sides, so dragging moves it.
inline constexpr HandleSides kMoveGrip =
    HandleSide::Left | HandleSide::Top | HandleSide::Right | HandleSide::Bottom;

// The value is the offset of the handle's control id from that of 左上, and
// the handle's index in every per-handle array.
enum class HandleId : unsigned {
    TopLeft,       // 左上
    MiddleLeft,    // 左中
    BottomLeft,    // 左下
    TopMiddle,     // 中中: despite its name, the middle of the top side
    BottomMiddle,  // 中下
    TopRight,      // 右上
    MiddleRight,   // 右中
    BottomRight,   // 右下
};

inline constexpr std::size_t kHandleCount = 8;

enum class CursorKind {
    DiagonalNwSe,  // north-west to south-east
    DiagonalNeSw,  // north-east to south-west
    Horizontal,    // west to east
    Vertical,      // north to south
};

// Side handles are dropped on a caption too short (or too narrow) to leave
// room for them between the corners.
enum class ShownWhen {
    Always,
    TallEnough,  // caption height >= kMinSpanForSideHandles
    WideEnough,  // caption width >= kMinSpanForSideHandles
};

inline constexpr int kMinSpanForSideHandles = 10;

struct HandleTraits {
    HandleId id;
    std::string_view objectName;  // UTF-8, as the window template names the control
    HandleSides sides;
    CursorKind cursor;
    ShownWhen shownWhen;
};

// Indexed by HandleId.
inline constexpr std::array<HandleTraits, kHandleCount> kHandles{{
    {HandleId::TopLeft, "左上", HandleSide::Top | HandleSide::Left, CursorKind::DiagonalNwSe,
     ShownWhen::Always},
    {HandleId::MiddleLeft, "左中", HandleSide::Left, CursorKind::Horizontal, ShownWhen::TallEnough},
    {HandleId::BottomLeft, "左下", HandleSide::Bottom | HandleSide::Left, CursorKind::DiagonalNeSw,
     ShownWhen::Always},
    {HandleId::TopMiddle, "中中", HandleSide::Top, CursorKind::Vertical, ShownWhen::WideEnough},
    {HandleId::BottomMiddle, "中下", HandleSide::Bottom, CursorKind::Vertical,
     ShownWhen::WideEnough},
    {HandleId::TopRight, "右上", HandleSide::Top | HandleSide::Right, CursorKind::DiagonalNeSw,
     ShownWhen::Always},
    {HandleId::MiddleRight, "右中", HandleSide::Right, CursorKind::Horizontal,
     ShownWhen::TallEnough},
    {HandleId::BottomRight, "右下", HandleSide::Bottom | HandleSide::Right,
     CursorKind::DiagonalNwSe, ShownWhen::Always},
}};

constexpr const HandleTraits& handleTraits(HandleId id) {
    return kHandles[static_cast<std::size_t>(id)];
}

static_assert(
    [] {
        for (std::size_t offset = 0; offset < kHandleCount; ++offset) {
            if (static_cast<std::size_t>(kHandles[offset].id) != offset) {
                return false;
            }
        }
        return true;
    }(),
    "kHandles must be in control id order");

}  // namespace moxilo::captions
