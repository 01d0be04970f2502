#pragma once
// Runs bytes through an iconv conversion without ever stopping on bad input.

#include <cstddef>
#include <functional>
#include <string_view>

#include "iconv_handle.h"

namespace moxilo::text {

// How many bytes at the front of `rest` make up one piece that did not convert (at least 1).
using BadInputLength = std::size_t (*)(std::string_view rest);

// Takes converted code units a block at a time; false stops the conversion.
template <typename Unit>
using BlockSink = std::function<bool(std::basic_string_view<Unit>)>;

// Converts `input` and hands the result to `sink` in blocks of at most a few thousand code
// units of the target charset, so a large input never needs its whole conversion in memory.
// Each piece of input that does not convert, as measured by `badInputLength`, becomes one
// `replacement` and the conversion goes on after it; with a converter that is not valid, all
// of the input is bad. Returns false when the sink stopped the conversion. Instantiated for
// char and char16_t.
template <typename Unit>
bool convertInBlocks(IconvHandle& converter, std::string_view input, const BlockSink<Unit>& sink,
                     BadInputLength badInputLength, Unit replacement);

// Appends the conversion of `input` to `output`, a string of the target charset's code units,
// as convertInBlocks converts it. Instantiated for std::string and std::u16string.
template <typename Output>
void appendConverted(IconvHandle& converter, std::string_view input, Output& output,
                     BadInputLength badInputLength, typename Output::value_type replacement);

}  // namespace moxilo::text
