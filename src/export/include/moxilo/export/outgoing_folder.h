#pragma once
// Where the pictures that go out as files (dragged, or copied as an animation)
// are written: one private temporary folder that lives as long as its owner,
// holding a folder of its own for each file, since a receiver may still be
// copying an earlier one. It is made at the first file, so a run without one
// leaves nothing behind even when it is killed.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string_view>

namespace moxilo::exporting {

class OutgoingFolder {
public:
    OutgoingFolder() = default;
    ~OutgoingFolder();
    OutgoingFolder(const OutgoingFolder&) = delete;
    OutgoingFolder& operator=(const OutgoingFolder&) = delete;

    // A new folder for the next file to go out; empty when none can be made.
    // The private folder may have been removed or replaced since the last
    // file; it is never made again at its known path, where anyone could have
    // put anything.
    QString next();

private:
    // Forgets the private folder, leaving its path as it is, when it has been
    // removed or something else is in its place.
    void letGoIfAltered();

    std::optional<QTemporaryDir> folder_;
    int handedOut_ = 0;
};

// Writes `bytes` whole as `folder`/`stem`.`extension`: the file's path, or
// empty when there is no folder (never the working folder) or the file cannot
// be written.
QString writeOutgoingFile(const QString& folder, std::u16string_view stem,
                          std::string_view extension, const QByteArray& bytes);

}  // namespace moxilo::exporting
