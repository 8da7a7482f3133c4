// client/serialization/mgr/ExtensibleBufferExtensions.h
//
// Moving the first `length` bytes of a byte buffer into a stream. A DeflateStream takes them straight from the
// buffer's unmanaged block in one call; any other stream gets them in chunks of at most 4096 bytes through a pooled
// array. `length` is within the buffer's capacity. It sits with the array pool it draws on and with the compress
// manager, its caller.
#pragma once
#include <cstdint>

#include "client/serialization/io/ExtensibleBuffer.h"
#include "platform/io/Stream.h"

namespace Kavo::Shared::IO {

class DeflateStream;

void WriteToStream(ExtensibleBuffer<std::uint8_t>& buffer, DeflateStream& stream, std::int32_t length);
void WriteToStream(ExtensibleBuffer<std::uint8_t>& buffer, Platform::Stream& stream, std::int32_t length);

} // namespace Kavo::Shared::IO
