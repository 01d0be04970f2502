#include "moxilo/export/private_folder.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace moxilo::exporting {

bool isOwnPrivateFolder(const QString& path) {
    struct stat status {};
    // lstat: a link in the folder's place is itself looked at, not followed.
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace moxilo::exporting
