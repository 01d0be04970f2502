// The addresses a browser's drop or copy offers, read from hostile bytes: the same
// bytes as a list of addresses, as UTF-16 address and title, and as a piece of HTML,
// alone and together. Whatever they hold, what comes out keeps its promises.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "fuzz_input.h"
#include "moxilo/pictures/offered_address.h"

namespace {

using moxilo::fuzz::require;
using moxilo::pictures::OfferedText;
using moxilo::pictures::PictureSource;

void check(const std::optional<PictureSource>& source) {
    if (!source) {
        return;
    }
    if (const auto* web = std::get_if<moxilo::pictures::WebAddress>(&*source)) {
        const QUrl url(web->url, QUrl::StrictMode);
        require(url.isValid() && !url.host().isEmpty(), "a web address is whole");
        require(url.scheme() == u"http" || url.scheme() == u"https",
                "a web address is http or https");
    } else if (const auto* bytes = std::get_if<QByteArray>(&*source)) {
        require(bytes->size() <= moxilo::pictures::kMaxPictureFileBytes,
                "a data: picture stays within the limit");
    } else if (const auto* refused = std::get_if<moxilo::pictures::NoPicture>(&*source)) {
        require(!refused->why.isEmpty(), "a refusal says why");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::array<OfferedText, 3> offers{{{QStringLiteral("text/uri-list"), bytes},
                                             {QStringLiteral("text/x-moz-url"), bytes},
                                             {QStringLiteral("text/html"), bytes}}};
    for (const OfferedText& offer : offers) {
        check(moxilo::pictures::addressedPicture(std::span(&offer, 1)));
    }
    check(moxilo::pictures::addressedPicture(offers));
    return 0;
}
