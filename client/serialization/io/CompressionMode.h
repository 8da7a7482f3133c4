// client/serialization/io/CompressionMode.h
#pragma once
#include <cstdint>

namespace Kavo::Shared::IO {

// Fixes a DeflateStream's direction; its constructor refuses other values.
enum class CompressionMode : std::int32_t { Decompress = 0, Compress = 1 };

} // namespace Kavo::Shared::IO
