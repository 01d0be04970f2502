#pragma once
// What the open and save dialogs share.

class QFileDialog;

namespace moxilo::app {

// Qt's own dialog on every desktop (the same dialog everywhere, and one that
// tests can drive through the X server), opening at the pictures folder.
void preparePictureDialog(QFileDialog& dialog);

}  // namespace moxilo::app
