#include "moxilo/export/clipboard_handover_file.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>
#include <vector>

namespace moxilo::exporting {
namespace {

constexpr std::string_view kPngRecord = "image/png";
constexpr std::string_view kGifRecord = "image/gif";
constexpr std::string_view kGifFileNameRecord = "gif-file-name";
// Without it, a file cut off after a record would read as a smaller picture.
constexpr std::string_view kEndLine = "end\n";
// A name, a blank, up to eight digits (64 MiB has eight) and the line's end.
constexpr std::size_t kMaxLengthDigits = 8;
constexpr std::size_t kMaxRecordLine = kGifFileNameRecord.size() + 1 + kMaxLengthDigits + 1;
// A longer name is refused by the file systems the keeper writes to.
constexpr std::size_t kMaxFileNameBytes = 255;

struct Record {
    std::string_view name;
    std::string_view bytes;
};

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxFileNameBytes && name != "." && name != ".." &&
           std::ranges::none_of(name, [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return c == '/' || byte < 0x20 || byte == 0x7f;
           });
}

bool isWhole(const HandedOverPicture& picture) {
    return !picture.png.empty() && (picture.gifFileName.empty() ||
                                    (!picture.gif.empty() && isPlainFileName(picture.gifFileName)));
}

// One record off the front of `rest`; none when its line or length is malformed.
std::optional<Record> takeRecord(std::string_view& rest) {
    const std::size_t lineEnd = rest.substr(0, kMaxRecordLine).find('\n');
    if (lineEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view line = rest.substr(0, lineEnd);
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view digits = line.substr(blank + 1);
    // Digits only, no sign and no leading zero: one spelling for each length,
    // and no empty record, which is never written.
    if (digits.empty() || digits.size() > kMaxLengthDigits || digits.front() == '0') {
        return std::nullopt;
    }
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    rest.remove_prefix(lineEnd + 1);
    if (length > rest.size()) {
        return std::nullopt;
    }
    Record record{line.substr(0, blank), rest.substr(0, length)};
    rest.remove_prefix(length);
    return record;
}

std::optional<std::vector<Record>> takeRecords(std::string_view rest) {
    std::vector<Record> records;
    while (rest != kEndLine) {
        if (rest.empty() || records.size() == kMaxHandoverRecords) {
            return std::nullopt;
        }
        const std::optional<Record> record = takeRecord(rest);
        if (!record) {
            return std::nullopt;
        }
        records.push_back(*record);
    }
    return records;
}

// Where a record's bytes go; none for an unknown name.
std::string* fieldNamed(HandedOverPicture& picture, std::string_view name) {
    if (name == kPngRecord) {
        return &picture.png;
    }
    if (name == kGifRecord) {
        return &picture.gif;
    }
    if (name == kGifFileNameRecord) {
        return &picture.gifFileName;
    }
    return nullptr;
}

void appendRecord(std::string& file, std::string_view name, std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    file.append(name).append(" ").append(std::to_string(bytes.size())).append("\n").append(bytes);
}

}  // namespace

std::optional<std::string> encodeHandover(const HandedOverPicture& picture) {
    if (!isWhole(picture)) {
        return std::nullopt;
    }
    const std::size_t payload =
        picture.png.size() + picture.gif.size() + picture.gifFileName.size();
    if (payload > kMaxHandoverBytes) {
        return std::nullopt;
    }
    std::string file(kHandoverMagic);
    file.reserve(kHandoverMagic.size() + payload + 3 * kMaxRecordLine + kEndLine.size());
    appendRecord(file, kPngRecord, picture.png);
    appendRecord(file, kGifRecord, picture.gif);
    appendRecord(file, kGifFileNameRecord, picture.gifFileName);
    file.append(kEndLine);
    if (file.size() > kMaxHandoverBytes) {
        return std::nullopt;
    }
    return file;
}

std::optional<HandedOverPicture> decodeHandover(std::string_view file) {
    if (file.size() > kMaxHandoverBytes || !file.starts_with(kHandoverMagic)) {
        return std::nullopt;
    }
    const std::optional<std::vector<Record>> records =
        takeRecords(file.substr(kHandoverMagic.size()));
    if (!records) {
        return std::nullopt;
    }
    HandedOverPicture picture;
    for (const Record& record : *records) {
        std::string* field = fieldNamed(picture, record.name);
        // Each at most once.
        if (field == nullptr || !field->empty()) {
            return std::nullopt;
        }
        field->assign(record.bytes);
    }
    if (!isWhole(picture)) {
        return std::nullopt;
    }
    return picture;
}

}  // namespace moxilo::exporting
