/*
 * Gathers the addresses an offer's text types carry and turns each into a picture source.
 * addressesIn reads every uri-list, then every x-moz-url, then every HTML offer, each with its own
 * parser. pictureAt sorts an address by its scheme: data: is decoded on the spot, file: becomes a
 * local path, and http(s) is kept fully encoded. addressedPicture takes a local file at once, else
 * the first usable source, else the first refusal.
 */
#include "moxilo/pictures/offered_address.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace moxilo::pictures {
namespace {

// A data: address's text takes 4 characters for every 3 bytes, and a little for its head.
constexpr qsizetype kMaxDataAddressChars = kMaxPictureFileBytes / 3 * 4 + 1024;
// The most of an address a message quotes.
constexpr qsizetype kQuotedAddressChars = 60;

QString quoted(const QString& address) {
    // An address longer than 60 characters is cut to its first 60, followed by an ellipsis.
    return address.size() <= kQuotedAddressChars
               ? address
               : address.left(kQuotedAddressChars) + QStringLiteral("…");
}

// The scheme, lower-cased, when the address begins with one ("https:").
QString schemeOf(const QString& address) {
    const qsizetype colon = address.indexOf(u':');
    // No colon, a colon at the start, or a first character that is not an ASCII letter means no
    // scheme; "/p.png" gives none, while "C:\p.png" gives "c", which pictureAt then refuses.
    if (colon <= 0 || !address.front().isLetter() || address.front().unicode() > 0x7F) {
        return {};
    }
    const QStringView scheme = QStringView(address).left(colon);
    const bool schemeChars = std::ranges::all_of(scheme, [](QChar c) {
        // The 0x80 test comes first, so non-ASCII letters and digits are not scheme characters.
        return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.');
    });
    return schemeChars ? scheme.toString().toLower() : QString();
}

PictureSource dataPicture(const QString& address) {
    const QString tooLarge = QStringLiteral("data: 地址里的图片太大");
    // The length is checked before anything is decoded, so an oversized address never has its
    // bytes built.
    if (address.size() > kMaxDataAddressChars) {
        return NoPicture{tooLarge};
    }
    const qsizetype comma = address.indexOf(u',');
    // Position 5 skips "data:" in any case; "data:image/png;base64,..." gives the head
    // ["image/png", "base64"]. A missing comma makes the length negative, which takes the rest of
    // the text, and is refused just below.
    const QStringList head =
        QStringView(address).mid(5, comma - 5).toString().toLower().split(u';');
    if (comma < 0 || !head.front().trimmed().startsWith(QLatin1StringView("image/"))) {
        return NoPicture{QStringLiteral("data: 地址里不是图片")};
    }
    // Percent-decoding runs for both forms. Whitespace is then stripped before base64 decoding,
    // because that decoding aborts on any character outside the alphabet.
    QByteArray bytes = QByteArray::fromPercentEncoding(address.mid(comma + 1).toUtf8());
    if (head.contains(QLatin1StringView("base64"))) {
        bytes.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
        QByteArray::FromBase64Result decoded =
            QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            return NoPicture{QStringLiteral("data: 地址里的图片已损坏")};
        }
        bytes = std::move(decoded.decoded);
    }
    // This is needed as well as the length check: an address that is not base64 may be up to
    // 89479508 characters, which is more than 64 MiB of bytes.
    if (bytes.size() > kMaxPictureFileBytes) {
        return NoPicture{tooLarge};
    }
    return bytes;
}

// The lines of a list of addresses that are addresses: no comments, no blank lines.
void addUriList(const QString& list, std::vector<QString>& addresses) {
    for (const QString& line : list.split(u'\n')) {
        // Trimming also drops the '\r' of CRLF lines; lines starting with '#' are uri-list
        // comments.
        const QString address = line.trimmed();
        if (!address.isEmpty() && !address.startsWith(u'#')) {
            addresses.push_back(address);
        }
    }
}

