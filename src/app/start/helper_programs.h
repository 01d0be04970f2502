#pragma once
// The program's helpers (the clipboard keeper, the demo site) are installed in
// a libexec folder of their own and built beside the program in a build tree.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace moxilo::app {

// Where a helper is looked for, in order: `installedDir` (relative to the
// program's folder, as the install lays them out), then the program's folder.
[[nodiscard]] QStringList helperProgramCandidates(const QString& programDir,
                                                  QStringView installedDir, QStringView name);

// The first candidate that is an executable file; when none is, the first
// candidate, so that a failure to start it names the installed place.
[[nodiscard]] QString findHelperProgram(const QString& programDir, QStringView installedDir,
                                        QStringView name);

}  // namespace moxilo::app
