// app-core/codec/ByteArray.h
//
// ByteArray — the game code's binary reader and writer: one growable byte buffer with an independent read
// position and write position. Multi-byte values are laid out in the buffer's byte order (BIG, most significant
// byte first, unless chosen otherwise); writeInt32/readInt32 switch to the zigzag variable-length form while
// varints are enabled. The byte layout of every operation is a stored format (messages, saved data): keep it.
//
// Promises:
// - 0 <= read position, write position <= capacity <= storage length, always. Set*Position refuses anything
//   else, so no read and no write ever touches memory outside the storage.
// - A failed read moves nothing: the read position stays where it was (strings and varints included, whose
//   length or continuation bytes were looked at). A failed write leaves the write position where it was.
// - Reads check the unread bytes before anything else: a length prefix beyond them fails with "bytes not
//   enough" before any storage for it is allocated.
// - Writes grow the storage to the need + at most 128 bytes; callers that know the size call Expend first.
// Strings are UTF-8 bytes in and out, unchanged; null strings are std::nullopt. In place of a null byte array a
// read returns an empty vector.
// Errors: a refused argument is the core's ArgumentException, a refused index, length or position its
// ArgumentOutOfRangeException (app-core/collections/CoreErrors.h); a read short of bytes is std::runtime_error.
// Threads: one thread at a time; ByteArrayPool may be shared when made concurrent.
#pragma once
#include "app-core/collections/CoreErrors.h"
#include "native/core/memory/CopySmall.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace OrbCore {

// The byte order of the multi-byte values of one buffer.
enum class CodingType : int32_t {
    BIG = 0,   // most significant byte first
    SMALL = 1, // least significant byte first
};

// Failure texts, quoted by callers and tests.
inline constexpr const char* kByteArrayNullBytes = "ByteArray cannot get a null bytes[]";
inline constexpr const char* kCapacityNotPositive = "capactiy must greater zero";
inline constexpr const char* kBytesNotEnough = "bytes not enough";
inline constexpr const char* kTargetShorterThanLength = "target buffer lenght is less than set length";
inline constexpr const char* kDataShorterThanRange = "data buffer lenght is less than start+length";
// A UTF-8 string whose byte count does not fit the signed 16-bit length of writeUTF8Str.
inline constexpr const char* kShortStringTooLong = "string too long for a 16-bit length";
// A varint whose fifth byte still asks for more: no writer makes one.
inline constexpr const char* kVarintTooLong = "varint longer than 5 bytes";

class ByteArray {
public:
    // Wraps the caller's array in place (not copied) until a write needs more room, when the buffer moves to storage
    // of its own; write position and capacity = its length. The array must outlive the wrapping or the first growth.
    // Throws ArgumentException(kByteArrayNullBytes) when data is null.
    explicit ByteArray(std::vector<uint8_t>* data, CodingType type = CodingType::BIG);
    // New zeroed storage of `capacity` bytes, both positions 0. A negative capacity is ArgumentOutOfRangeException.
    explicit ByteArray(int32_t capacity, CodingType type = CodingType::BIG);

    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;

    int32_t readOffset() const { return _readOffset; }
    int32_t writeOffset() const { return _writeOffset; }
    // The storage itself (its whole length, which may exceed the capacity); a growth replaces it.
    std::span<uint8_t> bytes() { return {_bytes, static_cast<size_t>(_length)}; }
    std::span<const uint8_t> bytes() const { return {_bytes, static_cast<size_t>(_length)}; }
    int32_t writeSpace() const { return _capacity - _writeOffset; }
    int32_t dataAvailable() const { return _writeOffset - _readOffset; }
    CodingType endingType() const { return _endingType; }
    bool varintEnabled() const { return enableVarint; }

    int32_t capacity() const { return _capacity; }
    // value < 1: ArgumentException(kCapacityNotPositive). Lowers positions above `value` to it; replaces a
    // storage shorter than `value` by zeroed storage of exactly `value` bytes, the written bytes copied over.
    void capacity(int32_t value);

