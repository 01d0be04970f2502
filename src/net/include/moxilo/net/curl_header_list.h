#pragma once
// Owns a libcurl header list (curl_slist) built from a CR LF header block, so that
// the request carries exactly the block's lines in the block's order.

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace moxilo::net {

// True when `value` can stand in one header line: it holds no CR, LF or NUL, which
// would end the line early or start a line of the sender's choosing.
bool fitsOneHeaderLine(std::string_view value);

// An owned libcurl string list.
struct CurlListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListFree>;

// Appends a copy of `entry` to `list`; false when memory runs out.
bool appendToCurlList(CurlList& list, const char* entry);

class CurlHeaderList {
public:
    // One entry per line of `block` (lines joined by CR LF, a final CR LF allowed), plus
    // entries that keep libcurl from adding an Accept, Expect or Content-Type header of
    // its own. Empty when a line is not "Name: value" (a name of visible ASCII characters
    // other than ":", a value without CR, LF or NUL).
    static std::optional<CurlHeaderList> fromBlock(std::string_view block);

    curl_slist* get() const { return list_.get(); }

    // The request's one cookie line holds the block's own cookies followed by each of
    // `more` ("a=1; b=2") whose name they lack. The line is the block's last "Cookie:"
    // line, in its place; a block without one gets it after its own lines, sent only
    // when it holds cookies. False when memory runs out.
    bool setCookiesBesidesTheBlocks(std::string_view more);

private:
    bool append(const char* line);

    CurlList list_;
    curl_slist* cookieEntry_ = nullptr;  // an entry of list_
    std::string cookieName_ = "Cookie";  // as the block spells it
    std::string blockCookies_;           // the value of the block's cookie line
    std::string blockCookieEntry_;       // that line as first listed
};

}  // namespace moxilo::net
