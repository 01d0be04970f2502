/*
 * Puts the catalogue's three routes on a BoundedServer with the site's limits and deadlines, and
 * wraps its bind, run and stop. Listing pages take their page number from "pn" and render in the
 * chosen charset. The make page checks the posted form and answers with a page pointing at the
 * face's picture. The picture route draws a JPEG for the face named by the store folder in the
 * path.
 */
#include "demo_server.h"

#include "catalogue_data.h"
#include "face_picture.h"
#include "form_fields.h"
#include "make_form_check.h"

#include <sys/socket.h>

#include <cerrno>
#include <string>

namespace moxilo::demo_site {
namespace {

constexpr const char* kHtmlUtf8 = "text/html; charset=utf-8";

// The library's own default also sets SO_REUSEPORT, with which a second site
// would share the port silently instead of failing to bind.
void reuseAddressOnly(socket_t socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

void serveListing(const httplib::Request& request, httplib::Response& response,
                  ListingCharset charset) {
    const int pageNumber = listingPageNumber(queryValue(request.target, "pn").value_or(""));
    const ListingPage page = renderListingPage(pageNumber, charset);
    response.set_content(page.body, page.contentType);
}

void serveMake(const httplib::Request& request, httplib::Response& response) {
    const auto face = findDemoFace(queryValue(request.target, "id").value_or(""));
    if (!face) {
        response.status = 404;
        response.set_content("<p>没有这个表情</p>", kHtmlUtf8);
        return;
    }
    // The face is looked up first, so an unknown id gives 404 even when the form is also bad.
    if (const auto problem = makeFormProblem(request.body)) {
        response.status = 400;
        // Plain text: the problem quotes field names as they were posted.
        response.set_content("表单无效: " + *problem + "\n", "text/plain; charset=utf-8");
        return;
    }
    // The path is relative to /face/make.aspx, so the browser resolves it under /face/store/face/,
    // which the picture route matches.
    const std::string picture = "store/face/" + storeFolder(face->id) + "/make.jpg";
    response.set_content(
        "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"></head><body>"
        "<p>已生成</p><img src=\"" +
            picture + "\" /></body></html>\r\n",
        kHtmlUtf8);
}

void servePicture(const httplib::Request& request, httplib::Response& response) {
    // matches[1] is the folder captured by ([^/]*), which may be empty.
    const auto face = faceInStoreFolder(request.matches[1].str());
    if (!face) {
        response.status = 404;
        return;
    }
    const std::string jpeg = drawFacePicture(face->id);
    // An empty picture is taken as a failure to draw.
    if (jpeg.empty()) {
        response.status = 500;
        return;
    }
    response.set_content(jpeg, "image/jpeg");
}

}  // namespace

DemoServer::DemoServer(ListingCharset charset, const ConnectionDeadlines& deadlines)
    : server_({kMaxRequestBody, deadlines, kConnectionWorkers, kMaxWaitingConnections}) {
    server_.set_socket_options(reuseAddressOnly);
    server_.Get(R"(/face/ListWithImage\.aspx)",
                [charset](const httplib::Request& request, httplib::Response& response) {
                    serveListing(request, response, charset);
                });
    server_.Post(R"(/face/make\.aspx)", serveMake);
    server_.Get(R"(/face/store/face/([^/]*)/make\.jpg)", servePicture);
}

BindResult DemoServer::bind(int port) {
    // A failure that sets no errno is reported as EADDRNOTAVAIL; clearing errno first keeps an
    // older value from being taken for this failure.
    errno = 0;
    if (port == 0) {
        // Only a positive result is taken as the bound port.
        const int bound = server_.bind_to_any_port(kLoopbackAddress);
        if (bound > 0) {
            return {bound, {}};
        }
    } else if (server_.bind_to_port(kLoopbackAddress, port)) {
        return {port, {}};
    }
    const int failure = errno != 0 ? errno : EADDRNOTAVAIL;
    return {port, std::error_code(failure, std::generic_category())};
}

void DemoServer::run() {
    server_.listen_after_bind();
}

bool DemoServer::running() const {
    return server_.is_running();
}

void DemoServer::stop() {
    server_.stop();
}

}  // namespace moxilo::demo_site
