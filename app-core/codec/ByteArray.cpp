/*
 * Carries the buffer's storage changes, range-checked copies, string and varint decoding and
 * failure texts, behind the short inline reads and writes of the class. A write that lacks room
 * goes to TryAllocateMore, which picks the new size and has capacity(int32_t) swap the storage, so
 * pointers into the old storage must not be kept across writes. Reads compare the wanted length
 * with the unread bytes first and leave the read position as it was on failure. Both directions
 * share one storage pointer, which refers either to the buffer's own memory or to a caller's
 * array.
 */
#include "app-core/codec/ByteArray.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace OrbCore {

namespace {

constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();

// Length 5 from index 2 of 4 bytes gives "len5 and index2 is error, b.Length=4".
std::string RangeText(int32_t len, int32_t index, size_t length) {
    return "len" + std::to_string(len) + " and index" + std::to_string(index) +
           " is error, b.Length=" + std::to_string(length);
}

} // namespace

ByteArray::ByteArray(std::vector<uint8_t>* data, CodingType type) : _endingType(type) {
    if (data == nullptr)
        throw ArgumentException(kByteArrayNullBytes, "data");
    if (data->size() > static_cast<size_t>(kMaxInt32))
        throw ArgumentOutOfRangeException("ByteArray storage above 2147483647 bytes", "data");
    _bytes = data->data();
    _length = static_cast<int32_t>(data->size());
    // Starts at the end, so the wrapped bytes can be read at once. The next write finds no room
    // and moves to own storage, unless Clear or SetWritePosition lowered the position first; then
    // it writes into the caller's array.
    _writeOffset = _length;
    _capacity = _length;
}

ByteArray::ByteArray(int32_t capacity, CodingType type) : _endingType(type) {
    if (capacity < 0)
        throw ArgumentOutOfRangeException("ByteArray capacity below zero", "capacity");
    // The trailing parentheses zero the bytes. Capacity 0 is accepted here, unlike in
    // capacity(int32_t); a first write of 4 bytes then grows it to 132.
    _own.reset(new uint8_t[static_cast<size_t>(capacity)]());
    _bytes = _own.get();
    _length = capacity;
    _capacity = capacity;
}

void ByteArray::capacity(int32_t value) {
    if (value < 1)
        throw ArgumentException(kCapacityNotPositive, "value");
    if (value == _capacity)
        return;
    _capacity = value;
    // Lowering the capacity only pulls the positions back. The storage keeps its length, so
    // raising the capacity again within that length neither allocates nor clears the old bytes.
    _readOffset = std::min(_readOffset, value);
    _writeOffset = std::min(_writeOffset, value);
    if (_length < value) {
        // Only the bytes past the copied ones need zeroing: the +128 rule makes this copy often.
        std::unique_ptr<uint8_t[]> grown(new uint8_t[static_cast<size_t>(value)]);
        // An empty wrapped vector may have a null data pointer, which memcpy must not get even for
        // zero bytes.
        if (_writeOffset > 0)
            std::memcpy(grown.get(), _bytes, static_cast<size_t>(_writeOffset));
        std::memset(grown.get() + _writeOffset, 0, static_cast<size_t>(value - _writeOffset));
        // Frees the previous own storage, so it has to follow the copy. A wrapped caller's array
        // is merely let go, not freed.
        _own = std::move(grown);
        _bytes = _own.get();
        _length = value;
    }
}

// The limit is the capacity, not the write position. A read position past the written bytes is
// accepted, and reads then fail until writing catches up.
void ByteArray::SetReadPosition(int32_t v) {
    if (v < 0 || v > _capacity)
        throw ArgumentOutOfRangeException(
            "read position " + std::to_string(v) + " outside 0.." + std::to_string(_capacity), "v");
    _readOffset = v;
}

void ByteArray::SetWritePosition(int32_t v) {
    if (v < 0 || v > _capacity)
        throw ArgumentOutOfRangeException(
            "write position " + std::to_string(v) + " outside 0.." + std::to_string(_capacity), "v");
    _writeOffset = v;
}

void ByteArray::Clear() {
    _readOffset = 0;
    _writeOffset = 0;
}

