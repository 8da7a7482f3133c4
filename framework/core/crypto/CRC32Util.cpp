/*
 * Computes CRC-32 checksums over byte ranges, streams and whole files, with libdeflate doing the
 * arithmetic. Memory input goes through the two Append overloads and stream or file input through
 * AppendStream; both end in CrcAppend, which continues from a finished CRC. The Compute calls are
 * the same paths started at 0. The hash-object methods keep their running value in m_currentCrc
 * between calls, while the static ones share no state.
 */
#include "framework/core/crypto/CRC32Util.h"

#include <libdeflate.h>

#include <exception>
#include <vector>

#include "platform/io/FileStream.h"
#include "platform/io/FileSystem.h"
#include "platform/io/Stream.h"

namespace Vorex {

namespace {

// libdeflate's CRC-32 (the same polynomial and conditioning as zlib's, so every stored value stands): several
// times faster, which matters where whole packs are checked before they move.
std::uint32_t CrcAppend(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    return libdeflate_crc32(crc, data, size);
}

// Both values are known to be non-negative before the casts, so their sum cannot wrap. With 10
// bytes, offset 8 and length 3 give 11 and throw, while offset 10 and length 0 pass.
void CheckRange(std::size_t arrayLength, std::int32_t offset, std::int32_t length) {
    if (offset < 0 || length < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(length) > arrayLength)
        throw CRC32Util::ArgumentOutOfRangeError::WithExactMessage("length", CRC32Util::OutOfRangeMessage);
}

// Shifting makes the byte order independent of the host: 0x11223344 is stored as 44 33 22 11. The
// residue test in IsValidWithCrcAtEnd depends on this order.
void WriteLittleEndian(std::uint8_t* to, std::uint32_t value) {
    to[0] = static_cast<std::uint8_t>(value);
    to[1] = static_cast<std::uint8_t>(value >> 8);
    to[2] = static_cast<std::uint8_t>(value >> 16);
    to[3] = static_cast<std::uint8_t>(value >> 24);
}

std::uint32_t AppendStream(std::uint32_t crc, Platform::Stream& stream) {
    std::vector<std::uint8_t> chunk(CRC32Util::FileChunkSize);
    for (;;) {
        // A read may fill only part of the chunk, so just the first n bytes are hashed; the rest
        // may be left over from an earlier read.
        std::int32_t n = stream.Read(chunk);
        if (n <= 0)
            return crc;
        crc = CrcAppend(crc, chunk.data(), static_cast<std::size_t>(n));
    }
}

} // namespace

std::int32_t CRC32Util::GetCrc32FromFile(const std::string& filePath) {
    if (!Platform::FileSystem::Exists(filePath))
        return 0;
    std::uint32_t crc = 0;
    try {
        // Read access only: a checksum must work on files this process may not write.
        Platform::FileStream file(filePath, Platform::FileMode::Open, Platform::FileAccess::Read);
        // Assigned only once the whole stream is read, so a failure midway never yields a partial
        // CRC.
        crc = AppendStream(0, file);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(FileErrorPrefix) + e.what());
    }
    // Keeps the bit pattern: 0xCBF43926 comes back as -873187034.
    return static_cast<std::int32_t>(crc);
}

std::uint32_t CRC32Util::Crc32Algorithm::Append(std::uint32_t initial, std::span<const std::uint8_t> input,
                                                std::int32_t offset, std::int32_t length) {
    CheckRange(input.size(), offset, length);
    if (length == 0)
        return initial;
    return CrcAppend(initial, input.data() + offset, static_cast<std::size_t>(length));
}

std::uint32_t CRC32Util::Crc32Algorithm::Append(std::uint32_t initial, std::span<const std::uint8_t> input) {
    // libdeflate returns 0 for a null buffer, and an empty span may hold one, so calling it here
    // could lose the running CRC.
    return input.empty() ? initial : CrcAppend(initial, input.data(), input.size());
}

std::uint32_t CRC32Util::Crc32Algorithm::Compute(std::span<const std::uint8_t> input, std::int32_t offset,
                                                 std::int32_t length) {
    return Append(0, input, offset, length);
}

