// client/serialization/codec/BuiltInWrappers.h
//
// The 45 built-in wrappers: for each basic type a scalar wrapper (the value alone; a string carries its own
// presence byte), an array wrapper and a list wrapper (presence byte, element count as a tagged integer, then the
// elements). Elements are written as the scalar is: 8- and 16-bit integers, char16_t, float, double and Decimal
// raw (an array of them as one block), bool as one byte (1 true), 32- and 64-bit integers tagged, strings with
// their presence byte and length, date-times as 8-byte OLE dates.
// Decoding: at the end of data, or for presence other than 1, null; the end of data after the presence byte, or
// a count of 0, an empty container. A count larger than the remaining bytes can hold reads the elements that are
// there and leaves the reader at the end.
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "client/serialization/codec/Reader.h"
#include "client/serialization/codec/Writer.h"
#include "client/serialization/wrappers/KavoWrapperBase.h"

namespace Kavo::Serialization {

namespace detail {

// One element of a built-in wrapper: how it is written and read, its least size in bytes, and whether an array
// of it is one raw block.
template <class T> struct ElementCodec {
    static constexpr bool kBlock = !std::is_same_v<T, bool>;
    static constexpr std::int32_t kMinSize = static_cast<std::int32_t>(sizeof(T));
    static void Write(Writer& writer, const T& value) { writer.Write(value); }
    static T Read(Reader& reader) {
        if constexpr (std::is_same_v<T, bool>)
            return reader.ReadBool();
        else
            return reader.template Read<T>(static_cast<std::int32_t>(sizeof(T)));
    }
};
template <class T>
requires(std::is_integral_v<T> && (sizeof(T) == 4 || sizeof(T) == 8)) struct ElementCodec<T> {
    static constexpr bool kBlock = false;
    static constexpr std::int32_t kMinSize = 2;
    static void Write(Writer& writer, T value) { writer.CompressAndWrite(value); }
    static T Read(Reader& reader) { return reader.DecompressAndReadNumber<T>(); }
};
template <> struct ElementCodec<DateTime> {
    static constexpr bool kBlock = false;
    static constexpr std::int32_t kMinSize = 8;
    static void Write(Writer& writer, DateTime value) { writer.Write(value); }
    static DateTime Read(Reader& reader) { return reader.ReadDateTime(); }
};
template <> struct ElementCodec<std::string> {
    static constexpr bool kBlock = false;
    static constexpr std::int32_t kMinSize = 1;
    static void Write(Writer& writer, const std::string& value) { writer.Write(value); }
    static std::string Read(Reader& reader) {
        std::string text;
        (void)reader.ReadString(text); // null: empty
        return text;
    }
};
template <> struct ElementCodec<std::optional<std::string>> {
    static constexpr bool kBlock = false;
    static constexpr std::int32_t kMinSize = 1;
    static void Write(Writer& writer, const std::optional<std::string>& value) { writer.Write(value); }
    static std::optional<std::string> Read(Reader& reader) { return reader.ReadString(); }
};

// Reads a count of elements of codec E into `out` (a vector or an Array).
template <class E, class C> void ReadElements(Reader& reader, C& out) {
    const std::int32_t count = reader.ReadLength();
    if (count <= 0)
        return;
    // Never more elements than the remaining bytes can hold.
    const std::int32_t fits = std::min(count, reader.Remaining() / ElementCodec<E>::kMinSize);
    if constexpr (ElementCodec<E>::kBlock) {
        out.resize(static_cast<std::size_t>(fits));
        reader.ReadToBuffer(out.data(), fits * ElementCodec<E>::kMinSize);
    } else {
        out.reserve(static_cast<std::size_t>(fits));
        for (std::int32_t i = 0; i < count && !reader.EndOfReader(); ++i)
            out.push_back(ElementCodec<E>::Read(reader));
    }
    if (fits < count)
        reader.SkipToEnd();
}

template <class E, class C> void WriteElements(Writer& writer, const C& elements) {
    writer.CompressAndWrite(static_cast<std::int32_t>(elements.size()));
    if constexpr (ElementCodec<E>::kBlock) {
        writer.Write(reinterpret_cast<const std::uint8_t*>(elements.data()),
                     static_cast<std::int32_t>(elements.size() * sizeof(E)));
    } else {
        for (const auto& element : elements)
            ElementCodec<E>::Write(writer, element);
    }
}

// The non-generic pair of a final wrapper W bound to W's own Serialize and Deserialize: one virtual call per
// value, not two.
template <class W, class T> class DirectWrapper : public KavoWrapperBase<T> {
public:
    DirectWrapper() { this->m_leaf = true; } // basic values and sequences of them: no nested dispatch
    void SerializeValue(const void* val, Writer& writer) override {
        static_cast<W*>(this)->W::Serialize(static_cast<const T*>(val), writer);
    }
    void DeserializeValue(Reader& reader, const Slot& slot) override {
        this->Store(slot, static_cast<W*>(this)->W::Deserialize(reader));
    }
};

} // namespace detail

// The value alone.
template <class T> class ScalarWrapper final : public detail::DirectWrapper<ScalarWrapper<T>, T> {
public:
    void Serialize(const T* val, Writer& writer) override {
        if constexpr (std::is_same_v<T, std::string>) {
            if (val == nullptr) {
                writer.Write(Format::kNull);
                return;
            }
        }
        // Not `val ? *val : T{}`: that copies the value (a string: an allocation) for every write.
        if (val != nullptr)
            detail::ElementCodec<T>::Write(writer, *val);
        else
            detail::ElementCodec<T>::Write(writer, T{});
    }
    std::optional<T> Deserialize(Reader& reader) override {
        if constexpr (std::is_same_v<T, std::string>)
            return reader.ReadString();
        else
            return detail::ElementCodec<T>::Read(reader);
    }
    // A string field held directly is read in place (its storage reused); null leaves it empty, as SetNull does.
    void DeserializeValue(Reader& reader, const Slot& slot) override {
        if constexpr (std::is_same_v<T, std::string>) {
            if (slot.ops == &detail::kHolderOps<std::string>) {
                auto& text = *static_cast<std::string*>(slot.storage);
                if (!reader.ReadString(text))
                    text = std::string();
                return;
            }
        }
        detail::DirectWrapper<ScalarWrapper<T>, T>::DeserializeValue(reader, slot);
    }
};

// Presence, count, elements; C is Array<E> or std::vector<E>.
template <class C, class E = typename C::value_type>
class SequenceWrapper final : public detail::DirectWrapper<SequenceWrapper<C, E>, C> {
public:
    void Serialize(const C* val, Writer& writer) override {
        if (val == nullptr) {
            writer.Write(Format::kNull);
            return;
        }
        writer.Write(Format::kPresent);
        detail::WriteElements<E>(writer, *val);
    }
    std::optional<C> Deserialize(Reader& reader) override {
        if (reader.EndOfReader() || reader.ReadByte() != Format::kPresent)
            return std::nullopt;
        C elements;
        detail::ReadElements<E>(reader, elements);
        return elements;
    }
};

template <class E> using ArrayWrapper = SequenceWrapper<Array<E>>;
template <class E> using ListWrapper = SequenceWrapper<std::vector<E>>;

using ByteWrapper = ScalarWrapper<std::uint8_t>;
using ByteArrWrapper = ArrayWrapper<std::uint8_t>;
using ByteListWrapper = ListWrapper<std::uint8_t>;
using SByteWrapper = ScalarWrapper<std::int8_t>;
using SByteArrWrapper = ArrayWrapper<std::int8_t>;
using SByteListWrapper = ListWrapper<std::int8_t>;
using ShortWrapper = ScalarWrapper<std::int16_t>;
using ShortArrWrapper = ArrayWrapper<std::int16_t>;
using ShortListWrapper = ListWrapper<std::int16_t>;
using UShortWrapper = ScalarWrapper<std::uint16_t>;
using UShortArrWrapper = ArrayWrapper<std::uint16_t>;
using UShortListWrapper = ListWrapper<std::uint16_t>;
using IntWrapper = ScalarWrapper<std::int32_t>;
using IntArrWrapper = ArrayWrapper<std::int32_t>;
using IntListWrapper = ListWrapper<std::int32_t>;
using UIntWrapper = ScalarWrapper<std::uint32_t>;
using UIntArrWrapper = ArrayWrapper<std::uint32_t>;
using UIntListWrapper = ListWrapper<std::uint32_t>;
using LongWrapper = ScalarWrapper<std::int64_t>;
using LongArrWrapper = ArrayWrapper<std::int64_t>;
using LongListWrapper = ListWrapper<std::int64_t>;
using ULongWrapper = ScalarWrapper<std::uint64_t>;
using ULongArrWrapper = ArrayWrapper<std::uint64_t>;
using ULongListWrapper = ListWrapper<std::uint64_t>;
using FloatWrapper = ScalarWrapper<float>;
using FloatArrWrapper = ArrayWrapper<float>;
using FloatListWrapper = ListWrapper<float>;
using DoubleWrapper = ScalarWrapper<double>;
using DoubleArrWrapper = ArrayWrapper<double>;
using DoubleListWrapper = ListWrapper<double>;
using DecimalWrapper = ScalarWrapper<Decimal>;
using DecimalArrWrapper = ArrayWrapper<Decimal>;
using DecimalListWrapper = ListWrapper<Decimal>;
using StringWrapper = ScalarWrapper<std::string>;
using StringArrWrapper = ArrayWrapper<std::string>;
using StringListWrapper = ListWrapper<std::string>;
using CharWrapper = ScalarWrapper<char16_t>;
using CharArrWrapper = ArrayWrapper<char16_t>;
using CharListWrapper = ListWrapper<char16_t>;
using BoolWrapper = ScalarWrapper<bool>;
using BoolArrWrapper = ArrayWrapper<bool>;
using BoolListWrapper = ListWrapper<bool>;
using DateTimeWrapper = ScalarWrapper<DateTime>;
using DateTimeArrWrapper = ArrayWrapper<DateTime>;
using DateTimeListWrapper = ListWrapper<DateTime>;

} // namespace Kavo::Serialization
