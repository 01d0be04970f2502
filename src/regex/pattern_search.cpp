#include "pattern_search.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "pcre2_holders.h"

namespace moxilo::regex {
namespace {

static_assert(PCRE2_UNSET == Span::kUnset, "unset groups keep the engine's marker");

// The match limit of one search call: a base far above what a large catalogue page takes,
// plus steps for every unit, so a scan that is linear in the subject (a lazy group across
// a title of millions of characters takes about one step a unit) never reaches it, while a
// pattern with runaway backtracking still gives up.
constexpr std::uint64_t kMatchLimitBase = 5'000'000;
constexpr std::uint64_t kMatchStepsPerUnit = 4;
// Bounds the memory of one search (64 MB of spans): a pattern with thousands of groups
// matching empty at every character of a large page gives up instead.
constexpr std::size_t kMaxSpans = 4 * 1024 * 1024;
// The JIT starts on a small machine-stack block; deeply nested patterns get this much.
constexpr PCRE2_SIZE kJitStackStart = 64 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 16 * 1024 * 1024;

PCRE2_SPTR unitsOf(std::u16string_view text) {
    return reinterpret_cast<PCRE2_SPTR>(text.data());
}

std::uint32_t matchLimitFor(std::size_t subjectUnits) {
    const std::uint64_t limit = kMatchLimitBase + kMatchStepsPerUnit * subjectUnits;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(limit, std::numeric_limits<std::uint32_t>::max()));
}

// Called by the engine where the pattern has a callout: ends the search once a stop is asked.
int abortWhenStopped(pcre2_callout_block* /*block*/, void* stop) {
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? PCRE2_ERROR_CALLOUT : 0;
}

// The matchers' dialect: "." stops at CR and LF, "$" without multiline only at the very
// end, "\uXXXX" and "\xXX" escapes, a reference to an unset group matches nothing,
// "[]" and "[^]" allowed, "\w" and "\d" ASCII only (no PCRE2_UCP).
CodeHolder compileAsGiven(std::u16string_view pattern, const SearchOptions& options) {
    const CompileContextHolder context{pcre2_compile_context_create(nullptr)};
    if (!context) {
        return {};
    }
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
    std::uint32_t flags = PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX |
                          PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS;
    if (options.ignoreCase) {
        flags |= PCRE2_CASELESS;
    }
    if (options.multiline) {
        flags |= PCRE2_MULTILINE;
    }
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    return CodeHolder{pcre2_compile(unitsOf(pattern), pattern.size(), flags, &error, &errorOffset,
                                    context.get())};
}

std::size_t captureCount(const pcre2_code* code) {
    std::uint32_t count = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &count);
    return count;
}

// A stoppable search runs the pattern behind a callout, which the engine calls at every
// place where it tries a match: a stop then ends even one long call that tries millions of
// places. When the pattern only compiles as given (it opens with a "(*...)" setting, say),
// a stop is seen between calls alone. Both compile only when the wrapper's ")" closes its
// own group, so the pattern itself is read the same way.
CodeHolder compile(std::u16string_view pattern, const SearchOptions& options, bool stoppable) {
    CodeHolder code = compileAsGiven(pattern, options);
    if (code && stoppable) {
        const std::u16string behindCallout = u"(?C)(?:" + std::u16string(pattern) + u")";
        CodeHolder wrapped = compileAsGiven(behindCallout, options);
        if (wrapped && captureCount(wrapped.get()) == captureCount(code.get())) {
            code = std::move(wrapped);
        }
    }
    if (code && options.jit) {
        pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);  // on failure the interpreter runs
    }
    return code;
}

// Runs one compiled pattern over one subject from any start offset.
class SubjectScanner {
public:
    // `stop` must outlive the scanner.
    SubjectScanner(const pcre2_code* code, std::u16string_view subject, const std::stop_token& stop)
        : code_(code),
          subject_(subject),
          matchData_(pcre2_match_data_create_from_pattern(code, nullptr)),
          matchContext_(pcre2_match_context_create(nullptr)) {
        if (matchContext_) {
            pcre2_set_match_limit(matchContext_.get(), matchLimitFor(subject.size()));
            // The engine only reads the token, through the callout.
            pcre2_set_callout(matchContext_.get(), abortWhenStopped,
                              const_cast<std::stop_token*>(&stop));
        }
    }

    bool ready() const { return matchData_ && matchContext_; }

