#include "iconv_conversion.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

namespace moxilo::text {

template <typename Unit>
bool convertInBlocks(IconvHandle& converter, std::string_view input, const BlockSink<Unit>& sink,
                     BadInputLength badInputLength, Unit replacement) {
    // iconv writes into this block, far larger than any one character, and the sink takes what
    // it holds when it is full: each call then costs what it converts, however often bad input
    // stops it.
    std::array<Unit, 1024> block;
    std::size_t filled = 0;
    const auto handOver = [&] {
        const bool goOn = sink(std::basic_string_view<Unit>(block.data(), filled));
        filled = 0;
        return goOn;
    };

    if (converter.valid()) {
        iconv(converter.get(), nullptr, nullptr, nullptr,
              nullptr);  // cached handles: drop old state
    }
    while (!input.empty()) {
        if (converter.valid()) {
            char* in = const_cast<char*>(input.data());  // iconv never writes through it
            std::size_t inLeft = input.size();
            char* out = reinterpret_cast<char*>(block.data() + filled);
            std::size_t outLeft = (block.size() - filled) * sizeof(Unit);
            const std::size_t result = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
            const int error = errno;
            filled = block.size() - outLeft / sizeof(Unit);
            input.remove_prefix(input.size() - inLeft);
            if (result != static_cast<std::size_t>(-1)) {
                continue;
            }
            if (error == E2BIG) {
                if (!handOver()) {
                    return false;
                }
                continue;
            }
        }
        input.remove_prefix(std::clamp<std::size_t>(badInputLength(input), 1, input.size()));
        if (filled == block.size() && !handOver()) {
            return false;
        }
        block[filled++] = replacement;
    }
    if (converter.valid()) {
        // A stateful converter may still hold output back (windows-1258 keeps a letter for a
        // combining mark that might follow): the end of the input lets it go.
        constexpr std::size_t kHeldBackRoom = 16;
        if (block.size() - filled < kHeldBackRoom && !handOver()) {
            return false;
        }
        char* out = reinterpret_cast<char*>(block.data() + filled);
        std::size_t outLeft = (block.size() - filled) * sizeof(Unit);
        iconv(converter.get(), nullptr, nullptr, &out, &outLeft);
        filled = block.size() - outLeft / sizeof(Unit);
    }
    return filled == 0 || handOver();
}

template <typename Output>
void appendConverted(IconvHandle& converter, std::string_view input, Output& output,
                     BadInputLength badInputLength, typename Output::value_type replacement) {
    using Unit = typename Output::value_type;
    const BlockSink<Unit> append = [&output](std::basic_string_view<Unit> units) {
        output.append(units);
        return true;
    };
    convertInBlocks<Unit>(converter, input, append, badInputLength, replacement);
}

template bool convertInBlocks<char>(IconvHandle&, std::string_view, const BlockSink<char>&,
                                    BadInputLength, char);
template bool convertInBlocks<char16_t>(IconvHandle&, std::string_view, const BlockSink<char16_t>&,
                                        BadInputLength, char16_t);
template void appendConverted<std::string>(IconvHandle&, std::string_view, std::string&,
                                           BadInputLength, char);
template void appendConverted<std::u16string>(IconvHandle&, std::string_view, std::u16string&,
                                              BadInputLength, char16_t);

}  // namespace moxilo::text