void ByteArray::Trim() {
    if (_length == 0 || _readOffset < 1 || _writeOffset < 1)
        return;
    // A read position set past the write position leaves nothing unread.
    const int32_t unread = std::max(0, _writeOffset - _readOffset);
    // Source and destination may overlap, hence memmove. With read position 3 and write position
    // 10, 7 bytes move to the start and the positions become 0 and 7.
    std::memmove(_bytes, _bytes + _readOffset, static_cast<size_t>(unread));
    _writeOffset = unread;
    _readOffset = 0;
}

void ByteArray::Expend(int32_t needSize) {
    // Computed in 64 bits so the sum cannot overflow. Capacity 100, write position 90 and needSize
    // 30 give a shortfall of 20 and a new capacity of 140.
    const int64_t shortfall = int64_t{_writeOffset} + needSize - _capacity;
    const int64_t wanted = _capacity + 2 * shortfall;
    if (shortfall > 0 && wanted <= kMaxInt32)
        capacity(static_cast<int32_t>(wanted));
}

void ByteArray::TryAllocateMore(int64_t newCapacity) {
    // The sound form of a write past 2,147,483,647: refused before anything is written.
    if (newCapacity > kMaxInt32)
        throw std::length_error("ByteArray cannot hold more than 2147483647 bytes");
    // newCapacity is where the write would end. Ending exactly at the capacity grows too: 100 of
    // 100 becomes 228.
    if (newCapacity < _capacity)
        return;
    // The spare room shrinks near the limit so that the sum still fits int32_t: an end at
    // 2147483600 gets 47 extra bytes, not 128.
    capacity(static_cast<int32_t>(newCapacity + std::min<int64_t>(128, kMaxInt32 - newCapacity)));
}

void ByteArray::BadSource(size_t length, int32_t len, int32_t index) {
    if (length > kMaxBytes)
        throw std::length_error("ByteArray cannot hold more than 2147483647 bytes");
    throw ArgumentOutOfRangeException(RangeText(len, index, length), "len");
}

void ByteArray::ShortStringTooLong() {
    throw ArgumentException(kShortStringTooLong, "str");
}

void ByteArray::NotEnough() {
    throw std::runtime_error(kBytesNotEnough);
}

uint32_t ByteArray::ReadVarint32_u() {
    // Walks a copy of the position: a varint cut short or too long consumes nothing.
    int32_t offset = _readOffset;
    if (_writeOffset - offset >= 5) { // all five there: no bounds check per byte
        const uint8_t* in = _bytes + offset;
        uint32_t result = 0;
        for (int i = 0; i < 5; ++i) {
            // Seven bits per byte, lowest group first: 0xAC 0x02 gives 44 + (2 << 7) = 300, which
            // ReadVarint32 then turns from zigzag into 150.
            result |= uint32_t{in[i] & 0x7Fu} << (7 * i);
            if ((in[i] & 0x80) == 0) {
                _readOffset = offset + i + 1;
                return result;
            }
        }
        throw std::runtime_error(kVarintTooLong);
    }
    uint32_t result = 0;
    for (int shift = 0;; shift += 7) {
        // Fewer than five bytes are left here, so a varint cut off after a continuation byte ends
        // in this check.
        if (offset >= _writeOffset)
            NotEnough();
        const uint8_t b = _bytes[offset++];
        result |= uint32_t{b & 0x7Fu} << shift;
        if ((b & 0x80) == 0)
            break;
        if (shift == 28)
            throw std::runtime_error(kVarintTooLong);
    }
    _readOffset = offset;
    return result;
}

void ByteArray::writeBytes(std::span<const uint8_t> b, int32_t index, int32_t len) {
    // The size is capped so that BadSource reports the range error here even for a source above
    // the 32-bit limit.
    if (len < 1 || index < 0 || int64_t(b.size()) - index < len)
        BadSource(std::min(b.size(), kMaxBytes), len, index);
    Append(b.data() + index, len);
}

void ByteArray::writeUTF8StrLong(std::optional<std::string_view> str) {
    if (!str) {
        // Always four bytes, even with varints enabled, because ReadPrefixed(4) reads the length
        // in that fixed form.
        _writeInt32(-1);
        return;
    }
    if (str->size() > static_cast<size_t>(kMaxInt32))
        throw std::length_error("ByteArray cannot hold more than 2147483647 bytes");
    _writeInt32(static_cast<int32_t>(str->size()));
    Append(reinterpret_cast<const uint8_t*>(str->data()), static_cast<int32_t>(str->size()));
}

