/*
 * Names and writes the library's picture files. A name is the SHA-256 hex of the bytes plus an
 * extension chosen from their leading signature. A file is written to a per-process temporary
 * beside its place, flushed, then renamed over it, so no reader sees a partial picture. Failures
 * throw FileError carrying errno; isKept checks a file only by its size, and removePicture ignores
 * errors.
 */
#include "picture_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QCryptographicHash>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

namespace moxilo::my_faces {
namespace {

// False when the span is shorter than at plus the prefix, so a short or empty picture matches no
// signature.
bool startsWith(std::span<const std::byte> bytes, std::string_view prefix, std::size_t at = 0) {
    return bytes.size() >= at + prefix.size() &&
           std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

// Unknown content gets no extension, and the name is then the bare hash.
std::string_view extensionOf(std::span<const std::byte> bytes) {
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) {
        return ".png";
    }
    if (startsWith(bytes, "GIF8")) {
        return ".gif";
    }
    if (startsWith(bytes, "\xff\xd8\xff")) {
        return ".jpg";
    }
    // WEBP sits at offset 8, after the four-byte RIFF chunk size.
    if (startsWith(bytes, "RIFF") && startsWith(bytes, "WEBP", 8)) {
        return ".webp";
    }
    if (startsWith(bytes, "BM")) {
        return ".bmp";
    }
    return "";
}

// errno is read before the message is built, so the string work cannot change it.
[[noreturn]] void throwFileError(const std::string& what, const std::filesystem::path& file) {
    const int error = errno;
    throw FileError(error, what + " " + file.string() + ": " + std::strerror(error));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now, to hear of a failure that close reports.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

// Removes the temporary file unless it has been renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path file) : file_(std::move(file)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!file_.empty()) {
            ::unlink(file_.c_str());
        }
    }
    const std::filesystem::path& path() const { return file_; }
    // Called once the rename has succeeded, so the destructor does not unlink the file now in
    // place.
    void placed() { file_.clear(); }

private:
    std::filesystem::path file_;
};

// Loops because write may take fewer bytes than asked; an interrupted write (EINTR) is retried,
// and any other error throws.
void writeAll(int fd, std::span<const std::byte> bytes, const std::filesystem::path& file) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwFileError("cannot write", file);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

}  // namespace

std::string pictureFileName(std::span<const std::byte> bytes) {
    const QByteArray hash =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Sha256);
    return hash.toHex().toStdString() + std::string(extensionOf(bytes));
}

void writeWhole(const std::filesystem::path& file, std::span<const std::byte> bytes) {
    // The temporary name is the process's own, so two programs writing the same picture
    // at once do not write into one file.
    TemporaryFile temporary(file.string() + ".part-" + std::to_string(::getpid()));
    FileDescriptor fd(
        ::open(temporary.path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        throwFileError("cannot make", temporary.path());
    }
    writeAll(fd.get(), bytes, temporary.path());
    // The bytes are flushed before the rename so the name never points at unwritten data; close is
    // checked because it can report a delayed write error.
    if (::fsync(fd.get()) != 0 || fd.close() != 0) {
        throwFileError("cannot write", temporary.path());
    }
    if (::rename(temporary.path().c_str(), file.c_str()) != 0) {
        throwFileError("cannot place", file);
    }
    temporary.placed();
    // The rename itself reaches the disk once the folder is flushed.
    const FileDescriptor folder(
        ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened or flushed is not reported, because the picture is already in
    // place.
    if (folder.get() >= 0) {
        ::fsync(folder.get());
    }
}

// A wrong size or any error reading it, such as a missing file, counts as not kept.
bool isKept(const std::filesystem::path& file, std::size_t size) {
    std::error_code error;
    return std::filesystem::file_size(file, error) == size && !error;
}

// A missing file or a failed removal is ignored.
void removePicture(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace moxilo::my_faces
