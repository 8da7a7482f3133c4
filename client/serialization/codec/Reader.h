// client/serialization/codec/Reader.h
//
// Reader — the decoding cursor: owns a private copy of one serialized buffer (inflated first for Zlib) and reads
// the Kavo format's values from it, handing nested values to the deserializer's dispatch.
// - Running out of data is not an error: every read checks EndOfReader once before it starts and then gives the
//   zero value, null or an empty container, consuming nothing. A value whose bytes run past the data gives the
//   zero value (or what was read of a collection) and leaves the position at the end: no read ever touches a byte
//   beyond Length().
// - A tag that is no CompressType raises InvalidOperationException("invalid compress type"), the position just
//   past it; a tag wider than the integer it is read into raises InvalidOperationException(kTagWiderThanTarget).
// - Collections never allocate more elements than the remaining bytes can hold.
// Threads: one thread at a time; pooled readers are handed between threads by ObjectPool's lock.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <queue>
#include <span>
#include <stack>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "client/serialization/format/KavoFormat.h"
#include "client/serialization/io/ExtensibleBuffer.h"
#include "client/serialization/model/TypeOf.h"
#include "client/serialization/shared/Exceptions.h"

namespace Kavo::Serialization {

class Reader {
public:
    static constexpr std::uint16_t BufferBlockSize = 65535;
    // A tagged integer whose tag names more bytes than its target holds (a 64-bit tag read into 32 bits).
    static constexpr const char* kTagWiderThanTarget = "compressed integer is wider than its target";

    Reader() = default;
    Reader(std::span<const std::uint8_t> data, std::int32_t outputLength, CompressOption option) {
        Init(data, outputLength, option);
    }
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Zlib: inflates all of `data` (corrupt data raises Platform::IOException); NoCompression: copies the first
    // `outputLength` bytes of `data` (more than it holds raises ArgumentOutOfRangeException("outputLength"));
    // Lz4: Platform::NotSupportedException("not support lz4 yet"); any other option changes nothing.
    void Init(std::span<const std::uint8_t> data, std::int32_t outputLength, CompressOption compressOption);

    bool EndOfReader() const { return m_position >= m_length; }
    std::int32_t Position() const { return m_position; }
    std::int32_t Length() const { return m_length; }
    std::int32_t Remaining() const { return m_length - m_position; }
    CompressOption Option() const { return m_option; }
    // Marks the data as cut short: what follows reads as the end.
    void SkipToEnd() { m_position = m_length; }

    // --- Fixed-width values ---
    std::uint8_t ReadByte() { return Raw<std::uint8_t>(); }
    std::int8_t ReadSByte() { return Raw<std::int8_t>(); }
    // True only for the byte 1.
    bool ReadBool() { return Raw<std::uint8_t>() == 1; }
    char16_t ReadChar() { return Raw<char16_t>(); }
    std::int16_t ReadInt16() { return Raw<std::int16_t>(); }
    std::uint16_t ReadUInt16() { return Raw<std::uint16_t>(); }
    std::int32_t ReadInt32() { return Raw<std::int32_t>(); }
    std::uint32_t ReadUInt32() { return Raw<std::uint32_t>(); }
    std::int64_t ReadInt64() { return Raw<std::int64_t>(); }
    std::uint64_t ReadUInt64() { return Raw<std::uint64_t>(); }
    float ReadSingle() { return Raw<float>(); }
    float ReadFloat() { return Raw<float>(); }
    double ReadDouble() { return Raw<double>(); }
    Decimal ReadDecimal();
    // The zero date-time at the end of data; a double outside the OLE range raises
    // ArgumentException("Not a legal OleAut date.").
    DateTime ReadDateTime();
    // `len` raw bytes into a T (at most its size; the rest stays zero); the zero value at the end of data.
    template <class T>
    requires std::is_trivially_copyable_v<T> T Read(std::int32_t len) {
        T val{};
        Read(val, len);
        return val;
    }
    template <class T>
    requires std::is_trivially_copyable_v<T>
    void Read(T& val, std::int32_t len) {
        if (EndOfReader() || len <= 0) {
            val = T{};
            return;
        }
        const auto width = static_cast<std::int32_t>(len < static_cast<std::int32_t>(sizeof(T)) ? len : sizeof(T));
        if (Remaining() < len) {
            val = T{};
            SkipToEnd();
            return;
        }
        std::memcpy(&val, m_data + m_position, static_cast<std::size_t>(width));
        m_position += len;
    }

