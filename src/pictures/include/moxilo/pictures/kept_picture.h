#pragma once
// A picture as the edit history keeps it for taking back. The bytes it was read
// from are kept while they fit the history's budget: a face's few kilobytes
// instead of its decoded pixels, and a GIF comes back moving. Past the budget
// the decoded picture is kept at most at the picture box's size, which is all
// the box and the output made from it show of it; it counts against the
// budget too, so past it each step keeps no more than a box of pixels.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace moxilo::pictures {

struct ShownPicture;

struct KeptPicture {
    // Read again when the picture comes back; none: `still` comes back as it is.
    std::shared_ptr<const QByteArray> bytes;
    QImage still;
    std::optional<QString> name;  // as the stage named it
    // What it counts against its budget, given back when the last copy of it goes.
    std::shared_ptr<const void> charge;
};

// Kept pictures count against one limit for as long as anything holds them.
class KeptPictureBudget {
public:
    explicit KeptPictureBudget(qint64 limitBytes)
        : inUse_(std::make_shared<qint64>(0)), limit_(limitBytes) {}

    // `shown`, named `name` as on stage: its bytes when they fit what is left of the limit,
    // its decoded picture, made no larger than `boxSize`, otherwise.
    [[nodiscard]] KeptPicture keep(const ShownPicture& shown, const std::optional<QString>& name,
                                   QSize boxSize);
    [[nodiscard]] qint64 bytesInUse() const { return *inUse_; }

private:
    [[nodiscard]] std::shared_ptr<const void> charge(qint64 size);

    // Shared with the charges, which may outlive the budget.
    std::shared_ptr<qint64> inUse_;
    qint64 limit_;
};

}  // namespace moxilo::pictures
