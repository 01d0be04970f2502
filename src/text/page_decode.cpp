#include "moxilo/text/page_encoding.h"

#include <algorithm>
#include <utility>

#include "code_page_936.h"
#include "iconv_conversion.h"
#include "iconv_handle.h"
#include "moxilo/text/text_to_utf8.h"
#include "text_conversion.h"

namespace moxilo::text {
namespace {

// Far more UTF-8 than any input byte gives (a byte of a single-byte charset can become a
// character that takes three): reserving this much up front, within the cap, means the page
// is never copied to grow, and address space that is never written costs no memory.
constexpr std::size_t kMostUtf8PerByte = 3;

// The page as it grows, never past its cap.
class CappedPage {
public:
    CappedPage(std::size_t maxBytes, std::size_t inputBytes) : maxBytes_(maxBytes) {
        page_.reserve(std::min(maxBytes / kMostUtf8PerByte, inputBytes) * kMostUtf8PerByte);
    }

    // False, leaving the page as it was, when the piece would take it past the cap.
    bool append(std::string_view utf8) {
        if (utf8.size() > maxBytes_ - page_.size()) {
            passedCap_ = true;
            return false;
        }
        page_.append(utf8);
        return true;
    }

    std::optional<std::string> take() && {
        return passedCap_ ? std::nullopt : std::optional<std::string>(std::move(page_));
    }

private:
    std::string page_;
    std::size_t maxBytes_;
    bool passedCap_ = false;
};

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

std::size_t oneByte(std::string_view) {
    return 1;
}

// UTF-16 blocks from iconv, through Text, into the page: up to the first zero unit, keeping
// a surrogate pair that two blocks split together.
class WideToPage {
public:
    explicit WideToPage(CappedPage& page) : page_(page) {}

    bool take(std::u16string_view units) {
        const std::size_t zero = units.find(u'\0');
        pending_.append(units.substr(0, zero));
        const bool ended = zero != std::u16string_view::npos;
        const bool splitPair = !ended && !pending_.empty() && isHighSurrogate(pending_.back());
        std::u16string_view whole = pending_;
        if (splitPair) {
            whole.remove_suffix(1);
        }
        const bool fits = appendText(whole);
        pending_.erase(0, whole.size());
        return fits && !ended;
    }

    bool finish() { return appendText(std::exchange(pending_, {})); }

private:
    bool appendText(std::u16string_view units) {
        return units.empty() ||
               textToUtf8InBlocks(wideToText(units, CompositeCheck::off),
                                  [this](std::string_view utf8) { return page_.append(utf8); });
    }

    CappedPage& page_;
    std::u16string pending_;
};

void decodeByIconv(std::string_view bytes, const char* iconvName, CappedPage& page) {
    IconvHandle converter{cp936::kWideCharset, iconvName};
    WideToPage wideToPage(page);
    const BlockSink<char16_t> sink = [&wideToPage](std::u16string_view units) {
        return wideToPage.take(units);
    };
    if (convertInBlocks<char16_t>(converter, bytes, sink, oneByte, cp936::kWideReplacement)) {
        wideToPage.finish();
    }
}

}  // namespace

std::optional<std::string> decodeToUtf8(std::string_view bytes, const PageEncoding& encoding,
                                        std::size_t maxBytes) {
    const std::string_view beforeNul = bytes.substr(0, bytes.find('\0'));
    CappedPage page(maxBytes, bytes.size());
    switch (encoding.decoder) {
        case PageDecoder::utf8:
            page.append(beforeNul);
            break;
        case PageDecoder::codePage936:
            textToUtf8InBlocks(beforeNul,
                               [&page](std::string_view utf8) { return page.append(utf8); });
            break;
        case PageDecoder::replacement:
            page.append(bytes.empty() ? "" : "?");
            break;
        case PageDecoder::iconv:
            decodeByIconv(bytes, encoding.iconvName, page);
            break;
    }
    return std::move(page).take();
}

}  // namespace moxilo::text
