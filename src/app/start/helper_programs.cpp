/*
 * Builds the two paths where a named helper program may be installed, with `..` segments resolved,
 * and returns the first that is an executable file, or else the first path.
 */
#include "start/helper_programs.h"

#include <QDir>
#include <QFileInfo>

namespace moxilo::app {

QStringList helperProgramCandidates(const QString& programDir, QStringView installedDir,
                                    QStringView name) {
    const QDir program(programDir);
    // With programDir /opt/bin, installedDir ../libexec and name keeper, the candidates are
    // /opt/libexec/keeper, then /opt/bin/keeper.
    return {QDir::cleanPath(
                program.filePath(installedDir.toString() + QLatin1Char('/') + name.toString())),
            QDir::cleanPath(program.filePath(name.toString()))};
}

QString findHelperProgram(const QString& programDir, QStringView installedDir, QStringView name) {
    const QStringList candidates = helperProgramCandidates(programDir, installedDir, name);
    for (const QString& candidate : candidates) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable()) {
            return candidate;
        }
    }
    return candidates.first();
}

}  // namespace moxilo::app
