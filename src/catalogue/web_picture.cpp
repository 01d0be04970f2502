/*
 * Turns a picture's web address into a picture. It downloads the address through one downloader
 * shared by every call, and any failed or unsuccessful download becomes a reason for the user via
 * downloadFailure. A successful body is read as picture bytes, and every other kind of source goes
 * straight to pictures::readPicture.
 */
#include "moxilo/catalogue/web_picture.h"

#include <string>
#include <utility>
#include <variant>

#include "moxilo/net/resource_download.h"
#include "moxilo/text/codec.h"

namespace moxilo::catalogue {
namespace {

QString fromText(const text::Text& text) {
    return QString::fromStdU16String(text::toWide(text));
}

}  // namespace

QString downloadFailure(const net::Response& response) {
    // The status code matters only when there was no transport error, or when no response came
    // after a redirect.
    switch (response.error) {
        case net::FetchError::none:
            // Only 2xx counts as success. A 404 with reason "Not Found" gives "网站回答 404 Not
            // Found", and trimmed drops the trailing space when the reason phrase is empty.
            if (response.statusCode >= 200 && response.statusCode < 300) {
                return {};
            }
            return QStringLiteral("网站回答 %1 %2")
                .arg(response.statusCode)
                .arg(fromText(response.reasonPhrase))
                .trimmed();
        case net::FetchError::badUrl:
            return QStringLiteral("图片地址无效");
        case net::FetchError::sendFailed:
            return QStringLiteral("连不上图片所在的网站");
        case net::FetchError::noResponse:
            // A redirect is the last response there was when the place it leads to
            // was refused or did not answer.
            if (response.statusCode >= 300 && response.statusCode < 400 && response.location) {
                return QStringLiteral("图片转向的地址不能打开（%1）")
                    .arg(fromText(*response.location));
            }
            return QStringLiteral("网站没有回答");
        case net::FetchError::readFailed:
            // bodyTooLarge separates the size limit from a read that simply stopped early.
            return response.bodyTooLarge ? QStringLiteral("图片太大")
                                         : QStringLiteral("图片没有下载完");
        default:
            // Any other error shows the response's own error message.
            return QStringLiteral("下载失败（%1）").arg(fromText(response.errorMessage()));
    }
}

WebPictures::WebPictures(net::Routing routing)
    : routing_(std::move(routing)), downloader_(std::make_unique<net::ResourceDownloader>()) {}

WebPictures::~WebPictures() = default;

pictures::UserPicture WebPictures::read(const pictures::PictureSource& source,
                                        std::stop_token stop) {
    const auto* web = std::get_if<pictures::WebAddress>(&source);
    // Sources that are not web addresses never touch the network.
    if (web == nullptr) {
        return pictures::readPicture(source);
    }
    const net::Response response =
        downloader_->download(web->url.toStdString(), std::move(stop), routing_);
    if (QString failure = downloadFailure(response); !failure.isEmpty()) {
        // A failed download gives neither picture nor bytes, only the reason.
        return {.picture = {}, .failure = std::move(failure), .bytes = {}};
    }
    // The body is copied into a QByteArray and read under the same checks as the user's own bytes.
    return pictures::readPicture(
        QByteArray(response.body.data(), static_cast<qsizetype>(response.body.size())));
}

}  // namespace moxilo::catalogue
