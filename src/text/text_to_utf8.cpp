#include "moxilo/text/text_to_utf8.h"

#include "iconv_conversion.h"
#include "iconv_handle.h"
#include "moxilo/text/codec.h"

namespace moxilo::text {
namespace {

std::size_t badCharacterLength(std::string_view rest) {
    return conversionLength(rest, 0);
}

IconvHandle& textToUtf8Converter() {
    // Opening a descriptor costs more than converting a page of titles: one per thread.
    thread_local IconvHandle converter{"UTF-8", "CP936"};
    return converter;
}

}  // namespace

std::string textToUtf8(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    appendConverted(textToUtf8Converter(), text, utf8, badCharacterLength, '?');
    return utf8;
}

bool textToUtf8InBlocks(std::string_view text, const std::function<bool(std::string_view)>& sink) {
    return convertInBlocks<char>(textToUtf8Converter(), text, sink, badCharacterLength, '?');
}

}  // namespace moxilo::text
