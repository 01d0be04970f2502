#pragma once
// How much request head the demo site reads: cpp-httplib reads a whole head,
// line by line and with no limit of its own, before any handler sees it.

#include <cstddef>

namespace moxilo::demo_site {

// Header lines after the request line.
inline constexpr std::size_t kMaxHeaderLines = 100;
// The request line, the header lines and the blank line that ends them.
inline constexpr std::size_t kMaxRequestHeadBytes = 64 * 1024;

// Follows one request head byte by byte, as the library reads it: the request
// line, then header lines up to the line that is exactly CR LF.
class RequestHeadBudget {
public:
    // False when `byte` would take the head past a limit: it is then not to be
    // read, nor is any byte after it. Once the head has ended, every byte is
    // body and is admitted.
    [[nodiscard]] bool admit(char byte);

    [[nodiscard]] bool exceeded() const { return exceeded_; }
    // The blank line has been admitted: what follows is body.
    [[nodiscard]] bool ended() const { return ended_; }

private:
    std::size_t bytes_ = 0;
    std::size_t headerLines_ = 0;
    std::size_t lineLength_ = 0;  // before its line feed
    char previous_ = '\0';
    bool pastRequestLine_ = false;
    bool ended_ = false;
    bool exceeded_ = false;
};

}  // namespace moxilo::demo_site
