// client/serialization/codec/Writer.h
//
// Writer — the encoding cursor: appends the bytes of the Kavo format to a growable unmanaged buffer and at the end
// stores them (ToBytes), compressed or not by its CompressOption. The serializer drives it; wrappers,
// code-generated helpers and custom importers call its operations directly.
// - The buffer grows by whole BufferBlockSize steps and is kept across uses: Init starts again at offset 0.
// - Fixed-width writes are raw and little-endian; CompressAndWrite writes tagged integers (KavoFormat.h).
// - Write(collection) writes the reflected-collection form: presence, count, and per element the type hash code
//   of its run-time type and the element by the full dispatch. A null element raises NullReferenceException.
// - Write(Array<std::uint8_t>) and Write(span of bytes) write a length and the bytes, with no presence byte.
// Threads: one thread at a time. The serializer keeps a thread's writer for that thread's next top-level call and
// otherwise hands writers between threads through ObjectPool's lock.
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
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "client/serialization/format/KavoFormat.h"
#include "client/serialization/io/ExtensibleBuffer.h"
#include "client/serialization/model/TypeOf.h"

namespace Kavo::Serialization {

class Writer {
public:
    static constexpr std::uint16_t BufferBlockSize = 65535;
    // The element of a reflected collection that is null: it has no run-time type to write.
    static constexpr const char* kNullElement = "A null element of a collection has no type to write";