std::vector<uint8_t> ByteArray::readBytes(int32_t len) {
    if (len < 1)
        return {};
    DataCheck(len); // before the allocation: a length from outside may be anything
    std::vector<uint8_t> target(static_cast<size_t>(len));
    readBytes(target);
    return target;
}

void ByteArray::readBytes(std::span<uint8_t> target, int32_t start, int32_t len) {
    if (target.empty() || start < 0 || len < 0 || static_cast<size_t>(len) > target.size())
        return;
    // Skipped and copied bytes are checked together and both are consumed: start 2 and len 3 need
    // 5 unread bytes. With len 0 the call only skips.
    DataCheck(int64_t{start} + len);
    if (len > 0)
        std::memcpy(target.data(), _bytes + _readOffset + start, static_cast<size_t>(len));
    _readOffset += start + len;
}

std::optional<std::string> ByteArray::ReadString(int64_t len) {
    if (len == -1)
        return std::nullopt;
    if (len < 0)
        NotEnough();
    // Also checked for length 0, so even an empty string fails while the read position is past the
    // write position.
    DataCheck(len);
    if (len == 0)
        return std::string();
    std::string text(reinterpret_cast<const char*>(_bytes + _readOffset), static_cast<size_t>(len));
    _readOffset += static_cast<int32_t>(len);
    return text;
}

std::optional<std::string> ByteArray::ReadPrefixed(int32_t prefix) {
    // The length is looked at where it stands and consumed only with its string.
    DataCheck(prefix);
    const int32_t start = _readOffset;
    const int64_t len = prefix == 2 ? int64_t{readInt16()} : int64_t{_readInt32()};
    // A length of -1 passes as the null string. For a prefix of 10 with 4 bytes behind it, the
    // position goes back to the prefix before the throw.
    if (len < -1 || (len > 0 && int64_t{_writeOffset} - _readOffset < len)) {
        _readOffset = start;
        NotEnough();
    }
    return ReadString(len);
}

// Takes a length the caller already has, so a failure does not step back over a prefix as
// ReadPrefixed does.
std::optional<std::string> ByteArray::readUTF8Str(int16_t len) {
    return ReadString(len);
}

std::optional<std::string> ByteArray::readUTF8StrLong() {
    return ReadPrefixed(4);
}

std::optional<std::string> ByteArray::readUTF8StrLong(int32_t len) {
    return ReadString(len);
}

std::vector<uint8_t> ByteArray::getReadBytes() const {
    if (_writeOffset < 1)
        return {};
    return {_bytes, _bytes + _writeOffset};
}

void ByteArray::copyBytes(std::span<uint8_t> target, int32_t start, int32_t len) const {
    if (start < 0 || len < 0)
        throw ArgumentOutOfRangeException(RangeText(len, start, static_cast<size_t>(_length)),
                                          start < 0 ? "start" : "len");
    // Negative lengths must be refused before this cast, which would turn them into huge sizes.
    if (target.size() < static_cast<size_t>(len))
        throw ArgumentException(kTargetShorterThanLength, "target");
    // Measured against the storage, not the write position, so bytes that were never written can
    // be copied as well.
    if (int64_t{_length} < int64_t{start} + len)
        throw ArgumentException(kDataShorterThanRange, "len");
    if (len > 0)
        std::memcpy(target.data(), _bytes + start, static_cast<size_t>(len));
}

// Without separators different contents can look alike: 1, 23 and 12, 3 both give "123".
std::string ByteArray::byteStr() const {
    std::string out;
    for (int32_t i = 0; i < _length; ++i)
        out += std::to_string(_bytes[i]);
    return out;
}

std::string ByteArray::byteStrHex() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte, the last space included: 0x0A, 0xFF gives "0A FF " with a space
    // at the end.
    out.reserve(static_cast<size_t>(_length) * 3);
    for (int32_t i = 0; i < _length; ++i) {
        out += kDigits[_bytes[i] >> 4];
        out += kDigits[_bytes[i] & 0xF];
        out += ' ';
    }
    return out;
}

} // namespace OrbCore
