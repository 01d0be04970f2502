/*
 * Lists the main window's controls in one constant table. Each ControlEntry gives a name, kind,
 * id, geometry, text, parent name, two flags and a binding function. The binding function stores
 * the made object in the matching MainWindowControls field. controlTable hands out the whole table
 * in order; controlEntry finds one row by name and aborts when none matches.
 */
#include "window/control_table.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "moxilo/captions/handles.h"
#include "window/main_window.h"

namespace moxilo::app {
namespace {

template <typename Control>
bool bindAs(Control*& field, QObject* made) {
    // qobject_cast gives null when the object is not the field's type, so a row bound to the wrong
    // kind returns false and leaves the field null.
    field = qobject_cast<Control*>(made);
    return field != nullptr;
}

// The binding of a row to the field `Field` of the window's controls.
template <auto Field>
bool into(MainWindowControls& controls, QObject* made) {
    // Field is a pointer to member, so each field gets its own instantiation and each row can hold
    // a plain function pointer.
    return bindAs(controls.*Field, made);
}

// One instantiation per HandleId, so each handle row points to its own binding function.
template <captions::HandleId Id>
bool intoHandle(MainWindowControls& controls, QObject* made) {
    // The handle's id, as a number, picks its slot in controls.handles.
    return bindAs(controls.handles.at(static_cast<std::size_t>(Id)), made);
}

using Controls = MainWindowControls;

// Sets both trailing flags true, so the control starts shown and enabled.
constexpr ControlEntry visibleControl(std::string_view name, ControlKind kind, ControlBinding bind,
                                      std::uint32_t id, ControlGeometry geometry,
                                      std::string_view text = {}, std::string_view parent = {}) {
    return {name, kind, bind, id, geometry, text, parent, true, true};
}

// The handles' names and traits (sides, pointers, thresholds) are the caption
// rules' table; their ids rise from 左上 in that table's order.
template <captions::HandleId Id>
constexpr ControlEntry handle(ControlGeometry geometry) {
    // Ids rise from 1001 by the HandleId's value: a handle whose value is 3 gets 1004.
    constexpr std::uint32_t kTopLeftId = 1001;
    // Handles start hidden but enabled, with no parent name, and show a square as their text.
    return {captions::handleTraits(Id).objectName,
            ControlKind::Handle,
            &intoHandle<Id>,
            kTopLeftId + static_cast<std::uint32_t>(Id),
            geometry,
            "■",
            {},
            false,
            true};
}

// Ids fall in template order.
constexpr std::array kTable{
    visibleControl("选择框1", ControlKind::CheckBox, &into<&Controls::boldCheckBox>, 1027,
                   {400, 313, 88, 16}, "加粗字体"),
    visibleControl("按钮5", ControlKind::PushButton, &into<&Controls::aboutButton>, 1026,
                   {448, 276, 56, 32}, "关于"),
    visibleControl("调节器2", ControlKind::UpDown, &into<&Controls::caption2SizeSpinner>, 1025,
                   {320, 301, 40, 32}),
    visibleControl("调节器1", ControlKind::UpDown, &into<&Controls::caption1SizeSpinner>, 1024,
                   {320, 267, 40, 32}),
    visibleControl("按钮4", ControlKind::PushButton, &into<&Controls::copyButton>, 1023,
                   {376, 276, 64, 32}, "复制图片"),
    ControlEntry{"时钟1",
                 ControlKind::Timer,
                 &into<&Controls::progressTimer>,
                 1022,
                 {536, 80, 16, 24},
                 {},
                 {},
                 false,
                 true},
    visibleControl("透明标签2", ControlKind::Caption, &into<&Controls::caption2>, 1021,
                   {232, 217, 200, 24}),
    visibleControl("透明标签1", ControlKind::Caption, &into<&Controls::caption1>, 1020,
                   {472, 64, 28, 128}),
    visibleControl("颜色选择器2", ControlKind::ColourPicker, &into<&Controls::caption2ColourPicker>,
                   1019, {21, 305, 80, 24}),
    visibleControl("编辑框2", ControlKind::EditBox, &into<&Controls::caption2TextBox>, 1018,
                   {112, 306, 184, 24}),
    visibleControl("编辑框1", ControlKind::EditBox, &into<&Controls::caption1TextBox>, 1017,
                   {112, 269, 184, 24}),
    ControlEntry{"按钮3",
                 ControlKind::PushButton,
                 &into<&Controls::previousPageButton>,
                 1016,
                 {240, 8, 80, 32},
                 "上一页",
                 {},
                 true,
                 false},
    ControlEntry{"按钮2",
                 ControlKind::PushButton,
                 &into<&Controls::nextPageButton>,
                 1015,
                 {432, 8, 80, 32},
                 "下一页",
                 {},
                 true,
                 false},
    visibleControl("分组框1", ControlKind::GroupBox, &into<&Controls::pictureFrame>, 1014,
                   {232, 42, 280, 220}),
    visibleControl("图片框1", ControlKind::PictureBox, &into<&Controls::pictureBox>, 1013,
                   {0, 0, 280, 220}, {}, "分组框1"),
    visibleControl("颜色选择器1", ControlKind::ColourPicker, &into<&Controls::caption1ColourPicker>,
                   1012, {22, 270, 80, 24}),
    visibleControl("超级列表框1", ControlKind::ListView, &into<&Controls::catalogueList>, 1011,
                   {2, 0, 224, 264}),
    visibleControl("按钮1", ControlKind::PushButton, &into<&Controls::loadButton>, 1010,
                   {336, 8, 80, 32}, "读取表情"),
    visibleControl("进度条1", ControlKind::ProgressBar, &into<&Controls::progressBar>, 1009,
                   {0, 337, 512, 16}),
    handle<captions::HandleId::BottomRight>({88, 112, 8, 8}),
    handle<captions::HandleId::MiddleRight>({88, 96, 8, 8}),
    handle<captions::HandleId::TopRight>({88, 80, 8, 8}),
    handle<captions::HandleId::BottomMiddle>({56, 112, 8, 8}),
    handle<captions::HandleId::TopMiddle>({56, 80, 8, 8}),
    handle<captions::HandleId::BottomLeft>({32, 112, 8, 8}),
    handle<captions::HandleId::MiddleLeft>({32, 96, 8, 8}),
    handle<captions::HandleId::TopLeft>({32, 80, 8, 8}),
};

}  // namespace

// The span views the static table, so it stays valid for the program's whole run.
std::span<const ControlEntry> controlTable() {
    return kTable;
}

const ControlEntry& controlEntry(std::string_view name) {
    // A linear search that compares names exactly; the first matching row is returned.
    const auto* found = std::ranges::find(kTable, name, &ControlEntry::name);
    if (found == kTable.end()) {
        std::abort();  // a misspelt control name is a programming error
    }
    return *found;
}

}  // namespace moxilo::app
