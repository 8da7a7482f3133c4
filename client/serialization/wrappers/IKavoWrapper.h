// client/serialization/wrappers/IKavoWrapper.h
//
// IKavoWrapper — a hand-written encode and decode pair for one exact type, consulted before any reflection.
// - IKavoWrapper<> is the non-generic interface through which the serializer calls every wrapper: SerializeValue
//   takes the value by address (null for the null value) and DeserializeValue decodes into a slot (the forms the
//   boxed operations take in the format's peers).
// - IKavoWrapper<T> adds the typed pair: Serialize of a T (null pointer: the null value) and Deserialize, which
//   gives std::nullopt for the null value.
// Wrappers hold no per-call state and may run on several threads with separate readers and writers.
#pragma once
#include <optional>

#include "client/serialization/SerializationFwd.h"
#include "client/serialization/model/TypeDescriptor.h"

namespace Kavo::Serialization {

template <> class IKavoWrapper<void> {
public:
    virtual ~IKavoWrapper() = default;
    // The type whose values this wrapper encodes; WrapperManifest registers it under that type only.
    virtual Type WrappedType() const = 0;
    // `val` points at a value of WrappedType(), or is null.
    virtual void SerializeValue(const void* val, Writer& writer) = 0;
    // Decodes one value into `slot`, whose declared type is WrappedType() or a base of it.
    virtual void DeserializeValue(Reader& reader, const Slot& slot) = 0;
    // True for a wrapper that never reaches the codec's dispatch for a nested value (the built-in ones), so that
    // a member it encodes needs no nesting count of its own.
    bool IsLeaf() const { return m_leaf; }

protected:
    bool m_leaf = false;
};

template <class T> class IKavoWrapper : public IKavoWrapper<> {
public:
    virtual void Serialize(const T* val, Writer& writer) = 0;
    virtual std::optional<T> Deserialize(Reader& reader) = 0;
};

} // namespace Kavo::Serialization
