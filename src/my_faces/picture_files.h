#pragma once
// The picture files beside the database: named by their content's SHA-256, written whole
// (a temporary file, flushed to the disk, renamed into place) so a name never shows a part.

#include <cstddef>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

namespace moxilo::my_faces {

class FileError : public std::runtime_error {
public:
    FileError(int systemError, const std::string& message)
        : std::runtime_error(message), systemError_(systemError) {}
    int systemError() const { return systemError_; }

private:
    int systemError_;
};

// The hash in hex and an extension for the kinds of picture it knows (.png, .gif, .jpg,
// .webp, .bmp), so the same bytes always get the same name.
std::string pictureFileName(std::span<const std::byte> bytes);

// Throws FileError; leaves no temporary file behind.
void writeWhole(const std::filesystem::path& file, std::span<const std::byte> bytes);

// Whether the file is there with that size.
bool isKept(const std::filesystem::path& file, std::size_t size);

// Best effort: a file already gone is as good as removed.
void removePicture(const std::filesystem::path& file);

}  // namespace moxilo::my_faces
