#include "browsing/face_previewer.h"

#include <utility>

#include "moxilo/pictures/picture_decode.h"
#include "moxilo/text/codec.h"
#include "widgets/catalogue_list.h"
#include "widgets/picture_box.h"

namespace moxilo::app {

FacePreviewer::FacePreviewer(CatalogueList* catalogueList, PictureBox* pictureBox,
                             pictures::PictureStage& stage, catalogue::Site site,
                             BackgroundTasks& tasks, QObject* parent)
    : QObject(parent),
      catalogueList_(catalogueList),
      pictureBox_(pictureBox),
      stage_(stage),
      faces_(std::make_shared<catalogue::FaceFetcher>(std::move(site))),
      preview_(tasks) {
    connect(catalogueList_, &CatalogueList::itemAreaClicked, this, &FacePreviewer::preview);
}

// Every click submits and downloads afresh, also for the face already shown.
void FacePreviewer::preview() {
    const int row = catalogueList_->selectedRow();
    start(row < 0 ? std::u16string_view()
                  : catalogueList_->catalogue().rows().itemId(static_cast<std::size_t>(row)));
}

void FacePreviewer::previewItem(const QString& itemId) {
    start(itemId.toStdU16String());
}

void FacePreviewer::start(std::u16string_view itemId) {
    emit previewStarted();
    preview_.start(
        [faces = faces_, id = text::fromWide(itemId),
         boxSize = pictureBox_->size()](const std::stop_token& stop) {
            const QByteArray bytes = faces->fetch(id, stop);
            return pictures::shownPictureOf(pictures::decodePicture(bytes), bytes, boxSize);
        },
        [this, aFace = !itemId.empty()](const pictures::ShownPicture& picture) {
            // A click on empty space empties the box: no face of its own to take back.
            // A face is named by the catalogue's selection.
            stage_.show(picture, std::nullopt,
                        aFace ? pictures::Arrival::fresh : pictures::Arrival::cleared);
            pictureBox_->lower();
        });
}

void FacePreviewer::stop() {
    preview_.cancel();
}

}  // namespace moxilo::app
