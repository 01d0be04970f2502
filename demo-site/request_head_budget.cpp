/*
 * Tracks a request head byte by byte so its reader can stop at a limit: one refused byte refuses
 * every later one, and bytes after the blank line are admitted.
 */
#include "request_head_budget.h"

namespace moxilo::demo_site {

bool RequestHeadBudget::admit(char byte) {
    if (ended_) {
        return true;
    }
    const bool endsLine = byte == '\n';
    // Only CR LF ends the head; a lone LF counts as a header line.
    const bool blankLine = endsLine && lineLength_ == 1 && previous_ == '\r';
    const bool endsHeaderLine = endsLine && pastRequestLine_ && !blankLine;
    // A refused header line never ends, so the library never stores it.
    if (exceeded_ || bytes_ == kMaxRequestHeadBytes ||
        (endsHeaderLine && headerLines_ == kMaxHeaderLines)) {
        exceeded_ = true;
        return false;
    }
    ++bytes_;
    previous_ = byte;
    if (!endsLine) {
        ++lineLength_;
        return true;
    }
    lineLength_ = 0;
    if (!pastRequestLine_) {
        pastRequestLine_ = true;
    } else if (blankLine) {
        ended_ = true;
    } else {
        ++headerLines_;
    }
    return true;
}

}  // namespace moxilo::demo_site
