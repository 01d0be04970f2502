/*
 * Builds the site's addresses by appending fixed paths and a page number or item id to the root.
 * Only the picture address checks the id first.
 */
#include "moxilo/catalogue/site.h"

#include <algorithm>
#include <utility>

namespace moxilo::catalogue {
namespace {

constexpr std::size_t kStoreFolderWidth = 10;

bool isStoreId(std::string_view itemId) {
    // Accepts only 1 to 10 ASCII digits. The length bound also keeps the zero count computed below
    // from going negative.
    return !itemId.empty() && itemId.size() <= kStoreFolderWidth &&
           std::ranges::all_of(itemId, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Site::Site(std::string root, net::Routing routing)
    : root_(std::move(root)), routing_(std::move(routing)) {}

std::string Site::listingAddress(int pageNumber) const {
    return root_ + "/face/ListWithImage.aspx?pn=" + std::to_string(pageNumber);
}

std::string Site::makeAddress(std::string_view itemId) const {
    return root_ + "/face/make.aspx?id=" + std::string(itemId);
}

std::string Site::pictureAddress(std::string_view itemId) const {
    if (!isStoreId(itemId)) {
        return {};
    }
    // For example, id "42" gets eight zeros, which gives the folder "0000000042".
    const std::string zeros(kStoreFolderWidth - itemId.size(), '0');
    return root_ + "/face/store/face/" + zeros + std::string(itemId) + "/make.jpg";
}

}  // namespace moxilo::catalogue
