#pragma once
// The demo site's command line.

#include "budgeted_socket_stream.h"
#include "listing_page.h"

#include <span>
#include <string>
#include <string_view>

namespace moxilo::demo_site {

struct DemoSiteOptions {
    int port;
    // Shorter for tests, which cannot wait the default seconds.
    ConnectionDeadlines deadlines;
    ListingCharset charset = ListingCharset::Utf8Declared;
    bool showHelp = false;
    // Serve until standard input reaches its end: the program that started
    // the site holds the other end, so the site ends with it.
    bool stopWhenStdinCloses = false;
};

struct ParsedOptions {
    DemoSiteOptions options;
    std::string error;  // non-empty: the command line is wrong, and says how
};

// The arguments after the program name.
[[nodiscard]] ParsedOptions parseOptions(std::span<const std::string_view> arguments);

[[nodiscard]] std::string usage();

}  // namespace moxilo::demo_site