std::uint32_t CRC32Util::Crc32Algorithm::Compute(std::span<const std::uint8_t> input) {
    return Append(0, input);
}

std::uint32_t CRC32Util::Crc32Algorithm::Compute(Platform::Stream& stream) {
    return AppendStream(0, stream);
}

std::uint32_t CRC32Util::Crc32Algorithm::ComputeAndWriteToEnd(std::span<std::uint8_t> input, std::int32_t offset,
                                                              std::int32_t length) {
    // The four CRC bytes go right after the range, so the room is checked from the offset on:
    // checking only `length + 4` against the array would let a range with an offset write past it.
    if (offset < 0 || length < 0 ||
        static_cast<std::size_t>(offset) + static_cast<std::size_t>(length) + 4 > input.size())
        throw ArgumentOutOfRangeError::WithExactMessage("length", NoRoomForCrcMessage);
    // The check above is stricter than the one in Append, so this cannot throw. For offset 2 and
    // length 4 the array needs 10 bytes, and the CRC lands at indexes 6 to 9.
    std::uint32_t crc = Compute(input, offset, length);
    WriteLittleEndian(input.data() + offset + length, crc);
    return crc;
}

std::uint32_t CRC32Util::Crc32Algorithm::ComputeAndWriteToEnd(std::span<std::uint8_t> input) {
    if (input.size() < 4)
        throw ArgumentOutOfRangeError::WithExactMessage("input", InputTooShortMessage);
    // With exactly 4 bytes the data part is empty, so the CRC is 0 and four zero bytes are
    // written.
    std::uint32_t crc = Compute(input.first(input.size() - 4));
    WriteLittleEndian(input.data() + input.size() - 4, crc);
    return crc;
}

bool CRC32Util::Crc32Algorithm::IsValidWithCrcAtEnd(std::span<const std::uint8_t> input, std::int32_t offset,
                                                    std::int32_t lengthWithCrc) {
    // Hashing data together with its own little-endian CRC gives one constant whatever the data,
    // so the stored value need not be split off. Empty data shows it: its CRC is four zero bytes,
    // and their CRC is 0x2144DF1C.
    return Compute(input, offset, lengthWithCrc) == ResidueWithCrcAtEnd;
}

bool CRC32Util::Crc32Algorithm::IsValidWithCrcAtEnd(std::span<const std::uint8_t> input) {
    if (input.size() < 4)
        throw ArgumentOutOfRangeError::WithExactMessage("input", InputTooShortMessage);
    return Compute(input) == ResidueWithCrcAtEnd;
}

void CRC32Util::Crc32Algorithm::HashCore(std::span<const std::uint8_t> input, std::int32_t offset,
                                         std::int32_t length) {
    // A bad range throws before the assignment, leaving the running value as it was.
    m_currentCrc = Append(m_currentCrc, input, offset, length);
}

// For 0xCBF43926 the big-endian form is CB F4 39 26 and the other 26 39 F4 CB.
std::array<std::uint8_t, 4> CRC32Util::Crc32Algorithm::HashFinal() const noexcept {
    const std::uint32_t v = m_currentCrc;
    if (m_isBigEndian)
        return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

std::array<std::uint8_t, 4> CRC32Util::Crc32Algorithm::ComputeHash(std::span<const std::uint8_t> input) {
    // Continues from the running value, so bytes given to HashCore since the last Initialize count
    // too.
    m_currentCrc = Append(m_currentCrc, input);
    std::array<std::uint8_t, 4> out = HashFinal();
    Initialize();
    return out;
}

std::array<std::uint8_t, 4> CRC32Util::Crc32Algorithm::ComputeHash(Platform::Stream& stream) {
    m_currentCrc = AppendStream(m_currentCrc, stream);
    // The digest must be taken before Initialize clears the value. If the stream throws, neither
    // step runs and the earlier running value stays.
    std::array<std::uint8_t, 4> out = HashFinal();
    Initialize();
    return out;
}

} // namespace Vorex
