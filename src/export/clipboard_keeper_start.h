#pragma once
// Starting the clipboard keeper with a clean descriptor table. The program
// holds descriptors without close-on-exec (libcurl's sockets among them), and
// QProcess::startDetached of Qt 6.4 passes them all on: the keeper would hold
// them for its whole life.

#include <QProcessEnvironment>
#include <QString>

#include <sys/types.h>

#include <optional>

namespace moxilo::exporting {

// Starts `keeperProgram` with `pictureFile` as its standard input, its standard
// output discarded, the program's standard error and no other descriptor of
// the program. It runs in "/", so for its minutes it keeps no mount busy that
// the program's working folder is on. The keeper's process id, or nothing
// when it could not start.
std::optional<pid_t> startClipboardKeeper(const QString& keeperProgram, const QString& pictureFile,
                                          const QProcessEnvironment& environment);

}  // namespace moxilo::exporting