    // ArgumentOutOfRangeException, positions unchanged, for a value outside 0 to the capacity.
    void SetReadPosition(int32_t v);
    void SetWritePosition(int32_t v);
    // Both positions to 0; storage, capacity and settings stay.
    void Clear();
    // Moves the unread bytes to the start of the storage when both positions are at least 1.
    void Trim();
    // Makes room for `needSize` more bytes at twice the shortfall; nothing when there is room or it would overflow.
    void Expend(int32_t needSize);
    void SetVarintEnabled(bool enable) { enableVarint = enable; }
    // Byte order used from here on (a pooled buffer is handed out with BIG again).
    void SetCodingType(CodingType type) { _endingType = type; }

    void writeByte(uint8_t a) { PutFixed(a); }
    void writeBool(bool a) { PutFixed(uint8_t{a ? uint8_t{1} : uint8_t{0}}); }
    void writeInt16(int16_t a) { PutFixed(static_cast<uint16_t>(a)); }
    void writeInt32(int32_t a) {
        if (enableVarint)
            WriteVarint32(a);
        else
            _writeInt32(a);
    }
    void writeInt64(int64_t a) { PutFixed(static_cast<uint64_t>(a)); }
    void writeFloat(float a) { PutFixed(std::bit_cast<uint32_t>(a)); }
    void WriteVarint32(int32_t i32) { WriteVarint32_u(intToZigZag(i32)); }
    // len < 1, index < 0 or fewer than `len` source bytes from `index` (an empty source among them):
    // ArgumentOutOfRangeException "len{len} and index{index} is error, b.Length={length}".
    void writeBytes(std::span<const uint8_t> b, int32_t index, int32_t len);
    // The first `writeLen` bytes of the source, 0 meaning all of it. An empty source, or writeLen negative or above
    // the source length: ArgumentOutOfRangeException (the text above, index 0).
    void writeBytes(std::span<const uint8_t> b, int32_t writeLen = 0) {
        if (b.empty() || writeLen < 0 || static_cast<size_t>(writeLen) > b.size() || b.size() > kMaxBytes)
            BadSource(b.size(), writeLen, 0);
        Append(b.data(), writeLen == 0 ? static_cast<int32_t>(b.size()) : writeLen);
    }
    // 16-bit length then the bytes; null writes length -1, "" length 0. A string of 32,768 bytes or more is refused
    // with ArgumentException(kShortStringTooLong), nothing written.
    void writeUTF8Str(std::optional<std::string_view> str) {
        if (!str) {
            writeInt16(-1);
            return;
        }
        if (str->size() > 32767)
            ShortStringTooLong();
        const auto size = static_cast<int32_t>(str->size());
        const int32_t pos = _writeOffset;
        // Room for both at once grows nothing, as room for each in turn would not; else each as its own write.
        if (2 + size >= _capacity - pos) [[unlikely]] {
            writeInt16(static_cast<int16_t>(size));
            Append(reinterpret_cast<const uint8_t*>(str->data()), size);
            return;
        }
        const uint16_t prefix = Ordered(static_cast<uint16_t>(size));
        uint8_t* out = _bytes + pos;
        std::memcpy(out, &prefix, 2);
        framework::Native::core::CopySmall(out + 2, reinterpret_cast<const uint8_t*>(str->data()),
                                           static_cast<size_t>(size));
        _writeOffset = pos + 2 + size;
    }
    // As writeUTF8Str with the fixed 4-byte length, even while varints are enabled.
    void writeUTF8StrLong(std::optional<std::string_view> str);