// UTF-16, in the byte order its mark gives or little-endian; UTF-8 from a source
// that sends that instead (no zero byte in it).
QString mozUrlText(const QByteArray& bytes) {
    // UTF-16 text of ASCII characters always has zero bytes, so their absence means UTF-8.
    if (!bytes.contains('\0')) {
        return QString::fromUtf8(bytes);
    }
    // Only an FE FF mark selects big-endian; FF FE, or no mark at all, means little-endian.
    const bool bigEndian = bytes.startsWith("\xFE\xFF");
    QString text;
    text.reserve(bytes.size() / 2);
    // Each byte pair becomes one UTF-16 unit, so surrogate pairs pass through as two QChars, and
    // an odd last byte is dropped.
    for (qsizetype at = 0; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<std::uint8_t>(bytes[at]);
        const auto second = static_cast<std::uint8_t>(bytes[at + 1]);
        text.append(QChar(bigEndian ? (first << 8 | second) : (second << 8 | first)));
    }
    // In either byte order the mark decodes to U+FEFF, so this one check removes it.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    // With no zero present, indexOf gives -1, and left(-1) returns the whole text.
    return text.left(text.indexOf(QChar(0)));  // up to a terminating zero, when there is one
}

// Address, title, address, title ...: every other line.
void addMozUrl(const QByteArray& bytes, std::vector<QString>& addresses) {
    const QStringList lines = mozUrlText(bytes).split(u'\n');
    for (qsizetype at = 0; at < lines.size(); at += 2) {
        if (const QString address = lines[at].trimmed(); !address.isEmpty()) {
            addresses.push_back(address);
        }
    }
}

// The character references an attribute's value may hold.
QString decodeEntities(QStringView text) {
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        // Only a '&' whose ';' comes within 10 characters is read as a reference; any other '&' is
        // kept as written.
        const qsizetype end = text[at] == u'&' ? text.indexOf(u';', at) : -1;
        if (end < 0 || end - at > 10) {
            decoded.append(text[at]);
            continue;
        }
        const QStringView name = text.mid(at + 1, end - at - 1);
        char32_t code = 0;
        if (name.startsWith(u'#')) {
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            bool ok = false;
            code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // A number that does not parse, is zero, or lies beyond U+10FFFF gives 0. Unknown
            // names such as "nbsp" also give 0, so the '&' is kept and the scan goes on character
            // by character.
            code = ok && code > 0 && code <= 0x10FFFF ? code : 0;
        } else if (name == u"amp") {
            code = U'&';
        } else if (name == u"quot") {
            code = U'"';
        } else if (name == u"apos") {
            code = U'\'';
        } else if (name == u"lt") {
            code = U'<';
        } else if (name == u"gt") {
            code = U'>';
        }
        if (code == 0) {
            decoded.append(text[at]);
            continue;
        }
        decoded.append(QString::fromUcs4(&code, 1));
        // Jumping to the ';' makes the loop's increment resume just after the reference; "&#x41;"
        // gives "A".
        at = end;
    }
    return decoded;
}

bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The src of each <img> in a piece of HTML, attributes read as a browser reads them
// (quoted either way or not at all); srcset and the like are not looked at.
void addImageSources(const QString& html, std::vector<QString>& addresses) {
    const QStringView page(html);
    qsizetype at = 0;
    while ((at = page.indexOf(QLatin1StringView("<img"), at, Qt::CaseInsensitive)) >= 0) {
        at += 4;
        // Only a space, '/', '>' or the end of the text may follow "<img"; the search then resumes
        // after those four characters.
        if (at < page.size() && !isSpace(page[at]) && page[at] != u'/' && page[at] != u'>') {
            continue;  // <imgx>: another element
        }
        std::optional<QString> source;
        // A '>' inside a quoted value does not end the tag, because a quoted value is consumed
        // whole.
        while (at < page.size() && page[at] != u'>') {
            if (isSpace(page[at]) || page[at] == u'/') {
                ++at;
                continue;
            }
            const qsizetype nameStart = at;
            while (at < page.size() && !isSpace(page[at]) && page[at] != u'=' && page[at] != u'>' &&
                   page[at] != u'/') {
                ++at;
            }
            const QStringView name = page.mid(nameStart, at - nameStart);
            while (at < page.size() && isSpace(page[at])) {
                ++at;
            }
            QStringView value;
            if (at < page.size() && page[at] == u'=') {
                ++at;
                while (at < page.size() && isSpace(page[at])) {
                    ++at;
                }
                if (at < page.size() && (page[at] == u'"' || page[at] == u'\'')) {
                    const QChar quote = page[at];
                    const qsizetype close = page.indexOf(quote, at + 1);
                    // An unclosed quote takes the value to the end of the text, and at moves past
                    // the end, which ends both loops.
                    const qsizetype end = close < 0 ? page.size() : close;
                    value = page.mid(at + 1, end - at - 1);
                    at = end + 1;
                } else {
                    const qsizetype valueStart = at;
                    while (at < page.size() && !isSpace(page[at]) && page[at] != u'>') {
                        ++at;
                    }
                    value = page.mid(valueStart, at - valueStart);
                }
            }
            // Only the first src counts, as with duplicate attributes in HTML. A src with no '='
            // still counts as the first: its value is empty, so it adds nothing, and a later src
            // is ignored.
            if (!source && name.compare(u"src", Qt::CaseInsensitive) == 0) {
                source = decodeEntities(value).trimmed();
            }
        }
        if (source && !source->isEmpty()) {
            addresses.push_back(*source);
        }
    }
}