    // --- Tagged integers ---
    // The tag at the position, which advances by one; the caller checks EndOfReader first.
    CompressType GetCompressType();
    // The tagged value widened to 64 bits (sign-extended for a signed tag); 0 at the end of data.
    std::uint64_t DecompressAndReadNumber();
    // A tagged value into `result`, which receives exactly the value (its other bytes are cleared for an unsigned
    // tag and set for a signed one); 0 at the end of data.
    template <class T>
    requires(std::is_integral_v<T> && (sizeof(T) == 4 || sizeof(T) == 8)) void DecompressAndReadNumber(T& result) {
        result = static_cast<T>(ReadTagged(sizeof(T)));
    }
    template <class T>
    requires(std::is_integral_v<T> && (sizeof(T) == 4 || sizeof(T) == 8)) T DecompressAndReadNumber() {
        T result = 0;
        DecompressAndReadNumber(result);
        return result;
    }
    // An element count or string length; 0 at the end of data.
    std::int32_t ReadLength() { return EndOfReader() ? 0 : DecompressAndReadNumber<std::int32_t>(); }

    // --- Enums ---
    // By the type code of the enum's underlying type: 8 and 16 bits raw (sign-extended for signed codes), 32 and
    // 64 bits tagged; 0 at the end of data or for another code.
    std::uint64_t DecompressAndReadEnum(Type enumType);
    template <class E>
    requires std::is_enum_v<E> E DecompressAndReadEnum() {
        E val{};
        DecompressAndReadEnum(val);
        return val;
    }
    template <class E>
    requires std::is_enum_v<E>
    void DecompressAndReadEnum(E& val) {
        const Type type = TypeOf<E>();
        type->EnumFromBits(&val, DecompressAndReadEnum(type));
    }

    // --- Strings and byte blocks ---
    // `len` bytes; std::nullopt at the end of data.
    std::optional<std::vector<std::uint8_t>> ReadBytes(std::int32_t len);
    // `len` bytes to `ptr`; what lies past the data is left as zero bytes and the position goes to the end.
    void ReadToBuffer(void* ptr, std::int32_t len);
    // std::nullopt for the null string and at the end of data.
    std::optional<std::string> ReadString();
    // The same into `out`, whose storage is reused: false, with `out` unchanged, where ReadString gives
    // std::nullopt.
    bool ReadString(std::string& out);

    // --- Nested values ---
    // The value at the position by the deserializer's full dispatch for `type`.
    Object ReadCommonVal(Type type);
    template <class T> T ReadCommonVal() {
        T val{};
        ReadInto(TypeOf<T>(), SlotOf(val));
        return val;
    }
    // Decodes the value at the position into `slot` by the full dispatch for `type`.
    void ReadInto(Type type, const Slot& slot);

