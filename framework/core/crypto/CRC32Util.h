// framework/core/crypto/CRC32Util.h
//
// CRC-32 (the zip/zlib checksum: reflected polynomial 0xEDB88320, preset and final complement) of
// buffers, streams and files. Download, copy and subpackage checks compare these values with the
// ones recorded at build time, so the value must match zlib's bit for bit.
//
//   std::int32_t crc = Vorex::CRC32Util::GetCrc32FromFile(path);                   // signed form
//   std::uint32_t c = Vorex::CRC32Util::Crc32Algorithm::Compute(bytes);            // unsigned form
//   c = Vorex::CRC32Util::Crc32Algorithm::Append(c, moreBytes);                   // continue it
//
// Threads: every static call may run on any thread at once. A Crc32Algorithm object belongs to one
// user at a time.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "framework/core/base/Exceptions.h"

namespace Platform {
class Stream;
}

namespace Vorex {

class CRC32Util {
public:
    // The reflected CRC-32 polynomial. Documentation of the variant; the arithmetic is libdeflate's, bit for bit
    // zlib's.
    static constexpr std::uint32_t Polynomial = 0xEDB88320u;
    // CRC of any data followed by its own CRC, least significant byte first.
    static constexpr std::uint32_t ResidueWithCrcAtEnd = 0x2144DF1Cu;
    // File checksums read this many bytes at a time and never hold the whole file. (Reads of 2 KiB
    // cost about 3.5 times the CRC itself in system calls; 64 KiB reads run at zlib's own speed.)
    static constexpr std::size_t FileChunkSize = 64 * 1024;

    // The prefix of the error that wraps every open or read failure of the file checksums.
    static constexpr const char* FileErrorPrefix = "GetMD5HashFromFile() fail, error:";

    // Raised for an offset, length or array size outside the array. ParamName() names the argument; the
    // message is one of the texts below, as given.
    using ArgumentOutOfRangeError = Vorex::Core::Collections::ArgumentOutOfRangeException;

    static constexpr const char* OutOfRangeMessage = "Specified argument was out of the range of valid values.";
    static constexpr const char* NoRoomForCrcMessage =
        "Length of data should be less than array length - 4 bytes of CRC data";
    static constexpr const char* InputTooShortMessage = "Input array should be 4 bytes at least";

    // CRC-32 of the file's bytes, its 32 bits as a signed value (0x80000000 and above are negative).
    // A missing file (or a directory) gives 0, like an empty file. Any other open or read failure is
    // raised as std::runtime_error with FileErrorPrefix followed by the I/O error's message. The file
    // is opened for reading only and closed on every path.
    static std::int32_t GetCrc32FromFile(const std::string& filePath);

    // Incremental CRC-32 with the shape of a hash object (32-bit hash, output order chosen at
    // construction) plus static helpers over finished CRC values.
    class Crc32Algorithm {
    public:
        static constexpr int HashSizeValue = 32; // bits

        explicit Crc32Algorithm(bool isBigEndian = true) : m_isBigEndian(isBigEndian) {}

        // Continues the finished CRC `initial` (0 for none) over `length` bytes of `input` from
        // `offset`. Raises ArgumentOutOfRangeError("length") for a negative offset or length or a
        // range past the end. A length of 0 returns `initial` unchanged.
        // Append(Append(0, A), B) equals Compute(A followed by B).
        static std::uint32_t Append(std::uint32_t initial, std::span<const std::uint8_t> input, std::int32_t offset,
                                    std::int32_t length);
        static std::uint32_t Append(std::uint32_t initial, std::span<const std::uint8_t> input);

        static std::uint32_t Compute(std::span<const std::uint8_t> input, std::int32_t offset, std::int32_t length);
        static std::uint32_t Compute(std::span<const std::uint8_t> input);
        // CRC of the stream from its current position to its end. Stream errors propagate.
        static std::uint32_t Compute(Platform::Stream& stream);

        // Computes the CRC of the range and stores it in the four bytes right after it, least
        // significant byte first. Raises ArgumentOutOfRangeError("length", NoRoomForCrcMessage) when
        // those four bytes do not fit in the array.
        static std::uint32_t ComputeAndWriteToEnd(std::span<std::uint8_t> input, std::int32_t offset,
                                                  std::int32_t length);
        // The CRC of all but the last four bytes, stored in the last four. Raises
        // ArgumentOutOfRangeError("input", InputTooShortMessage) for fewer than 4 bytes.
        static std::uint32_t ComputeAndWriteToEnd(std::span<std::uint8_t> input);

        // True when the range (data plus its four CRC bytes) carries a matching CRC at its end.
        static bool IsValidWithCrcAtEnd(std::span<const std::uint8_t> input, std::int32_t offset,
                                        std::int32_t lengthWithCrc);
        // The same over the whole array; fewer than 4 bytes raise InputTooShortMessage ("input").
        static bool IsValidWithCrcAtEnd(std::span<const std::uint8_t> input);

        int HashSize() const noexcept { return HashSizeValue; }
        bool IsBigEndian() const noexcept { return m_isBigEndian; }

        // Starts over: the current value becomes 0.
        void Initialize() noexcept { m_currentCrc = 0; }
        // Adds bytes to the running CRC. NOTE: the range is checked like Append's (an unchecked
        // range would read outside the array).
        void HashCore(std::span<const std::uint8_t> input, std::int32_t offset, std::int32_t length);
        // The running CRC as 4 bytes: most significant first when big-endian, else least first.
        // Does not reset; call Initialize to start another value.
        std::array<std::uint8_t, 4> HashFinal() const noexcept;

        // Whole-input conveniences: hash, take HashFinal, then Initialize again.
        std::array<std::uint8_t, 4> ComputeHash(std::span<const std::uint8_t> input);
        // Reads the stream from its current position to its end. Stream errors propagate.
        std::array<std::uint8_t, 4> ComputeHash(Platform::Stream& stream);

        // The running CRC so far (0 after Initialize).
        std::uint32_t CurrentValue() const noexcept { return m_currentCrc; }

    private:
        std::uint32_t m_currentCrc = 0;
        bool m_isBigEndian;
    };
};

} // namespace Vorex
