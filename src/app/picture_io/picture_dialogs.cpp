/*
 * Sets up an open or save dialog as Qt's own widget dialog, starting in the user's pictures
 * folder, or in the home folder when that folder does not exist.
 */
#include "picture_io/picture_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace moxilo::app {

void preparePictureDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    dialog.setDirectory(QDir(pictures).exists() ? pictures : QDir::homePath());
}

}  // namespace moxilo::app
