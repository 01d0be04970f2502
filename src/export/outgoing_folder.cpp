#include "moxilo/export/outgoing_folder.h"

#include <QDir>

#include <string>

#include "moxilo/export/picture_file.h"
#include "moxilo/export/private_folder.h"

namespace moxilo::exporting {

OutgoingFolder::~OutgoingFolder() {
    letGoIfAltered();
}

void OutgoingFolder::letGoIfAltered() {
    // Whatever is at the path now is not ours to remove (through a link, it
    // would be someone else's files).
    if (folder_ && folder_->isValid() && !isOwnPrivateFolder(folder_->path())) {
        folder_->setAutoRemove(false);
        folder_.reset();
    }
}

QString OutgoingFolder::next() {
    letGoIfAltered();
    if (!folder_ || !folder_->isValid()) {
        folder_.emplace();
        if (!folder_->isValid()) {
            return {};
        }
    }
    const QString name = QString::number(++handedOut_);
    const QDir folder(folder_->path());
    return folder.mkdir(name) ? folder.filePath(name) : QString();
}

QString writeOutgoingFile(const QString& folder, std::u16string_view stem,
                          std::string_view extension, const QByteArray& bytes) {
    if (folder.isEmpty()) {
        return {};  // QDir would take an empty path for the working folder
    }
    const QString path = QDir(folder).filePath(
        QString::fromStdU16String(std::u16string(stem)) + QLatin1Char('.') +
        QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size())));
    return saveBytes(path, bytes).isEmpty() ? path : QString();
}

}  // namespace moxilo::exporting
