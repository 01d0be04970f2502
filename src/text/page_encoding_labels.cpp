/*
 * Maps the charset label that a page declares to the way its bytes get decoded. A table sorted by
 * label pairs each label with one of a few PageEncoding constants: the bytes kept as UTF-8, the
 * bytes kept as Text, the replacement decoder, or a glibc iconv name. pageEncodingForLabel trims
 * ASCII whitespace, lower-cases ASCII letters and binary-searches the table for an exact match. An
 * unknown label gives an empty optional. A known one gives a PageEncoding that decodeToUtf8 uses
 * to pick its decoding path.
 */
#include "moxilo/text/page_encoding.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "moxilo/text/text_utils.h"

namespace moxilo::text {
namespace {

// The glibc iconv names of the standard's encodings. Each decodes as the standard does
// within the characters that code page 936 can hold; the differences (a few unassigned
// bytes of the Windows code pages, say) all end up as "?".
constexpr PageEncoding kUtf8{PageDecoder::utf8};
// Every GBK and GB2312 label maps here, since those bytes are already Text and skip iconv; gb18030
// has its own iconv entry below.
constexpr PageEncoding kCodePage936{PageDecoder::codePage936};
// The ISO-2022-KR, ISO-2022-CN, HZ-GB-2312 and "replacement" labels land here; decodeToUtf8 then
// gives one "?" for any non-empty input and nothing for empty input.
constexpr PageEncoding kReplacement{PageDecoder::replacement};
// Every Big5 label, plain or HKSCS, uses the HKSCS converter.
constexpr PageEncoding kBig5Hkscs{PageDecoder::iconv, "BIG5-HKSCS"};
constexpr PageEncoding kCp1250{PageDecoder::iconv, "CP1250"};
constexpr PageEncoding kCp1251{PageDecoder::iconv, "CP1251"};
// The ISO-8859-1, US-ASCII and x-user-defined labels all resolve here, as the header says for
// x-user-defined.
constexpr PageEncoding kCp1252{PageDecoder::iconv, "CP1252"};
constexpr PageEncoding kCp1253{PageDecoder::iconv, "CP1253"};
// ISO-8859-9 and its latin5 and iso-ir-148 labels resolve here too.
constexpr PageEncoding kCp1254{PageDecoder::iconv, "CP1254"};
constexpr PageEncoding kCp1255{PageDecoder::iconv, "CP1255"};
constexpr PageEncoding kCp1256{PageDecoder::iconv, "CP1256"};
constexpr PageEncoding kCp1257{PageDecoder::iconv, "CP1257"};
// A stateful converter: convertInBlocks flushes whatever it still holds once the input ends.
constexpr PageEncoding kCp1258{PageDecoder::iconv, "CP1258"};
// The EUC-KR and KS C 5601 labels resolve here.
constexpr PageEncoding kCp949{PageDecoder::iconv, "CP949"};
constexpr PageEncoding kEucJp{PageDecoder::iconv, "EUC-JP"};
constexpr PageEncoding kGb18030{PageDecoder::iconv, "GB18030"};
constexpr PageEncoding kIbm866{PageDecoder::iconv, "IBM866"};
// A stateful charset whose escape sequences switch sets; convertInBlocks resets the cached
// handle's state before each input, so one page's shift state never leaks into the next.
constexpr PageEncoding kIso2022Jp{PageDecoder::iconv, "ISO-2022-JP"};
constexpr PageEncoding kIso885910{PageDecoder::iconv, "ISO-8859-10"};
constexpr PageEncoding kIso885913{PageDecoder::iconv, "ISO-8859-13"};
constexpr PageEncoding kIso885914{PageDecoder::iconv, "ISO-8859-14"};
constexpr PageEncoding kIso885915{PageDecoder::iconv, "ISO-8859-15"};
constexpr PageEncoding kIso885916{PageDecoder::iconv, "ISO-8859-16"};
constexpr PageEncoding kIso88592{PageDecoder::iconv, "ISO-8859-2"};
constexpr PageEncoding kIso88593{PageDecoder::iconv, "ISO-8859-3"};
constexpr PageEncoding kIso88594{PageDecoder::iconv, "ISO-8859-4"};
constexpr PageEncoding kIso88595{PageDecoder::iconv, "ISO-8859-5"};
// The -e and -i variants of ISO-8859-6 resolve here as the plain charset does; ISO-8859-8 does the
// same with its visual and logical labels.
constexpr PageEncoding kIso88596{PageDecoder::iconv, "ISO-8859-6"};
constexpr PageEncoding kIso88597{PageDecoder::iconv, "ISO-8859-7"};
constexpr PageEncoding kIso88598{PageDecoder::iconv, "ISO-8859-8"};
constexpr PageEncoding kKoi8R{PageDecoder::iconv, "KOI8-R"};
constexpr PageEncoding kKoi8U{PageDecoder::iconv, "KOI8-U"};
constexpr PageEncoding kMacCyrillic{PageDecoder::iconv, "MAC-CYRILLIC"};
constexpr PageEncoding kMacintosh{PageDecoder::iconv, "MACINTOSH"};
// Every Shift_JIS label, ms932 and sjis included, resolves here.
constexpr PageEncoding kWindows31j{PageDecoder::iconv, "WINDOWS-31J"};
// tis-620 and ISO-8859-11 labels resolve here as well.
constexpr PageEncoding kWindows874{PageDecoder::iconv, "WINDOWS-874"};

// One row of the table. Each label is stored in lower case, because lookup compares it byte for
// byte against a key that has been lower-cased.
struct Label {
    std::string_view label;
    PageEncoding encoding;
};

// Every label of the WHATWG Encoding Standard, sorted for a binary search.
constexpr auto kLabels = std::to_array<Label>({
    {"866", kIbm866},
    {"ansi_x3.4-1968", kCp1252},
    {"arabic", kIso88596},
    {"ascii", kCp1252},
    {"asmo-708", kIso88596},
    {"big5", kBig5Hkscs},
    {"big5-hkscs", kBig5Hkscs},
    {"chinese", kCodePage936},
    {"cn-big5", kBig5Hkscs},
    {"cp1250", kCp1250},
    {"cp1251", kCp1251},
    {"cp1252", kCp1252},
    {"cp1253", kCp1253},
    {"cp1254", kCp1254},
    {"cp1255", kCp1255},
    {"cp1256", kCp1256},
    {"cp1257", kCp1257},
    {"cp1258", kCp1258},
    {"cp819", kCp1252},
    {"cp866", kIbm866},
    {"csbig5", kBig5Hkscs},
    {"cseuckr", kCp949},
    {"cseucpkdfmtjapanese", kEucJp},
    {"csgb2312", kCodePage936},
    {"csibm866", kIbm866},
    {"csiso2022jp", kIso2022Jp},
    {"csiso2022kr", kReplacement},
    {"csiso58gb231280", kCodePage936},
    {"csiso88596e", kIso88596},
    {"csiso88596i", kIso88596},
    {"csiso88598e", kIso88598},
    {"csiso88598i", kIso88598},
    {"csisolatin1", kCp1252},
    {"csisolatin2", kIso88592},
    {"csisolatin3", kIso88593},
    {"csisolatin4", kIso88594},
    {"csisolatin5", kCp1254},
    {"csisolatin6", kIso885910},
    {"csisolatin9", kIso885915},
    {"csisolatinarabic", kIso88596},
    {"csisolatincyrillic", kIso88595},
    {"csisolatingreek", kIso88597},
    {"csisolatinhebrew", kIso88598},
    {"cskoi8r", kKoi8R},
    {"csksc56011987", kCp949},
    {"csmacintosh", kMacintosh},
    {"csshiftjis", kWindows31j},
    {"csunicode", kUtf8},
    {"cyrillic", kIso88595},
    {"dos-874", kWindows874},
    {"ecma-114", kIso88596},
    {"ecma-118", kIso88597},
    {"elot_928", kIso88597},
    {"euc-jp", kEucJp},
    {"euc-kr", kCp949},
    {"gb18030", kGb18030},
    {"gb2312", kCodePage936},
    {"gb_2312", kCodePage936},
    {"gb_2312-80", kCodePage936},
    {"gbk", kCodePage936},
    {"greek", kIso88597},
    {"greek8", kIso88597},
    {"hebrew", kIso88598},
    {"hz-gb-2312", kReplacement},
    {"ibm819", kCp1252},
    {"ibm866", kIbm866},
    {"iso-10646-ucs-2", kUtf8},
    {"iso-2022-cn", kReplacement},
    {"iso-2022-cn-ext", kReplacement},
    {"iso-2022-jp", kIso2022Jp},
    {"iso-2022-kr", kReplacement},
    {"iso-8859-1", kCp1252},
    {"iso-8859-10", kIso885910},
    {"iso-8859-11", kWindows874},
    {"iso-8859-13", kIso885913},
    {"iso-8859-14", kIso885914},
    {"iso-8859-15", kIso885915},
    {"iso-8859-16", kIso885916},
    {"iso-8859-2", kIso88592},
    {"iso-8859-3", kIso88593},
    {"iso-8859-4", kIso88594},
    {"iso-8859-5", kIso88595},
    {"iso-8859-6", kIso88596},
    {"iso-8859-6-e", kIso88596},
    {"iso-8859-6-i", kIso88596},
    {"iso-8859-7", kIso88597},
    {"iso-8859-8", kIso88598},
    {"iso-8859-8-e", kIso88598},
    {"iso-8859-8-i", kIso88598},
    {"iso-8859-9", kCp1254},
    {"iso-ir-100", kCp1252},
    {"iso-ir-101", kIso88592},
    {"iso-ir-109", kIso88593},
    {"iso-ir-110", kIso88594},
    {"iso-ir-126", kIso88597},
    {"iso-ir-127", kIso88596},
    {"iso-ir-138", kIso88598},
    {"iso-ir-144", kIso88595},
    {"iso-ir-148", kCp1254},
    {"iso-ir-149", kCp949},
    {"iso-ir-157", kIso885910},
    {"iso-ir-58", kCodePage936},
    {"iso8859-1", kCp1252},
    {"iso8859-10", kIso885910},
    {"iso8859-11", kWindows874},
    {"iso8859-13", kIso885913},
    {"iso8859-14", kIso885914},
    {"iso8859-15", kIso885915},
    {"iso8859-2", kIso88592},
    {"iso8859-3", kIso88593},
    {"iso8859-4", kIso88594},
    {"iso8859-5", kIso88595},
    {"iso8859-6", kIso88596},
    {"iso8859-7", kIso88597},
    {"iso8859-8", kIso88598},
    {"iso8859-9", kCp1254},
    {"iso88591", kCp1252},
    {"iso885910", kIso885910},
    {"iso885911", kWindows874},
    {"iso885913", kIso885913},
    {"iso885914", kIso885914},
    {"iso885915", kIso885915},
    {"iso88592", kIso88592},
    {"iso88593", kIso88593},
    {"iso88594", kIso88594},
    {"iso88595", kIso88595},
    {"iso88596", kIso88596},
    {"iso88597", kIso88597},
    {"iso88598", kIso88598},
    {"iso88599", kCp1254},
    {"iso_8859-1", kCp1252},
    {"iso_8859-15", kIso885915},
    {"iso_8859-1:1987", kCp1252},
    {"iso_8859-2", kIso88592},
    {"iso_8859-2:1987", kIso88592},
    {"iso_8859-3", kIso88593},
    {"iso_8859-3:1988", kIso88593},
    {"iso_8859-4", kIso88594},
    {"iso_8859-4:1988", kIso88594},
    {"iso_8859-5", kIso88595},
    {"iso_8859-5:1988", kIso88595},
    {"iso_8859-6", kIso88596},
    {"iso_8859-6:1987", kIso88596},
    {"iso_8859-7", kIso88597},
    {"iso_8859-7:1987", kIso88597},
    {"iso_8859-8", kIso88598},
    {"iso_8859-8:1988", kIso88598},
    {"iso_8859-9", kCp1254},
    {"iso_8859-9:1989", kCp1254},
    {"koi", kKoi8R},
    {"koi8", kKoi8R},
    {"koi8-r", kKoi8R},
    {"koi8-ru", kKoi8U},
    {"koi8-u", kKoi8U},
    {"koi8_r", kKoi8R},
    {"korean", kCp949},
    {"ks_c_5601-1987", kCp949},
    {"ks_c_5601-1989", kCp949},
    {"ksc5601", kCp949},
    {"ksc_5601", kCp949},
    {"l1", kCp1252},
    {"l2", kIso88592},
    {"l3", kIso88593},
    {"l4", kIso88594},
    {"l5", kCp1254},
    {"l6", kIso885910},
    {"l9", kIso885915},
    {"latin1", kCp1252},
    {"latin2", kIso88592},
    {"latin3", kIso88593},
    {"latin4", kIso88594},
    {"latin5", kCp1254},
    {"latin6", kIso885910},
    {"logical", kIso88598},
    {"mac", kMacintosh},
    {"macintosh", kMacintosh},
    {"ms932", kWindows31j},
    {"ms_kanji", kWindows31j},
    {"replacement", kReplacement},
    {"shift-jis", kWindows31j},
    {"shift_jis", kWindows31j},
    {"sjis", kWindows31j},
    {"sun_eu_greek", kIso88597},
    {"tis-620", kWindows874},
    {"ucs-2", kUtf8},
    {"unicode", kUtf8},
    {"unicode-1-1-utf-8", kUtf8},
    {"unicode11utf8", kUtf8},
    {"unicode20utf8", kUtf8},
    {"unicodefeff", kUtf8},
    {"unicodefffe", kUtf8},
    {"us-ascii", kCp1252},
    {"utf-16", kUtf8},
    {"utf-16be", kUtf8},
    {"utf-16le", kUtf8},
    {"utf-8", kUtf8},
    {"utf8", kUtf8},
    {"visual", kIso88598},
    {"windows-1250", kCp1250},
    {"windows-1251", kCp1251},
    {"windows-1252", kCp1252},
    {"windows-1253", kCp1253},
    {"windows-1254", kCp1254},
    {"windows-1255", kCp1255},
    {"windows-1256", kCp1256},
    {"windows-1257", kCp1257},
    {"windows-1258", kCp1258},
    {"windows-31j", kWindows31j},
    {"windows-874", kWindows874},
    {"windows-949", kCp949},
    {"x-cp1250", kCp1250},
    {"x-cp1251", kCp1251},
    {"x-cp1252", kCp1252},
    {"x-cp1253", kCp1253},
    {"x-cp1254", kCp1254},
    {"x-cp1255", kCp1255},
    {"x-cp1256", kCp1256},
    {"x-cp1257", kCp1257},
    {"x-cp1258", kCp1258},
    {"x-euc-jp", kEucJp},
    {"x-gbk", kCodePage936},
    {"x-mac-cyrillic", kMacCyrillic},
    {"x-mac-roman", kMacintosh},
    {"x-mac-ukrainian", kMacCyrillic},
    {"x-sjis", kWindows31j},
    {"x-unicode20utf8", kUtf8},
    {"x-user-defined", kCp1252},
    {"x-x-big5", kBig5Hkscs},
});

// Checked at compile time because lower_bound silently misses entries when the order is broken.
// With equal neighbours the first one would win, so every label needs to stay unique.
static_assert(std::is_sorted(kLabels.begin(), kLabels.end(),
                             [](const Label& a, const Label& b) { return a.label < b.label; }));

// The five bytes the standard trims around a label are tab, LF, FF, CR and space; vertical tab is
// not among them.
bool isAsciiWhitespace(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

}  // namespace

// Trims, folds case, then searches: " \tUTF-8\n" becomes "utf-8" and gives kUtf8, while "UTF 8"
// keeps its inner space and gives nothing.
std::optional<PageEncoding> pageEncodingForLabel(std::string_view label) {
    // A label made only of whitespace ends up empty, matches no row, and so gives an empty result.
    while (!label.empty() && isAsciiWhitespace(label.front())) {
        label.remove_prefix(1);
    }
    while (!label.empty() && isAsciiWhitespace(label.back())) {
        label.remove_suffix(1);
    }
    // The view cannot be changed, so the folding works on a copy. asciiLower folds only A to Z, so
    // a label with bytes of 0x80 or above never matches.
    std::string lower(label);
    std::ranges::transform(lower, lower.begin(), asciiLower);
    // lower_bound returns the first row not less than the key, which may be a neighbour rather
    // than a match: "utf-1" lands on "utf-16".
    const auto* const found = std::lower_bound(
        kLabels.begin(), kLabels.end(), lower,
        [](const Label& entry, const std::string& key) { return entry.label < key; });
    // The end is reached for keys that sort after "x-x-big5"; the equality test rejects a
    // neighbour such as "utf-16" for "utf-1".
    if (found == kLabels.end() || found->label != lower) {
        return std::nullopt;
    }
    // The copy's iconvName points to a string literal, which has static storage, so the result
    // stays usable after the call returns.
    return found->encoding;
}

}  // namespace moxilo::text
