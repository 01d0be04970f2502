#include "page_charset.h"

#include <algorithm>

#include "moxilo/net/transfer_limits.h"
#include "moxilo/regex/pattern_matcher.h"
#include "moxilo/text/page_encoding.h"

namespace moxilo::net {
namespace {

constexpr std::size_t kCharsetWindow = 1024;
constexpr std::string_view kCharsetPattern = R"(<meta.+?charset=[^\w]?([-\w]+))";
// Stands in for every byte of 0x80 or more: not a word character, not a line break,
// so the declaration, which is ASCII, matches whatever encoding surrounds it.
constexpr char kNonAsciiStandIn = '~';

}  // namespace

text::Text declaredCharset(std::string_view page) {
    std::string subject(page.substr(0, kCharsetWindow));
    std::replace_if(
        subject.begin(), subject.end(),
        [](char c) { return static_cast<unsigned char>(c) >= 0x80; }, kNonAsciiStandIn);
    regex::PatternMatcher matcher;
    if (!matcher.createAndExecute(kCharsetPattern, subject)) {
        return {};
    }
    return matcher.subMatchText(1, 1);
}

std::string pageAsUtf8(std::string body) {
    const std::size_t textLength = std::min(body.find('\0'), body.size());
    const text::Text charset = declaredCharset(std::string_view(body).substr(0, textLength));
    // A name that is no label of a web encoding reads the body as the program's own code page.
    const text::PageEncoding encoding =
        charset.empty() ? text::PageEncoding{text::PageDecoder::utf8}
                        : text::pageEncodingForLabel(charset).value_or(
                              text::PageEncoding{text::PageDecoder::codePage936});
    if (encoding.decoder == text::PageDecoder::utf8) {
        body.resize(textLength);
        return body;
    }
    // A page that would grow past the cap in the conversion reads as a conversion that
    // failed: the empty page.
    return text::decodeToUtf8(body, encoding, kMaxBodyBytes).value_or(std::string());
}

}  // namespace moxilo::net
