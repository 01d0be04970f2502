/*
 * Previews the catalogue list's selected face: a click fetches and decodes the face off the
 * interface thread, and the result goes to the picture box through the player. The constructor
 * ties the list's item-area click to preview; stop cancels whatever preview is pending, so a late
 * result is not shown.
 */
#include "face_previewer.h"

#include <utility>

#include "moxilo/catalogue/face_preview.h"
#include "moxilo/catalogue/picture_decode.h"
#include "moxilo/net/resource_download.h"
#include "moxilo/text/codec.h"
#include "picture_player.h"
#include "widgets/catalogue_list.h"
#include "widgets/picture_box.h"

namespace moxilo::app {

FacePreviewer::FacePreviewer(CatalogueList* catalogueList, PictureBox* pictureBox,
                             PicturePlayer* player, catalogue::Site site, BackgroundTasks& tasks,
                             QObject* parent)
    : QObject(parent),
      catalogueList_(catalogueList),
      pictureBox_(pictureBox),
      player_(player),
      site_(std::move(site)),
      downloader_(std::make_shared<net::ResourceDownloader>()),
      preview_(tasks) {
    connect(catalogueList_, &CatalogueList::itemAreaClicked, this, &FacePreviewer::preview);
}

// Every click submits and downloads afresh, also for the face already shown.
void FacePreviewer::preview() {
    const int row = catalogueList_->selectedRow();
    // A negative row means no row is selected; the fetch then gets an empty item id.
    const std::u16string_view itemId =
        row < 0 ? std::u16string_view()
                : catalogueList_->catalogue().rows().itemId(static_cast<std::size_t>(row));
    emit previewStarted();
    // The work closure captures copies (the site, the converted id, the shared downloader, the box
    // size) rather than this or the list.
    preview_.start(
        [site = site_, id = text::fromWide(itemId), downloader = downloader_,
         boxSize = pictureBox_->size()](const std::stop_token& stop) {
            const QByteArray bytes = catalogue::fetchFacePicture(site, id, *downloader, stop);
            return shownPictureOf(catalogue::decodePicture(bytes), bytes, boxSize);
        },
        [this, aFace = row >= 0](const ShownPicture& picture) {
            player_->show(picture);
            if (const std::optional<Failure> still = gifPlayFailure(picture.stillBecause)) {
                emit failed(*still);
            }
            pictureBox_->lower();
            // A click on empty space empties the box: no face of its own to take back.
            if (aFace) {
                emit faceShown(picture);
            }
        });
}

void FacePreviewer::stop() {
    preview_.cancel();
}

}  // namespace moxilo::app