    // Every read throws std::runtime_error(kBytesNotEnough) when the unread bytes are too few, moving nothing.
    uint8_t readByte() { return GetFixed<uint8_t>(); }
    // True only for the byte 1.
    bool readBool() { return GetFixed<uint8_t>() == 1; }
    int16_t readInt16() { return static_cast<int16_t>(GetFixed<uint16_t>()); }
    int32_t readInt32() { return enableVarint ? ReadVarint32() : _readInt32(); }
    int64_t readInt64() { return static_cast<int64_t>(GetFixed<uint64_t>()); }
    float readFloat() { return std::bit_cast<float>(GetFixed<uint32_t>()); }
    // Also fails (kVarintTooLong, nothing moved) when the fifth byte still has its top bit set.
    int32_t ReadVarint32() {
        // All five bytes there: no bounds check per byte; the rest (near the end, too long) out of line.
        if (_writeOffset - _readOffset >= 5) {
            const uint8_t* in = _bytes + _readOffset;
            uint32_t result = 0;
            for (int i = 0; i < 5; ++i) {
                result |= uint32_t{in[i] & 0x7Fu} << (7 * i);
                if ((in[i] & 0x80) == 0) {
                    _readOffset += i + 1;
                    return zigzagToInt(result);
                }
            }
        }
        return zigzagToInt(ReadVarint32_u());
    }
    // A new array of `len` unread bytes; empty (in place of null) when len < 1.
    std::vector<uint8_t> readBytes(int32_t len);
    void readBytes(std::span<uint8_t> target) {
        const int32_t len = static_cast<int32_t>(std::min<size_t>(target.size(), kMaxBytes));
        if (len == 0)
            return;
        DataCheck(len);
        const int32_t next = _readOffset + len;
        framework::Native::core::CopySmall(target.data(), _bytes + _readOffset, static_cast<size_t>(len));
        _readOffset = next;
    }
    // Skips `start` unread bytes and copies the next `len` into target[0..len). Nothing happens, nothing is
    // consumed, when target is empty, start or len is negative, or len exceeds the target's length.
    void readBytes(std::span<uint8_t> target, int32_t start, int32_t len);
    // Length by readInt16: -1 gives null, 0 "", any other negative length fails with kBytesNotEnough.
    std::optional<std::string> readUTF8Str() {
        // The common case inline: a length that is there, with its bytes.
        if (int64_t{_writeOffset} - _readOffset >= 2) {
            uint16_t raw;
            std::memcpy(&raw, _bytes + _readOffset, 2);
            const int32_t len = static_cast<int16_t>(Ordered(raw));
            if (len >= 0 && _writeOffset - _readOffset - 2 >= len) {
                const char* at = reinterpret_cast<const char*>(_bytes + _readOffset + 2);
                _readOffset += 2 + len;
                return std::string(at, static_cast<size_t>(len));
            }
        }
        return ReadPrefixed(2);
    }
    std::optional<std::string> readUTF8Str(int16_t len);
    // Length in the fixed 4-byte form.
    std::optional<std::string> readUTF8StrLong();
    std::optional<std::string> readUTF8StrLong(int32_t len);

