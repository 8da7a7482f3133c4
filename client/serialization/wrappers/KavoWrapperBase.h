// client/serialization/wrappers/KavoWrapperBase.h
//
// KavoWrapperBase<T> — the common base of wrappers: implements the non-generic interface through the typed
// Serialize and Deserialize that a wrapper writes.
#pragma once
#include <optional>
#include <utility>

#include "client/serialization/model/TypeOf.h"
#include "client/serialization/wrappers/IKavoWrapper.h"

namespace Kavo::Serialization {

template <class T> class KavoWrapperBase : public IKavoWrapper<T> {
public:
    Type WrappedType() const override { return TypeOf<T>(); }
    void SerializeValue(const void* val, Writer& writer) override {
        this->Serialize(static_cast<const T*>(val), writer);
    }
    void DeserializeValue(Reader& reader, const Slot& slot) override {
        std::optional<T> value = this->Deserialize(reader);
        if (slot.IsDiscard())
            return;
        if (!value) {
            slot.SetNull();
            return;
        }
        *static_cast<T*>(slot.Emplace(WrappedType())) = std::move(*value);
    }
};

} // namespace Kavo::Serialization
