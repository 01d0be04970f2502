/*
 * Starts the keeper through posix_spawn with file actions that give it the picture file as
 * standard input, /dev/null as standard output, no descriptor above standard error and "/" as its
 * working folder. SpawnActions owns the file actions; ArgumentVector turns Qt strings into the
 * arrays posix_spawn takes.
 */
#include "clipboard_keeper_start.h"

#include <QFileInfo>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace moxilo::exporting {
namespace {

// Destroys the actions only when init succeeded, so ready() must be checked before get() is used.
class SpawnActions {
public:
    SpawnActions() { ready_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        if (ready_) {
            posix_spawn_file_actions_destroy(&actions_);
        }
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    [[nodiscard]] bool ready() const { return ready_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ready_ = false;
};

// NUL-terminated strings and the null-terminated pointer array execve takes.
class ArgumentVector {
public:
    explicit ArgumentVector(const QStringList& texts) {
        for (const QString& text : texts) {
            texts_.push_back(text.toLocal8Bit().toStdString());
        }
        // Pointers are taken only after texts_ is complete: a later push_back could move the
        // strings and leave earlier pointers dangling.
        for (std::string& text : texts_) {
            pointers_.push_back(text.data());
        }
        pointers_.push_back(nullptr);
    }

    // Valid only while this object lives unchanged.
    char* const* get() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

}  // namespace

std::optional<pid_t> startClipboardKeeper(const QString& keeperProgram, const QString& pictureFile,
                                          const QProcessEnvironment& environment) {
    // Both are found before the keeper leaves the program's working folder.
    const std::string program =
        QFileInfo(keeperProgram).absoluteFilePath().toLocal8Bit().toStdString();
    const std::string picture =
        QFileInfo(pictureFile).absoluteFilePath().toLocal8Bit().toStdString();
    SpawnActions actions;
    // Short-circuits at the first failing step, and nothing is started then; closefrom from
    // STDERR_FILENO + 1 keeps descriptors 0 to 2.
    const bool prepared =
        actions.ready() &&
        posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, picture.c_str(), O_RDONLY,
                                         0) == 0 &&
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0) ==
            0 &&
        posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1) == 0 &&
        posix_spawn_file_actions_addchdir_np(actions.get(), "/") == 0;
    if (!prepared) {
        return std::nullopt;
    }
    // Only the program's name, so the keeper runs its default lifetime.
    ArgumentVector arguments({keeperProgram});
    ArgumentVector variables(environment.toStringList());
    pid_t keeper = 0;
    // With an absolute path, posix_spawn searches no PATH.
    if (posix_spawn(&keeper, program.c_str(), actions.get(), nullptr, arguments.get(),
                    variables.get()) != 0) {
        return std::nullopt;
    }
    return keeper;
}

}  // namespace moxilo::exporting
