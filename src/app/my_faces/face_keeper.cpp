/*
 * Each finished face that leaves is recorded in the library together with the state that made it.
 * takeLeaving stores a snapshot of the captions, the source bytes or picture, and the origin in a
 * bounded queue under the face's number. keep then takes that snapshot out, or makes one on the
 * spot, and hands the library a closure that encodes the finished picture, thumbnail and source on
 * the worker. The origin comes from originOfShown, which uses a known origin whose bytes match the
 * stage, else the stage's file name, else the catalogue list's selected row. stageChanged turns an
 * expected catalogue origin into that known origin.
 */
#include "my_faces/face_keeper.h"

#include <QCheckBox>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "editing/caption_state.h"
#include "moxilo/export/png_bytes.h"
#include "my_faces/face_library.h"
#include "my_faces/kept_captions.h"
#include "widgets/catalogue_list.h"

namespace moxilo::app {
namespace {

// Thumbnails are scaled to fit this box with the aspect ratio kept, so a 200x100 face becomes
// 96x48.
constexpr QSize kThumbnailSize(96, 96);
// With 16 snapshots waiting, the oldest is dropped before the next is added, and keep then falls
// back to leavingNow for it.
constexpr std::size_t kMostLeaving = 16;

// Cast down to whole milliseconds, as my_faces::Moment holds.
my_faces::Moment now() {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now());
}

// Goes through QString so the UTF-16 item ids and titles are stored as UTF-8.
std::string utf8Of(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text)).toStdString();
}

}  // namespace

FaceKeeper::FaceKeeper(FaceLibrary& library, Sources sources, bool keeping, QObject* parent)
    : QObject(parent), library_(library), sources_(std::move(sources)), keeping_(keeping) {
    connect(sources_.stage, &pictures::PictureStage::changed, this, &FaceKeeper::stageChanged);
}

// Each caption's state is read from its controls together with the single bold box, then converted
// into its kept form.
FaceKeeper::Leaving FaceKeeper::leavingNow(quint64 number) const {
    const pictures::ShownPicture& shown = sources_.stage->shown();
    Leaving leaving{.number = number,
                    .captions = {},
                    .source = shown.bytes,
                    .sourcePicture = shown.picture,
                    .origin = originOfShown()};
    for (std::size_t index = 0; index < leaving.captions.size(); ++index) {
        leaving.captions.at(index) =
            keptCaption(captionStateOf(sources_.captions.at(index), *sources_.bold));
    }
    return leaving;
}

void FaceKeeper::takeLeaving(quint64 leaving) {
    if (!keeping_) {
        return;
    }
    // Stays at most kMostLeaving long.
    if (leaving_.size() == kMostLeaving) {
        leaving_.pop_front();
    }
    leaving_.push_back(leavingNow(leaving));
}

void FaceKeeper::keep(const QImage& still, const QByteArray& gif, quint64 leaving) {
    if (!keeping_) {
        return;
    }
    // Finds the first snapshot with this number; a number taken twice leaves the later one
    // waiting.
    const auto taken = std::ranges::find(leaving_, leaving, &Leaving::number);
    // One forgotten among too many on their way is kept as it is now.
    const Leaving made = taken == leaving_.end() ? leavingNow(leaving) : *taken;
    if (taken != leaving_.end()) {
        leaving_.erase(taken);
    }
    // Only shared pictures and bytes are taken here; they are encoded on the worker.
    library_.record([still, gif, made, when = now()] {
        // A moving face with no still gets its thumbnail from the GIF's first frame.
        const QImage face = still.isNull() ? QImage::fromData(gif, "GIF") : still;
        // A moving face keeps its GIF bytes as they are; a still face is encoded as PNG.
        return FaceToKeep{
            .finished = gif.isEmpty() ? exporting::pngBytes(still) : gif,
            .thumbnail = exporting::pngBytes(
                face.scaled(kThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)),
            .source = made.source.isEmpty() ? exporting::pngBytes(made.sourcePicture) : made.source,
            .captions = made.captions,
            .origin = made.origin,
            .when = when,
        };
    });
}

void FaceKeeper::rememberPage(int page) {
    if (!keeping_) {
        return;
    }
    // The rows are copied at call time, so a later page shown in the list cannot change what is
    // recorded for `page`.
    library_.rememberCatalogueRows([rows = sources_.catalogueList->catalogue().rows(),
                                    site = sources_.site, page, seen = now()] {
        std::vector<my_faces::CatalogueRow> kept;
        kept.reserve(rows.size());
        for (std::size_t row = 0; row < rows.size(); ++row) {
            kept.push_back({site, utf8Of(rows.itemId(row)), utf8Of(rows.title(row)), page, seen});
        }
        return kept;
    });
}

void FaceKeeper::expectCatalogueFace(my_faces::CatalogueOrigin origin) {
    expected_ = std::move(origin);
}

void FaceKeeper::knowOrigin(const QByteArray& source, my_faces::Origin origin) {
    known_ = Known{source, std::move(origin)};
}

void FaceKeeper::stageChanged(pictures::Arrival arrival) {
    const pictures::PictureStage& stage = *sources_.stage;
    // A face from the catalogue has no name of its own.
    if (expected_ && arrival == pictures::Arrival::fresh && !stage.name()) {
        knowOrigin(stage.shown().bytes, *std::exchange(expected_, std::nullopt));
    }
}

my_faces::Origin FaceKeeper::originOfShown() const {
    const pictures::PictureStage& stage = *sources_.stage;
    // The known origin holds only while the stage shows exactly those bytes; an empty source never
    // matches.
    if (known_ && !known_->source.isEmpty() && known_->source == stage.shown().bytes) {
        return known_->origin;
    }
    if (const std::optional<QString>& name = stage.name()) {
        return my_faces::FileOrigin{name->toStdString()};
    }
    const CatalogueList& list = *sources_.catalogueList;
    const int row = list.selectedRow();
    const CatalogueRows& rows = list.catalogue().rows();
    // No selection (-1) or a row past the list's end gives an empty file origin.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
        return my_faces::FileOrigin{};
    }
    const auto at = static_cast<std::size_t>(row);
    return my_faces::CatalogueOrigin{sources_.site, utf8Of(rows.itemId(at)),
                                     utf8Of(rows.title(at))};
}

}  // namespace moxilo::app
