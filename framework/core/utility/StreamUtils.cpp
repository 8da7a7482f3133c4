#include "framework/core/utility/StreamUtils.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/io/IOException.h"
#include "platform/io/InflaterInputStream.h"

namespace Vorex::Core {

std::int32_t StreamUtils::ReadBytes(Platform::Stream& stream, std::span<std::uint8_t> buffer, std::int32_t count) {
    if (count < 0 || static_cast<std::size_t>(count) > buffer.size())
        throw std::invalid_argument("ReadBytes: count " + std::to_string(count) + " does not fit a buffer of " +
                                    std::to_string(buffer.size()) + " bytes");
    std::int32_t total = 0;
    while (total < count) {
        const std::int32_t read =
            stream.Read(buffer.subspan(static_cast<std::size_t>(total), static_cast<std::size_t>(count - total)));
        if (read <= 0)
            break;
        total += read;
    }
    return total;
}

std::int32_t StreamUtils::ReadBytes(Platform::Stream& stream, std::span<std::uint8_t> buffer,
                                    std::uint64_t streamOffset, std::int32_t count, Platform::SeekOrigin seekOrigin) {
    if (stream.CanSeek()) {
        if (streamOffset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw std::invalid_argument("ReadBytes: stream offset " + std::to_string(streamOffset) + " is too large");
        stream.Seek(static_cast<std::int64_t>(streamOffset), seekOrigin);
    } else if (streamOffset > 0) {
        std::vector<std::uint8_t> scratch(static_cast<std::size_t>(
            std::min<std::uint64_t>(streamOffset, static_cast<std::uint64_t>(SkipBufferSize))));
        std::uint64_t remaining = streamOffset;
        while (remaining > 0) {
            const auto ask = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, scratch.size()));
            const std::int32_t read = stream.Read(std::span<std::uint8_t>(scratch.data(), ask));
            if (read <= 0)
                break;
            remaining -= static_cast<std::uint64_t>(read);
        }
    }
    return ReadBytes(stream, buffer, count);
}

std::vector<std::uint8_t> StreamUtils::ReadAllBytes(Platform::Stream& stream) {
    const bool unknownLength = dynamic_cast<Platform::InflaterInputStream*>(&stream) != nullptr || !stream.CanSeek();
    if (unknownLength) {
        // Not zero-filled: only the bytes read are ever looked at, and most of these reads are small settings
        // files, for which clearing the whole first buffer cost more than the read.
        std::size_t size = static_cast<std::size_t>(UnknownLengthInitialSize);
        auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        std::size_t filled = 0;
        // Short reads happen before the end (a decompressor hands out what one input block gave), so only a
        // read of 0 ends the data.
        while (true) {
            if (size - filled < static_cast<std::size_t>(UnknownLengthReadSize)) {
                auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(size * 2);
                std::memcpy(larger.get(), buffer.get(), filled);
                buffer = std::move(larger);
                size *= 2;
            }
            const std::int32_t read = stream.Read(
                std::span<std::uint8_t>(buffer.get() + filled, static_cast<std::size_t>(UnknownLengthReadSize)));
            if (read <= 0)
                break;
            filled += static_cast<std::size_t>(read);
        }
        return std::vector<std::uint8_t>(buffer.get(), buffer.get() + filled);
    }

    const std::int64_t length = std::max<std::int64_t>(0, stream.Length() - stream.Position());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const std::size_t ask = std::min<std::size_t>(bytes.size() - filled, std::numeric_limits<std::int32_t>::max());
        const std::int32_t read =
            ReadBytes(stream, std::span<std::uint8_t>(bytes.data() + filled, ask), static_cast<std::int32_t>(ask));
        filled += static_cast<std::size_t>(read);
        if (read < static_cast<std::int32_t>(ask))
            break;
    }
    if (filled < bytes.size())
        throw Platform::EndOfStreamException("ReadAllBytes: the stream ended after " + std::to_string(filled) +
                                             " of its " + std::to_string(bytes.size()) + " bytes");
    return bytes;
}

} // namespace Vorex::Core
