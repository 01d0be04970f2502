#pragma once
// The encodings a web page may declare, and a page brought from its encoding to UTF-8.
// Only the labels of the WHATWG Encoding Standard, the encodings browsers decode, are
// known; every other name is unknown to this library.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace moxilo::text {

enum class PageDecoder {
    utf8,         // the bytes are UTF-8 already
    codePage936,  // the bytes are Text already (GBK and its labels)
    replacement,  // the standard's "replacement" encoding: any input is one U+FFFD
    iconv,        // glibc iconv, by PageEncoding::iconvName
};

struct PageEncoding {
    PageDecoder decoder;
    const char* iconvName = nullptr;  // for PageDecoder::iconv only
};

// The encoding a page's <meta> declaration names, by the standard's labels (ASCII letter case
// ignored, ASCII whitespace around the label trimmed), as HTML reads such a declaration: the
// UTF-16 labels mean UTF-8, and x-user-defined means windows-1252. Empty for any other name.
std::optional<PageEncoding> pageEncodingForLabel(std::string_view label);

// `bytes` decoded by `encoding`, brought into Text (characters that code page 936 lacks
// become "?"), as UTF-8, up to the first NUL. Works a block at a time, so memory grows only
// with the result; empty when the result would take more than `maxBytes` bytes.
std::optional<std::string> decodeToUtf8(std::string_view bytes, const PageEncoding& encoding,
                                        std::size_t maxBytes);

}  // namespace moxilo::text
