// client/serialization/model/Object.h
//
// Object — the plain object type: a shared, type-erased value that carries its run-time type, or null. A member
// or element declared as Object is written as its value's type, and Deserializer::Deserialize(Type, ...) returns
// one. Copies share the value.
#pragma once
#include <memory>
#include <utility>

#include "client/serialization/model/TypeDescriptor.h"

namespace Kavo::Serialization {

class Object {
public:
    Object() = default;
    Object(std::shared_ptr<void> value, Type type) : m_value(std::move(value)), m_type(m_value ? type : nullptr) {}

    // A box holding a copy of `value`; T is a registered type (TypeOf.h).
    template <class T> static Object Box(T value);
    // A box sharing `value`, typed by its run-time type where that is registered.
    template <class T> static Object From(std::shared_ptr<T> value);

    bool IsNull() const { return m_value == nullptr; }
    explicit operator bool() const { return !IsNull(); }
    // The value's type; null for the null object.
    Type GetType() const { return m_type; }
    const void* Get() const { return m_value.get(); }
    void* Get() { return m_value.get(); }
    const std::shared_ptr<void>& Shared() const { return m_value; }

    // The value as a T (its own type or a registered base of it), or null when it holds no T.
    template <class T> const T* As() const;
    template <class T> T* As();

private:
    std::shared_ptr<void> m_value;
    Type m_type = nullptr;
};

} // namespace Kavo::Serialization
