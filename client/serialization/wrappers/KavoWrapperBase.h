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
    void DeserializeValue(Reader& reader, const Slot& slot) override { Store(slot, this->Deserialize(reader)); }

protected:
    // Puts a decoded value into `slot`: nothing for a discarding slot, null for std::nullopt. A slot over a T
    // itself (a field of the type) takes the value by one move, which is what emplacing a fresh T and moving the
    // value into it comes to.
    void Store(const Slot& slot, std::optional<T>&& value) {
        if (slot.IsDiscard())
            return;
        if (!value) {
            slot.SetNull();
            return;
        }
        if (slot.ops == &detail::kHolderOps<T>) {
            *static_cast<T*>(slot.storage) = std::move(*value);
            return;
        }
        *static_cast<T*>(slot.Emplace(WrappedType())) = std::move(*value);
    }
};

} // namespace Kavo::Serialization
