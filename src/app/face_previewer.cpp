#include "face_previewer.h"

#include <QImage>

#include <utility>

#include "main_window.h"
#include "moxilo/app/background_tasks.h"
#include "moxilo/catalogue/face_preview.h"
#include "moxilo/net/resource_download.h"
#include "moxilo/text/codec.h"
#include "widgets/catalogue_list.h"
#include "widgets/picture_box.h"

namespace moxilo::app {

FacePreviewer::FacePreviewer(MainWindow& window, catalogue::Site site, BackgroundTasks& tasks)
    : QObject(&window),
      window_(window),
      site_(std::move(site)),
      downloader_(std::make_shared<net::ResourceDownloader>()),
      preview_(tasks) {
    connect(window.controls().catalogueList, &CatalogueList::itemAreaClicked, this,
            &FacePreviewer::preview);
}

// Every click submits and downloads afresh, also for the face already shown.
void FacePreviewer::preview() {
    const CatalogueList* list = window_.controls().catalogueList;
    const int row = list->selectedRow();
    const std::u16string_view itemId =
        row < 0 ? std::u16string_view()
                : list->catalogue().rows().itemId(static_cast<std::size_t>(row));
    emit previewStarted();
    preview_.start(
        [site = site_, id = text::fromWide(itemId),
         downloader = downloader_](const std::stop_token& stop) {
            return catalogue::previewFace(site, id, *downloader, stop);
        },
        [this](QImage picture) { show(std::move(picture)); });
}

void FacePreviewer::stop() {
    preview_.cancel();
}

void FacePreviewer::show(QImage picture) {
    PictureBox* box = window_.controls().pictureBox;
    box->setPicture(std::move(picture));
    box->lower();
}

}  // namespace moxilo::app
