// client/serialization/codegen/CodeGenSupport.h
//
// What code-generated helpers call besides the writer and the reader: a member's value as the pointer a helper's
// Serialize takes, whatever holds it (the value itself, std::optional or std::shared_ptr), a decoded value put
// into such a holder or handed to a property's setter, and the raw byte-array read that matches the writer's raw
// byte-array write (length, then the bytes, no presence byte).
#pragma once
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "client/serialization/codec/Reader.h"
#include "client/serialization/model/Array.h"
#include "client/serialization/model/ConstMgr.h"

namespace Kavo::Serialization::CodeGen {

template <class T> const T* PtrOf(const T& value) {
    return &value;
}
template <class T> const T* PtrOf(const std::optional<T>& value) {
    return value ? &*value : nullptr;
}
template <class T> const T* PtrOf(const std::shared_ptr<T>& value) {
    return value.get();
}

// `decoded` is std::optional<X> (none for the null value) or a plain X.
template <class H, class D> void Assign(H& holder, D&& decoded) {
    using Decoded = std::remove_cvref_t<D>;
    if constexpr (requires {
                      typename Decoded::value_type;
                      decoded.has_value();
                  } &&
                  !std::is_same_v<Decoded, std::remove_cvref_t<H>>) {
        using X = typename Decoded::value_type;
        if constexpr (std::is_same_v<H, std::optional<X>>)
            holder = std::forward<D>(decoded);
        else if constexpr (std::is_same_v<H, std::shared_ptr<X>>)
            holder = decoded ? std::make_shared<X>(std::move(*decoded)) : nullptr;
        else
            holder = decoded ? H(std::move(*decoded)) : H();
    } else {
        holder = std::forward<D>(decoded);
    }
}

// Calls `setter` (of the target's class or a base) on `target` with `decoded` turned into its parameter type.
template <class T, class C, class R, class P, class D> void SetVia(T& target, R (C::*setter)(P), D&& decoded) {
    std::remove_cvref_t<P> value{};
    Assign(value, std::forward<D>(decoded));
    (target.*setter)(std::move(value));
}

// The writer's raw byte-array form back: a length, then that many bytes. Data cut short gives what is there.
inline Array<std::uint8_t> ReadRawBytes(Reader& reader) {
    const std::int32_t length = reader.ReadLength();
    auto bytes = reader.ReadBytes(length < 0 ? 0 : length);
    return bytes ? Array<std::uint8_t>(std::move(*bytes)) : Array<std::uint8_t>();
}

} // namespace Kavo::Serialization::CodeGen
