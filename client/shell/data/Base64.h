// client/shell/data/Base64.h
//
// Base64 of the standard alphabet with "=" padding, as the local data store keeps its values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vorex::Shell::Base64 {

inline constexpr const char* kInvalid = "The input is not a valid Base-64 string";

std::string Encode(std::span<const std::uint8_t> data);
// Strict: a length that is not a multiple of four, a character outside the alphabet, or padding anywhere but at
// the end raises std::invalid_argument(kInvalid).
std::vector<std::uint8_t> Decode(std::string_view text);
// The byte count of `text` decoded; raises as Decode on a length that is not a multiple of four.
std::size_t DecodedSize(std::string_view text);
// Decodes `text` into `out`, which holds DecodedSize(text) bytes; raises as Decode.
void DecodeInto(std::string_view text, std::span<std::uint8_t> out);

} // namespace Vorex::Shell::Base64
