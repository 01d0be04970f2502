/*
 * Fetches an item's rendered face in two steps. First it posts the fixed make form to the item's
 * make address, then it downloads the item's picture address, both with the site's routing.
 * previewFace decodes those bytes. FaceFetcher sends every fetch through one downloader it owns.
 */
#include "moxilo/catalogue/face_preview.h"

#include <utility>

#include "moxilo/catalogue/make_form.h"
#include "moxilo/net/form_client.h"
#include "moxilo/net/resource_download.h"
#include "moxilo/pictures/picture_decode.h"

namespace moxilo::catalogue {

QByteArray fetchFacePicture(const Site& site, std::string_view itemId,
                            net::ResourceDownloader& downloader, std::stop_token stop) {
    net::FormRequest make;  // every argument but these absent
    make.url = site.makeAddress(itemId);
    make.method = net::HttpMethod::post;
    make.body = makeFormBody();
    make.routing = site.routing();
    // The result is discarded, so even a failed post goes on to the download.
    net::submitForm(make, stop);  // the rendered picture is all that counts

    const std::string address = site.pictureAddress(itemId);
    // Without a picture address nothing is downloaded, and a stop requested during the post skips
    // the download too.
    if (address.empty() || stop.stop_requested()) {
        return {};
    }
    const net::Response picture = downloader.download(address, std::move(stop), site.routing());
    if (!picture.ok()) {
        return {};  // a truncated picture is no picture
    }
    return {picture.body.data(), static_cast<qsizetype>(picture.body.size())};
}

QImage previewFace(const Site& site, std::string_view itemId, net::ResourceDownloader& downloader,
                   std::stop_token stop) {
    return pictures::decodePicture(fetchFacePicture(site, itemId, downloader, std::move(stop)));
}

FaceFetcher::FaceFetcher(Site site)
    : site_(std::move(site)), downloader_(std::make_unique<net::ResourceDownloader>()) {}

// Defined here, where ResourceDownloader is a complete type, because the header only declares it.
FaceFetcher::~FaceFetcher() = default;

QByteArray FaceFetcher::fetch(std::string_view itemId, std::stop_token stop) {
    return fetchFacePicture(site_, itemId, *downloader_, std::move(stop));
}

}  // namespace moxilo::catalogue