    // A pcre2_match result: the number of captures set, or a negative error.
    int matchFrom(std::size_t start) {
        int result = run(start, 0);
        if (result == PCRE2_ERROR_JIT_STACKLIMIT && !jitStack_) {
            jitStack_.reset(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr));
            if (jitStack_) {
                pcre2_jit_stack_assign(matchContext_.get(), nullptr, jitStack_.get());
                result = run(start, 0);
            }
        }
        if (result == PCRE2_ERROR_JIT_STACKLIMIT) {
            result = run(start, PCRE2_NO_JIT);  // the interpreter keeps its frames on the heap
        }
        return result;
    }

    const PCRE2_SIZE* ovector() const { return pcre2_get_ovector_pointer(matchData_.get()); }

private:
    int run(std::size_t start, std::uint32_t extraOptions) {
        return pcre2_match(code_, unitsOf(subject_), subject_.size(), start,
                           PCRE2_NO_UTF_CHECK | extraOptions, matchData_.get(),
                           matchContext_.get());
    }

    const pcre2_code* code_;
    std::u16string_view subject_;
    MatchDataHolder matchData_;
    MatchContextHolder matchContext_;
    JitStackHolder jitStack_;
};

// After an empty match the next search starts one character on, a surrogate pair kept whole.
std::size_t characterUnits(std::u16string_view subject, std::size_t position) {
    const bool pair = position + 1 < subject.size() && subject[position] >= 0xD800 &&
                      subject[position] <= 0xDBFF && subject[position + 1] >= 0xDC00 &&
                      subject[position + 1] <= 0xDFFF;
    return pair ? 2 : 1;
}

bool isSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The start of the first block of units that may hold a surrogate. Pages seldom hold any:
// whole blocks of a fixed size vectorise, where the engine's own check takes several times
// as long.
std::size_t firstSurrogateBlock(std::u16string_view subject) {
    constexpr std::size_t kBlock = 128;
    const char16_t* const units = subject.data();
    std::size_t block = 0;
    for (; block + kBlock <= subject.size(); block += kBlock) {
        unsigned surrogates = 0;
        for (std::size_t unit = 0; unit < kBlock; ++unit) {
            surrogates |= static_cast<unsigned>((units[block + unit] & 0xF800) == 0xD800);
        }
        if (surrogates != 0) {
            break;
        }
    }
    return block;
}

// Well-formed UTF-16: every surrogate in a pair, high then low.
bool isWellFormed(std::u16string_view subject) {
    for (std::size_t position = firstSurrogateBlock(subject); position < subject.size();
         ++position) {
        if (isSurrogate(subject[position])) {
            if (characterUnits(subject, position) != 2) {
                return false;
            }
            ++position;
        }
    }
    return true;
}

}  // namespace

SearchResult searchPattern(std::u16string_view pattern, std::u16string_view subject,
                           const SearchOptions& options, const std::stop_token& stop) {
    SearchResult result;
    const CodeHolder code = compile(pattern, options, stop.stop_possible());
    if (!code) {
        return result;
    }
    result.end = SearchEnd::gaveUp;
    if (options.checkSubject && !isWellFormed(subject)) {
        return result;
    }
    SubjectScanner scanner{code.get(), subject, stop};
    if (!scanner.ready()) {
        return result;
    }
    MatchTable& table = result.matches;
    table.columns = captureCount(code.get()) + 1;
    std::size_t start = 0;
    while (start <= subject.size()) {
        if (stop.stop_requested()) {
            result.end = SearchEnd::stopped;
            return result;
        }
        const int found = scanner.matchFrom(start);
        if (found == PCRE2_ERROR_NOMATCH) {
            break;
        }
        if (found == PCRE2_ERROR_CALLOUT && stop.stop_requested()) {
            result.end = SearchEnd::stopped;
            return result;
        }
        if (found <= 0 || table.spans.size() + table.columns > kMaxSpans) {
            return result;
        }
        const PCRE2_SIZE* ovector = scanner.ovector();
        for (std::size_t column = 0; column < table.columns; ++column) {
            table.spans.push_back({ovector[2 * column], ovector[2 * column + 1]});
        }
        if (!options.global) {
            break;
        }
        const std::size_t end = ovector[1];
        start = end > ovector[0] ? end : end + characterUnits(subject, end);
    }
    result.end = SearchEnd::complete;
    return result;
}

}  // namespace moxilo::regex
