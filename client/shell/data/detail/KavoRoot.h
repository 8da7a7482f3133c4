// client/shell/data/detail/KavoRoot.h
//
// The Kavo bytes of one root value the local data store keeps: bool, integers of every width, char16_t, float,
// double, enums and UTF-8 strings (stored as UTF-16) are written here; a type marked HookedOnly goes through its
// custom hooks (CustomHooks<T>, as ASerializer::Init registers for big integers); every other type (registered
// classes, arrays, lists, dictionaries, sets) through the serializer's object model. Whole-buffer compression
// follows the format's non-compressible-root rule (client/serialization/format/WholeBuffer.h). Not for use outside
// client/shell/data.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "client/serialization/codec/Deserializer.h"
#include "client/serialization/codec/Serializer.h"
#include "client/serialization/format/KavoFormat.h"
#include "client/serialization/format/WholeBuffer.h"
#include "client/serialization/shared/Utf16.h"

namespace Vorex::Shell::detail {

inline constexpr const char* kValueCutShort = "The stored bytes end before the value";
inline constexpr const char* kNoHooks = "No custom importer or exporter is registered for the type";

// A type's own encode and decode pair. The exporter reads from `data` at `position` and moves it on.
template <class T> struct CustomHooks {
    static inline std::function<void(std::vector<std::uint8_t>&, const T&)> importer;
    static inline std::function<T(std::span<const std::uint8_t>, std::size_t&)> exporter;
};

// Types encoded only by their custom hooks (never by the object model), such as the big integer.
template <class T> inline constexpr bool HookedOnly = false;

template <class T>
inline constexpr bool IsBuiltinRoot = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string>;

template <class T> void AppendScalar(std::vector<std::uint8_t>& out, const T& value) {
    namespace F = Kavo::Serialization::Format;
    std::uint8_t bytes[F::kMaxTaggedSize];
    std::size_t n;
    if constexpr (std::is_enum_v<T>)
        n = F::WriteEnum(bytes, value);
    else if constexpr (std::is_integral_v<T> && sizeof(T) >= 4 && !std::is_same_v<T, char32_t>)
        n = F::WriteTagged(bytes, value);
    else
        n = F::WriteRaw(bytes, value);
    out.insert(out.end(), bytes, bytes + n);
}

template <class T> T Required(std::optional<T> value) {
    if (!value)
        throw std::runtime_error(kValueCutShort);
    return *value;
}

template <class T> T ReadScalar(std::span<const std::uint8_t> data, std::size_t& position) {
    namespace F = Kavo::Serialization::Format;
    if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        return static_cast<T>(ReadScalar<U>(data, position));
    } else if constexpr (std::is_integral_v<T> && sizeof(T) >= 4 && !std::is_same_v<T, char32_t>) {
        return static_cast<T>(Required(F::ReadTagged(data, position)).bits);
    } else {
        return Required(F::ReadRaw<T>(data, position));
    }
}

// The stored bytes of `value`.
template <class T> std::vector<std::uint8_t> EncodeRoot(const T& value) {
    namespace F = Kavo::Serialization::Format;
    using Kavo::Serialization::CompressOption;
    std::vector<std::uint8_t> bytes;
    if constexpr (std::is_same_v<T, std::string>) {
        // ASCII is its own UTF-16 units: widened in place of the general decoding, which dominated a save.
        const bool ascii =
            std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const std::u16string text =
            ascii ? std::u16string(value.begin(), value.end()) : Kavo::Shared::Util::ToUtf16(value);
        bytes.resize(F::StringSize(std::u16string_view(text)));
        F::WriteString(bytes.data(), std::u16string_view(text));
    } else if constexpr (IsBuiltinRoot<T>) {
        AppendScalar(bytes, value);
    } else if constexpr (HookedOnly<T>) {
        if (!CustomHooks<T>::importer)
            throw std::logic_error(kNoHooks);
        CustomHooks<T>::importer(bytes, value);
    } else {
        return Kavo::Serialization::Serializer::Serialize(value, CompressOption::Zlib);
    }
    return F::StoreBuffer(bytes, F::RootCompressOption<T>(CompressOption::Zlib));
}

// A root this header writes itself, from its loaded bytes.
template <class T> T DecodeOwnRoot(std::span<const std::uint8_t> bytes) {
    namespace F = Kavo::Serialization::Format;
    std::size_t position = 0;
    if constexpr (std::is_same_v<T, std::string>) {
        if (bytes.empty())
            throw std::runtime_error(kValueCutShort);
        std::optional<std::u16string> text = F::ReadString(bytes, position);
        if (!text && bytes[0] == F::kPresent)
            throw std::runtime_error(kValueCutShort);
        return text ? Kavo::Shared::Util::ToUtf8(*text) : std::string(); // a null string reads as the empty one
    } else if constexpr (IsBuiltinRoot<T>) {
        return ReadScalar<T>(bytes, position);
    } else {
        if (!CustomHooks<T>::exporter)
            throw std::logic_error(kNoHooks);
        return CustomHooks<T>::exporter(bytes, position);
    }
}

// The value of the stored bytes; raises on bytes that hold none.
template <class T> T DecodeRoot(std::span<const std::uint8_t> stored) {
    namespace F = Kavo::Serialization::Format;
    using Kavo::Serialization::CompressOption;
    if constexpr (!IsBuiltinRoot<T> && !HookedOnly<T>) {
        // The object model's types are read by its deserializer, from the stored bytes as they are.
        return Kavo::Serialization::Deserializer::Deserialize<T>(stored, CompressOption::Zlib);
    } else {
        // A root stored uncompressed is read where it lies: loading it would only copy it.
        if constexpr (F::RootCompressOption<T>(CompressOption::Zlib) == CompressOption::NoCompression)
            return DecodeOwnRoot<T>(stored);
        else
            return DecodeOwnRoot<T>(F::LoadBuffer(stored, F::RootCompressOption<T>(CompressOption::Zlib)));
    }
}

} // namespace Vorex::Shell::detail
