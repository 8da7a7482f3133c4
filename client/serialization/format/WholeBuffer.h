// client/serialization/format/WholeBuffer.h
//
// The whole-buffer compression rule of the format: a serialized root buffer is stored, by CompressOption, as one raw
// DEFLATE stream (Zlib, the default) or as it is (NoCompression). Nothing in the stored bytes says which; the reader
// is told the same option and applies the same non-compressible-root rule (KavoFormat.h). Nested values are never
// compressed on their own.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "client/serialization/format/KavoFormat.h"

namespace Kavo::Serialization::Format {

// The stored bytes of `serialized`. Lz4 raises Platform::NotSupportedException(kNotSupportLz4); a value that is no
// option gives the empty array.
std::vector<std::uint8_t> StoreBuffer(std::span<const std::uint8_t> serialized, CompressOption option);
// The serialized bytes back from `stored`; corrupt Zlib input raises Platform::IOException. Lz4 raises
// Platform::NotSupportedException(kNotSupportLz4); a value that is no option gives the empty array.
std::vector<std::uint8_t> LoadBuffer(std::span<const std::uint8_t> stored, CompressOption option);

} // namespace Kavo::Serialization::Format
