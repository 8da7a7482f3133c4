/*
 * Copies the front part of an unmanaged byte buffer into a stream, directly or through a chunk
 * borrowed from the array pool for the whole loop.
 */
#include "client/serialization/mgr/ExtensibleBufferExtensions.h"

#include <algorithm>
#include <cstring>

#include "client/serialization/io/DeflateStream.h"
#include "client/serialization/mgr/ArrayPool.h"

namespace Kavo::Shared::IO {
namespace {
constexpr std::int32_t kChunkSize = 4096;
} // namespace

void WriteToStream(ExtensibleBuffer<std::uint8_t>& buffer, DeflateStream& stream, std::int32_t length) {
    stream.Write(buffer.Data(), 0, length);
}

void WriteToStream(ExtensibleBuffer<std::uint8_t>& buffer, Platform::Stream& stream, std::int32_t length) {
    std::vector<std::uint8_t> chunk = Mgr::ArrayPool<std::uint8_t>::Request(kChunkSize);
    for (std::int32_t done = 0; done < length;) {
        // The last round takes only what is left: a length of 10000 is written as 4096, 4096 and
        // 1808 bytes. A zero or negative length writes nothing.
        const std::int32_t n = std::min(kChunkSize, length - done);
        std::memcpy(chunk.data(), buffer.Data() + done, static_cast<std::size_t>(n));
        stream.Write(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(n)));
        done += n;
    }
    Mgr::ArrayPool<std::uint8_t>::Return(std::move(chunk));
}

} // namespace Kavo::Shared::IO
