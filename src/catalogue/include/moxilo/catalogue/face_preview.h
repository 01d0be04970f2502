#pragma once
// Previewing a face: ask the site to render it (the make form), then fetch
// the rendered picture from the store. Blocking: it runs on a worker thread.

#include <QByteArray>
#include <QImage>

#include <memory>
#include <stop_token>
#include <string_view>

#include "moxilo/catalogue/site.h"

namespace moxilo::net {
class ResourceDownloader;
}

namespace moxilo::catalogue {

// The picture of the item, or a null image (the box then shows none): no
// picture address for the id, a failed or truncated download, bytes that are
// no picture. The make form's own outcome does not matter.
QImage previewFace(const Site& site, std::string_view itemId, net::ResourceDownloader& downloader,
                   std::stop_token stop);
// The same picture's bytes as downloaded, undecoded (an animated GIF plays from
// them); empty where previewFace gives no picture for want of bytes.
QByteArray fetchFacePicture(const Site& site, std::string_view itemId,
                            net::ResourceDownloader& downloader, std::stop_token stop);

// The faces of one site, fetched one after another over a connection they share.
class FaceFetcher {
public:
    explicit FaceFetcher(Site site);
    ~FaceFetcher();
    FaceFetcher(const FaceFetcher&) = delete;
    FaceFetcher& operator=(const FaceFetcher&) = delete;

    // As fetchFacePicture.
    [[nodiscard]] QByteArray fetch(std::string_view itemId, std::stop_token stop);

private:
    Site site_;
    // Shared by the fetches, so they reuse its connection.
    std::unique_ptr<net::ResourceDownloader> downloader_;
};

}  // namespace moxilo::catalogue
