#pragma once
// A picture the user brings by its web address (dragged or copied out of a
// browser page): downloaded whole under the rules every download keeps (the size
// limit, the redirect and reach rules, the time-outs, the stop when a newer action
// overtakes it), then read as the user's own picture is. Blocking: it runs on a
// worker.

#include <QString>

#include <memory>
#include <stop_token>

#include "moxilo/net/response.h"
#include "moxilo/net/routing.h"
#include "moxilo/pictures/user_picture.h"

namespace moxilo::net {
class ResourceDownloader;
}

namespace moxilo::catalogue {

// Why a download gave no picture's bytes, in words for the user; empty when it gave
// the whole body of a successful response.
QString downloadFailure(const net::Response& response);

class WebPictures {
public:
    // `routing` serves every download (the program gives none; see routing.h).
    explicit WebPictures(net::Routing routing = {});
    ~WebPictures();
    WebPictures(const WebPictures&) = delete;
    WebPictures& operator=(const WebPictures&) = delete;

    // A web address is downloaded, then read as bytes; every other source is read
    // as pictures::readPicture reads it. Calls from several threads are safe.
    [[nodiscard]] pictures::UserPicture read(const pictures::PictureSource& source,
                                             std::stop_token stop);

private:
    net::Routing routing_;
    // Shared by the downloads, so they reuse a connection to the same site.
    std::unique_ptr<net::ResourceDownloader> downloader_;
};

}  // namespace moxilo::catalogue