    // A copy of storage bytes 0 up to the write position (not from the read position); empty when nothing written.
    std::vector<uint8_t> getReadBytes() const;
    // Storage bytes [start, start + len) into target[0..len). Negative start or len: ArgumentOutOfRangeException;
    // target shorter than len: ArgumentException(kTargetShorterThanLength); storage shorter than start + len:
    // ArgumentException(kDataShorterThanRange).
    void copyBytes(std::span<uint8_t> target, int32_t start, int32_t len) const;
    // The decimal value of every storage byte, without separators.
    std::string byteStr() const;
    // Every storage byte as two upper-case hexadecimal digits and one space.
    std::string byteStrHex() const;

protected:
    void _writeInt32(int32_t a) { PutFixed(static_cast<uint32_t>(a)); }
    int32_t _readInt32() { return static_cast<int32_t>(GetFixed<uint32_t>()); }

private:
    void DataCheck(int64_t readCount) const {
        if (int64_t{_writeOffset} - _readOffset < readCount)
            NotEnough();
    }
    [[noreturn]] static void NotEnough();
    // Grows when a write would end at or past the capacity (the +128 rule); refuses more than 2,147,483,647 bytes.
    void TryAllocateMore(int64_t newCapacity);
    // The storage for `count` more bytes at `pos` (the write position, read once by the caller), grown first when
    // needed. Growth never moves the write position. The writers keep the position in a local and store it once
    // after their bytes: a byte store may alias the members, so rereading them after it would cost a load each.
    uint8_t* Room(int32_t pos, int32_t count) {
        // capacity - write position never overflows: both stay within 0..capacity.
        if (count >= _capacity - pos) [[unlikely]]
            TryAllocateMore(int64_t{pos} + count);
        return _bytes + pos;
    }
    // Unsigned values to and from this buffer's byte order.
    template <class U> U Ordered(U v) const {
        if constexpr (sizeof(U) == 1) {
            return v;
        } else {
            const bool swap = (_endingType == CodingType::BIG) == (std::endian::native == std::endian::little);
            if (!swap)
                return v;
            if constexpr (sizeof(U) == 2)
                return __builtin_bswap16(v);
            else if constexpr (sizeof(U) == 4)
                return __builtin_bswap32(v);
            else
                return __builtin_bswap64(v);
        }
    }
    template <class U> void PutFixed(U v) {
        static_assert(std::is_unsigned_v<U>);
        v = Ordered(v);
        const int32_t pos = _writeOffset;
        std::memcpy(Room(pos, sizeof(U)), &v, sizeof(U));
        _writeOffset = pos + static_cast<int32_t>(sizeof(U));
    }
    template <class U> U GetFixed() {
        DataCheck(sizeof(U));
        U v;
        std::memcpy(&v, _bytes + _readOffset, sizeof(U));
        _readOffset += static_cast<int32_t>(sizeof(U));
        return Ordered(v);
    }
    static constexpr size_t kMaxBytes = 2147483647;
    [[noreturn]] static void BadSource(size_t length, int32_t len, int32_t index);
    [[noreturn]] static void ShortStringTooLong();
    void Append(const uint8_t* data, int32_t count) {
        const int32_t pos = _writeOffset;
        framework::Native::core::CopySmall(Room(pos, count), data, static_cast<size_t>(count));
        _writeOffset = pos + count;
    }
    void WriteVarint32_u(uint32_t n) {
        const int32_t pos = _writeOffset;
        // Growth depends on where the write ends; with room for the longest form no length can grow it, so the
        // length need not be known before the bytes.
        if (8 >= _capacity - pos) [[unlikely]] {
            WriteVarint32Near(pos, n);
            return;
        }
        // Room for eight bytes: the groups are spread into one word and stored with the bytes after them as they
        // were (they stay visible in the storage), so the length costs no branch: lengths vary from value to
        // value, and a loop on them mispredicts.
        const auto count = static_cast<int32_t>(((32 - std::countl_zero(n | 1u)) * 9 + 64) / 64);
        const uint64_t v = n;
        const uint64_t groups =
            (v & 0x7Fu) | (v << 1 & 0x7F00u) | (v << 2 & 0x7F0000u) | (v << 3 & 0x7F000000u) | (v << 4 & 0x7F00000000u);
        const uint64_t keep = ~uint64_t{0} << (8 * count);
        const uint64_t more = 0x8080808080u & ~(keep >> 8); // every byte but the last
        uint8_t* out = _bytes + pos;
        uint64_t word;
        std::memcpy(&word, out, 8);
        word = (word & keep) | groups | more;
        std::memcpy(out, &word, 8);
        _writeOffset = pos + count;
    }
    // The byte-at-a-time form, for the end of the room (which it grows first when needed).
    void WriteVarint32Near(int32_t pos, uint32_t n) {
        uint8_t* out = Room(pos, 1 + (31 - std::countl_zero(n | 1u)) / 7);
        int32_t count = 0;
        while (n >= 0x80) {
            out[count++] = static_cast<uint8_t>((n & 0x7F) | 0x80);
            n >>= 7;
        }
        out[count++] = static_cast<uint8_t>(n);
        _writeOffset = pos + count;
    }
    uint32_t ReadVarint32_u();
    // A string of the length prefix `prefix` bytes wide at the read position; nothing moves when it fails.
    std::optional<std::string> ReadPrefixed(int32_t prefix);
    std::optional<std::string> ReadString(int64_t len);
    static uint32_t intToZigZag(int32_t n) { return (static_cast<uint32_t>(n) << 1) ^ static_cast<uint32_t>(n >> 31); }
    static int32_t zigzagToInt(uint32_t n) { return static_cast<int32_t>((n >> 1) ^ (0u - (n & 1u))); }

    CodingType _endingType;
    std::unique_ptr<uint8_t[]> _own; // the storage when this buffer made it
    uint8_t* _bytes;                 // the storage: _own's, or the wrapped caller's array
    int32_t _length;                 // storage length
    bool enableVarint = false;
    int32_t _readOffset = 0;
    int32_t _writeOffset = 0;
    int32_t _capacity;
};

} // namespace OrbCore
