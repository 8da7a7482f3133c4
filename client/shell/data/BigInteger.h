// client/shell/data/BigInteger.h
//
// BigInteger — an integer of any size (Boost.Multiprecision's cpp_int), and its Kavo hooks: the decimal text ("-" for
// negatives) in the format's string encoding (presence byte 1, byte length as a tagged integer, UTF-16 code units).
// ASerializer::Init registers them; until then a big integer is neither written nor read.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>

#include "client/shell/data/detail/KavoRoot.h"

namespace Vorex::Shell {

using BigInteger = boost::multiprecision::cpp_int;

// The text read is missing (presence byte 0, or no bytes left): it does not parse.
inline constexpr const char* kBigIntegerTextMissing = "The big integer text is missing";

void BigIntegerImporter(std::vector<std::uint8_t>& out, const BigInteger& value);
// Unless the reader is at its end, reads a presence byte; when it is 1, the length and the text. A missing text, or
// one that is no decimal integer, raises std::invalid_argument.
BigInteger BigIntegerExporter(std::span<const std::uint8_t> data, std::size_t& position);

} // namespace Vorex::Shell

// Written only by its hooks, never by the object model.
template <> inline constexpr bool Vorex::Shell::detail::HookedOnly<Vorex::Shell::BigInteger> = true;
