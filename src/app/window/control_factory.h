#pragma once
// Makes the control of one template row: its own type with its initial
// settings, place, visibility, state, accessible texts and object name.

class QObject;
class QWidget;

namespace moxilo::app {

struct ControlEntry;

// A child of `parent`; a timer is no widget but a child of `parent` all the same.
[[nodiscard]] QObject* makeControl(const ControlEntry& entry, QWidget* parent);

}  // namespace moxilo::app