    // --- Collections ---
    // As the deserializer reads these types (a wrapper first for arrays and lists).
    Object ReadArray(Type type) { return ReadCommonVal(type); }
    Object ReadList(Type type) { return ReadCommonVal(type); }
    Object ReadDictionary(Type type) { return ReadCommonVal(type); }
    // The reflected-collection form: presence, count and per element a type hash code (a registered type
    // assignable to the element type selects that type) and the element. std::nullopt at the end of data or for
    // presence 0.
    template <class T> std::optional<Array<T>> ReadArray() { return ReadReflected<Array<T>>(); }
    template <class T> std::optional<std::vector<T>> ReadList() { return ReadReflected<std::vector<T>>(); }
    template <class T> std::optional<std::unordered_set<T>> ReadHashSet() {
        return ReadReflected<std::unordered_set<T>>();
    }
    template <class T> std::optional<std::queue<T>> ReadQueue() { return ReadReflected<std::queue<T>>(); }
    // The writer stores a stack from top to bottom; the first element read is on top again.
    template <class T> std::optional<std::stack<T>> ReadStack() { return ReadReflected<std::stack<T>>(); }
    template <class K, class V> std::optional<std::unordered_map<K, V>> ReadDictionary() {
        return ReadReflected<std::unordered_map<K, V>>();
    }
    // The reflected-collection form of container type `type` into `slot`.
    void ReadCollection(Type type, const Slot& slot);

    const std::uint8_t* Data() const { return m_data; }
    std::span<const std::uint8_t> Span() const { return {Data(), static_cast<std::size_t>(m_length)}; }

private:
    template <class T> T Raw() {
        T val{};
        Read(val, sizeof(T));
        return val;
    }
    // A tagged value for a target of `width` bytes, as 64 bits. Inline, so that a read of a known width is a
    // table-free switch on the tag and one load of its payload.
    std::uint64_t ReadTagged(std::size_t width) {
        if (EndOfReader())
            return 0;
        const std::uint8_t* at = m_data + m_position;
        const unsigned index = static_cast<unsigned>(at[0]) - static_cast<unsigned>(CompressType::Byte);
        if (index >= 8)
            ThrowAfterTag(Format::kInvalidCompressType);
        // Tags go in pairs of one width each: Byte and SByte 1, then 2, 4 and 8 bytes.
        const std::size_t payload = std::size_t{1} << (index / 2);
        if (payload > width)
            ThrowAfterTag(kTagWiderThanTarget);
        if (static_cast<std::size_t>(Remaining() - 1) < payload) {
            SkipToEnd();
            return 0;
        }
        m_position += 1 + static_cast<std::int32_t>(payload);
        ++at;
        switch (index) {
        case 0:
            return at[0];
        case 1:
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(at[0])));
        case 2:
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(LoadLE<2>(at))));
        case 3:
            return LoadLE<2>(at);
        case 4:
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(LoadLE<4>(at))));
        case 5:
            return LoadLE<4>(at);
        default:
            return LoadLE<8>(at);
        }
    }
    // `N` little-endian bytes at `at`, widened.
    template <std::size_t N> static std::uint64_t LoadLE(const std::uint8_t* at) {
        if constexpr (std::endian::native == std::endian::little) {
            using Word =
                std::conditional_t<N == 2, std::uint16_t, std::conditional_t<N == 4, std::uint32_t, std::uint64_t>>;
            Word word;
            std::memcpy(&word, at, N);
            return word;
        } else {
            std::uint64_t bits = 0;
            for (std::size_t i = 0; i < N; ++i)
                bits |= static_cast<std::uint64_t>(at[i]) << (8 * i);
            return bits;
        }
    }
    // Steps past the tag at the position and raises InvalidOperationException(message).
    [[noreturn]] void ThrowAfterTag(const char* message);
    template <class C> std::optional<C> ReadReflected() {
        std::optional<C> result;
        ReadCollection(TypeOf<C>(), SlotOf(result));
        return result;
    }
    void Fill(const std::uint8_t* data, std::int32_t length, CompressOption option);
    void Guard(bool poison);

    std::unique_ptr<Shared::IO::ExtensibleBuffer<std::uint8_t>> m_buffer;
    // The buffer's bytes, kept beside it for the per-value reads (the buffer never moves while it is read).
    const std::uint8_t* m_data = nullptr;
    std::int32_t m_position = 0;
    std::int32_t m_length = 0;
    CompressOption m_option = CompressOption::Zlib;
};

} // namespace Kavo::Serialization