std::vector<QString> addressesIn(std::span<const OfferedText> offers) {
    std::vector<QString> addresses;
    // The type order is the outer loop, so every uri-list address comes before any x-moz-url one;
    // offers of the same type keep their given order.
    for (const char* type : kAddressTypes) {
        const QLatin1StringView wanted(type);
        for (const OfferedText& offer : offers) {
            if (offer.type != wanted) {
                continue;
            }
            if (wanted == QLatin1StringView("text/uri-list")) {
                addUriList(QString::fromUtf8(offer.bytes), addresses);
            } else if (wanted == QLatin1StringView("text/x-moz-url")) {
                addMozUrl(offer.bytes, addresses);
            } else {
                addImageSources(QString::fromUtf8(offer.bytes), addresses);
            }
        }
    }
    return addresses;
}

}  // namespace

PictureSource pictureAt(const QString& address) {
    const QString scheme = schemeOf(address);
    if (scheme.isEmpty()) {
        // A relative address or a bare path has no scheme and ends here.
        return NoPicture{QStringLiteral("图片地址不完整（%1）").arg(quoted(address))};
    }
    if (scheme == u"data") {
        return dataPicture(address);
    }
    if (scheme != u"http" && scheme != u"https" && scheme != u"file") {
        return NoPicture{QStringLiteral("不能打开 %1: 地址的图片").arg(quoted(scheme))};
    }
    QUrl url(address);
    if (scheme == u"file") {
        const QString host = url.host();
        // A file: address naming any host other than localhost, or one QUrl cannot parse, is
        // refused.
        if (!url.isValid() || !(host.isEmpty() || host == u"localhost")) {
            return NoPicture{QStringLiteral("只能打开本机上的图片文件")};
        }
        // With a host set, toLocalFile would return an SMB-style path beginning "//localhost".
        url.setHost(QString());  // file://localhost/a is /a
        return PictureFile{url.toLocalFile()};
    }
    // A parsable http(s) address with no host, such as "http:/p.png", is refused.
    if (!url.isValid() || url.host().isEmpty()) {
        return NoPicture{QStringLiteral("图片地址无效（%1）").arg(quoted(address))};
    }
    // Full encoding gives the percent-encoded form that WebAddress promises.
    return WebAddress{url.toString(QUrl::FullyEncoded)};
}

std::optional<PictureSource> addressedPicture(std::span<const OfferedText> offers) {
    std::optional<PictureSource> firstUsable;
    std::optional<PictureSource> firstRefused;
    for (const QString& address : addressesIn(offers)) {
        PictureSource picture = pictureAt(address);
        // A local file ends the search at once, even if web addresses or refusals came before it.
        if (std::holds_alternative<PictureFile>(picture)) {
            return picture;
        }
        std::optional<PictureSource>& first =
            std::holds_alternative<NoPicture>(picture) ? firstRefused : firstUsable;
        if (!first) {
            first = std::move(picture);
        }
    }
    // Both slots stay empty only when no address was found, and then nothing is returned.
    return firstUsable ? std::move(firstUsable) : std::move(firstRefused);
}

}  // namespace moxilo::pictures
