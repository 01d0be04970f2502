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
      tasks_(tasks),
      downloader_(std::make_shared<net::ResourceDownloader>()),
      mailbox_(std::make_shared<InterfaceMailbox>(this)) {
    connect(window.controls().catalogueList, &CatalogueList::itemAreaClicked, this,
            &FacePreviewer::preview);
}

FacePreviewer::~FacePreviewer() {
    mailbox_->close();
}

// Every click submits and downloads afresh, also for the face already shown.
void FacePreviewer::preview() {
    const CatalogueList* list = window_.controls().catalogueList;
    const int row = list->selectedRow();
    const std::u16string_view itemId =
        row < 0 ? std::u16string_view()
                : list->catalogue().rows().itemId(static_cast<std::size_t>(row));
    const std::uint64_t click = ++latestClick_;
    latestPreview_.request_stop();
    latestPreview_ = std::stop_source();
    emit previewStarted();
    // `this` is used only in work the mailbox delivers, which never outlives it.
    tasks_.start([this, site = site_, id = text::fromWide(itemId), click, stop = latestPreview_,
                  downloader = downloader_, mailbox = mailbox_](const std::stop_token& shutDown) {
        // Stopped by the next click or by shut-down, whichever comes first.
        const std::stop_callback onShutDown(shutDown, [stop]() mutable { stop.request_stop(); });
        QImage picture = catalogue::previewFace(site, id, *downloader, stop.get_token());
        mailbox->post([this, click, picture = std::move(picture)]() mutable {
            show(click, std::move(picture));
        });
    });
}

void FacePreviewer::stop() {
    ++latestClick_;
    latestPreview_.request_stop();
}

void FacePreviewer::show(std::uint64_t click, QImage picture) {
    if (click != latestClick_) {
        return;  // a later click owns the picture box now
    }
    PictureBox* box = window_.controls().pictureBox;
    box->setPicture(std::move(picture));
    box->lower();
}

}  // namespace moxilo::app