    // Empty; Init must run before writing.
    Writer() = default;
    explicit Writer(CompressOption option) { Init(option); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Position 0 and `compressOption`; the first Init takes an idle byte buffer of BufferBlockSize steps from its
    // pool or makes one, later ones keep the buffer.
    void Init(CompressOption compressOption);
    // The stored bytes of everything written: Zlib compresses them, NoCompression copies them, Lz4 raises
    // Platform::NotSupportedException("not support lz4 yet"); any other option gives the empty array.
    std::vector<std::uint8_t> ToBytes();

    std::int32_t Position() const { return m_position; }
    CompressOption Option() const { return m_option; }
    const Shared::IO::ExtensibleBuffer<std::uint8_t>* Buffer() const { return m_buffer.get(); }

    // --- Fixed-width values ---
    void Write(std::uint8_t num) { Put(num); }
    void Write(std::int8_t num) { Put(num); }
    void Write(bool value) { Put(static_cast<std::uint8_t>(value ? 1 : 0)); }
    void Write(char16_t value) { Put(value); }
    void Write(std::int16_t num) { Put(num); }
    void Write(std::uint16_t num) { Put(num); }
    void Write(std::int32_t num) { Put(num); }
    void Write(std::uint32_t num) { Put(num); }
    void Write(float value) { Put(value); }
    void Write(std::int64_t num) { Put(num); }
    void Write(std::uint64_t num) { Put(num); }
    void Write(double value) { Put(value); }
    // The OLE Automation date as a double.
    void Write(DateTime value);
    // flags, hi, lo, mid.
    void Write(const Decimal& d);
    // The first `len` bytes of `val` as stored in memory (at most its size).
    template <class T>
    requires std::is_trivially_copyable_v<T>
    void Write(const T& val, std::uint8_t len) { Append(&val, len < sizeof(T) ? len : sizeof(T)); }

    // --- Tagged integers ---
    void CompressAndWrite(std::uint64_t num) { Tagged(Format::UnsignedTag(num), num); }
    void CompressAndWrite(std::uint32_t num) { Tagged(Format::UnsignedTag(num), num); }
    void CompressAndWrite(std::int64_t num) { Tagged(Format::SignedTag(num), static_cast<std::uint64_t>(num)); }
    void CompressAndWrite(std::int32_t num) { Tagged(Format::SignedTag(num), static_cast<std::uint64_t>(num)); }

    // --- Enums ---
    // `val` is the enum value widened to 64 bits; written by the type code of `type` (its underlying type's):
    // 8 and 16 bits raw, 32 and 64 bits tagged by the signedness of the code; other codes write nothing.
    void CompressAndWriteEnum(Type type, std::uint64_t val);
    template <class E>
    requires std::is_enum_v<E>
    void CompressAndWriteEnum(E val) {
        const Type type = TypeOf<E>();
        CompressAndWriteEnum(type, type->EnumToBits(&val));
    }
    // A boxed enum, by its own type.
    void CompressAndWriteEnum(const Object& val);

    // --- Strings and byte blocks ---
    // Presence, length in bytes (tagged), UTF-16 code units of the UTF-8 text.
    void Write(std::string_view val);
    void Write(const std::string& val) { Write(std::string_view(val)); }
    void Write(const char* val) { Write(std::string_view(val)); }
    // std::nullopt is the null string (one byte 0).
    void Write(const std::optional<std::string>& val);
    // The length (tagged) and the bytes, no presence byte.
    void Write(std::span<const std::uint8_t> data);
    void Write(const Array<std::uint8_t>& data) { Write(std::span<const std::uint8_t>(data)); }
    // `len` raw bytes.
    void Write(const std::uint8_t* data, std::int32_t len) { Append(data, static_cast<std::size_t>(len)); }

    // --- Nested values ---
    // Appends `val` by the serializer's full dispatch for `type`, uncompressed.
    void WriteCommonVal(Type type, ConstValue val);
    template <class T> void WriteCommonVal(const T& val) { WriteCommonVal(TypeOf<T>(), StaticValueOf(val)); }
    template <class T> void WriteCommonVal(Type type, const T& val) { WriteCommonVal(type, StaticValueOf(val)); }

    // --- Reflected collections ---
    template <class T> void Write(const Array<T>& arr) { WriteCollection(TypeOf<Array<T>>(), &arr); }
    template <class T> void Write(const std::vector<T>& lst) { WriteCollection(TypeOf<std::vector<T>>(), &lst); }
    template <class T> void Write(const std::unordered_set<T>& lst) {
        WriteCollection(TypeOf<std::unordered_set<T>>(), &lst);
    }
    template <class T> void Write(const std::queue<T>& lst) { WriteCollection(TypeOf<std::queue<T>>(), &lst); }
    template <class T> void Write(const std::stack<T>& lst) { WriteCollection(TypeOf<std::stack<T>>(), &lst); }
    template <class K, class V> void Write(const std::unordered_map<K, V>& dictionary) {
        WriteCollection(TypeOf<std::unordered_map<K, V>>(), &dictionary);
    }
    // The reflected-collection form of the container at `container`, of container type `type`; null writes 0.
    void WriteCollection(Type type, const void* container);

private:
    // Ensures room for `n` bytes at the position and returns where they go.
    std::uint8_t* Room(std::size_t n) {
        if (!Fits(n)) [[unlikely]]
            Grow(m_position + static_cast<std::int32_t>(n));
        return m_buffer->Data() + m_position;
    }
    // The buffer's EnsureCapacity(index), out of line: the writes that fit stay small enough to be inlined.
    [[gnu::noinline, gnu::cold]] void Grow(std::int32_t index);
    // Whether `n` bytes at the position fit as Room asks (it would not grow the buffer).
    bool Fits(std::size_t n) const { return m_position + static_cast<std::int32_t>(n) < m_buffer->TotalLength(); }
    // A fixed-width value: a store of known size, not a call to memcpy. A write that does not fit goes to a
    // function of its own, so that the one that fits keeps nothing across a call (no registers saved).
    template <class T> void Put(T value) {
        static_assert(std::endian::native == std::endian::little, "the format is little-endian");
        if (!Fits(sizeof(T))) [[unlikely]]
            return PutAfterGrowing(value);
        std::memcpy(m_buffer->Data() + m_position, &value, sizeof(T));
        m_position += static_cast<std::int32_t>(sizeof(T));
    }
    template <class T> [[gnu::noinline, gnu::cold]] void PutAfterGrowing(T value) {
        Grow(m_position + static_cast<std::int32_t>(sizeof(T)));
        Put(value);
    }
    void Append(const void* bytes, std::size_t n) {
        if (n == 0)
            return; // an empty run may come without storage
        std::memcpy(Room(n), bytes, n);
        m_position += static_cast<std::int32_t>(n);
    }
    // The tag and all eight payload bytes in two stores; the position moves past the tag's width only, so the
    // bytes beyond it are overwritten by what comes next (the room is there: kMaxTaggedSize).
    void Tagged(CompressType tag, std::uint64_t bits) {
        if (!Fits(Format::kMaxTaggedSize)) [[unlikely]]
            return TaggedAfterGrowing(tag, bits);
        m_position += static_cast<std::int32_t>(StoreTagged(m_buffer->Data() + m_position, tag, bits));
    }
    // Stores the tag and all eight payload bytes at `out` (kMaxTaggedSize bytes of room); returns the tagged
    // integer's width, past which the caller writes on.
    static std::size_t StoreTagged(std::uint8_t* out, CompressType tag, std::uint64_t bits) {
        static_assert(std::endian::native == std::endian::little, "the format is little-endian");
        out[0] = static_cast<std::uint8_t>(tag);
        std::memcpy(out + 1, &bits, sizeof bits);
        return 1 + Format::PayloadWidth(tag);
    }
    [[gnu::noinline, gnu::cold]] void TaggedAfterGrowing(CompressType tag, std::uint64_t bits);

    std::unique_ptr<Shared::IO::ExtensibleBuffer<std::uint8_t>> m_buffer;
    CompressOption m_option = CompressOption::Zlib;
    std::int32_t m_position = 0; // the next byte's index, and the count written
};

} // namespace Kavo::Serialization
