/*
 * Splits UTF-8 and UTF-16 text with one template in two passes: the first records where the
 * separators are, the second cuts the text between them.
 */
#include "client/serialization/mgr/StringMgr.h"

#include <cstdint>

#include "client/serialization/io/ExtensibleBuffer.h"
#include "client/serialization/mgr/ObjectPool.h"

namespace Kavo::Shared::Mgr {
namespace {

template <class Char> std::vector<std::basic_string<Char>> SplitAt(std::basic_string_view<Char> str, Char separator) {
    using Text = std::basic_string<Char>;
    if (str.empty())
        return {};
    using Indices = IO::ExtensibleBuffer<std::int32_t>;
    std::unique_ptr<Indices> indices = ObjectPool<Indices>::Request();
    // A pooled buffer may still hold positions from an earlier call, so this count alone tells
    // which entries are valid.
    std::int32_t count = 0;
    const auto length = static_cast<std::int32_t>(str.size());
    for (std::int32_t i = 0; i < length; ++i) {
        if (str[static_cast<std::size_t>(i)] == separator)
            indices->Set(count++, i);
    }
    // The pieces start out empty, so an empty one needs no work below.
    std::vector<Text> pieces(static_cast<std::size_t>(count) + 1);
    std::int32_t start = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        // "a,,b," has separators at 1, 2 and 4: piece 0 is [0, 1), piece 1 has start and end both
        // 2 and stays empty, piece 2 is [3, 4).
        const std::int32_t end = (*indices)[k];
        if (start != end && start < length)
            pieces[static_cast<std::size_t>(k)] =
                Text(str.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
        start = end + 1;
    }
    if (start < length)
        pieces.back() = Text(str.substr(static_cast<std::size_t>(start)));
    ObjectPool<Indices>::Return(std::move(indices));
    return pieces;
}

} // namespace

std::vector<std::string> StringMgr::Split(std::string_view str, char separator) {
    return SplitAt(str, separator);
}

std::vector<std::u16string> StringMgr::Split(std::u16string_view str, char16_t separator) {
    return SplitAt(str, separator);
}

} // namespace Kavo::Shared::Mgr
