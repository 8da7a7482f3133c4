// platform/android/AndroidJavaObject.h
//
// AndroidJavaObject — a handle to an instance on the Java side (a HostObject of the JavaBridge).
// Made from a class name and constructor arguments (the class's factory), or returned by a call.
// Call<T>(method, args...) converts the arguments (bool, integers, float, double, strings,
// AndroidJavaObject) and the result (void, bool, int32, int64, float, double, std::string,
// AndroidJavaObject); a result of another type raises JavaException. Dispose() or the destructor
// releases the handle (counted by JavaBridge::OpenHandleCount). Movable, not copyable.
// Threads: one handle is used by one thread at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/android/JavaBridge.h"

namespace Platform {

class AndroidJavaObject;

namespace detail {

template <class> inline constexpr bool kNoJavaType = false;

template <class A> JavaValue ToJavaValue(A&& value);

// Converts a call result; raises JavaException naming `where` on a type mismatch.
template <class T> T FromJavaValue(JavaValue value, const std::string& where);

[[noreturn]] void ThrowResultType(const std::string& where, const JavaValue& value, const char* wanted);

} // namespace detail

class AndroidJavaObject {
public:
    // A null object.
    AndroidJavaObject() = default;
    // new className(args...) through the registered class's factory. Raises JavaException when the
    // class is missing or construction fails.
    template <class... A>
    explicit AndroidJavaObject(const std::string& className, A&&... args)
        : AndroidJavaObject(Construct(className, {detail::ToJavaValue(std::forward<A>(args))...})) {}
    // Takes a handle on `object` (null gives a null object).
    explicit AndroidJavaObject(std::shared_ptr<HostObject> object);
    ~AndroidJavaObject();
    AndroidJavaObject(AndroidJavaObject&& other) noexcept;
    AndroidJavaObject& operator=(AndroidJavaObject&& other) noexcept;
    AndroidJavaObject(const AndroidJavaObject&) = delete;
    AndroidJavaObject& operator=(const AndroidJavaObject&) = delete;

    template <class T = void, class... A> T Call(const std::string& method, A&&... args) {
        return detail::FromJavaValue<T>(Invoke(method, {detail::ToJavaValue(std::forward<A>(args))...}),
                                        m_className + "." + method);
    }

    // Releases the handle; later calls raise JavaException. Safe to call twice.
    void Dispose();
    bool IsNull() const { return m_object == nullptr; }
    const std::string& ClassName() const { return m_className; }
    const std::shared_ptr<HostObject>& Object() const { return m_object; }

private:
    static std::shared_ptr<HostObject> Construct(const std::string& className, std::vector<JavaValue> args);
    JavaValue Invoke(const std::string& method, std::vector<JavaValue> args);

    std::shared_ptr<HostObject> m_object;
    std::string m_className;
};

namespace detail {

template <class A> JavaValue ToJavaValue(A&& value) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, JavaValue>)
        return value;
    else if constexpr (std::is_same_v<D, bool>)
        return static_cast<bool>(value);
    else if constexpr (std::is_integral_v<D> && sizeof(D) <= 4)
        return static_cast<std::int32_t>(value);
    else if constexpr (std::is_integral_v<D>)
        return static_cast<std::int64_t>(value);
    else if constexpr (std::is_same_v<D, float>)
        return value;
    else if constexpr (std::is_same_v<D, double>)
        return value;
    else if constexpr (std::is_same_v<D, AndroidJavaObject>)
        return value.Object();
    else if constexpr (std::is_convertible_v<A, std::string>)
        return std::string(std::forward<A>(value));
    else
        static_assert(kNoJavaType<D>, "no Java type for this argument");
}

template <class T> T FromJavaValue(JavaValue value, const std::string& where) {
    if constexpr (std::is_void_v<T>) {
        (void)value;
        (void)where;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (auto* v = std::get_if<bool>(&value))
            return *v;
        ThrowResultType(where, value, "boolean");
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        if (auto* v = std::get_if<std::int32_t>(&value))
            return *v;
        ThrowResultType(where, value, "int");
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        if (auto* v = std::get_if<std::int64_t>(&value))
            return *v;
        if (auto* v = std::get_if<std::int32_t>(&value))
            return *v;
        ThrowResultType(where, value, "long");
    } else if constexpr (std::is_same_v<T, float>) {
        if (auto* v = std::get_if<float>(&value))
            return *v;
        ThrowResultType(where, value, "float");
    } else if constexpr (std::is_same_v<T, double>) {
        if (auto* v = std::get_if<double>(&value))
            return *v;
        if (auto* v = std::get_if<float>(&value))
            return *v;
        ThrowResultType(where, value, "double");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto* v = std::get_if<std::string>(&value))
            return std::move(*v);
        if (std::holds_alternative<std::monostate>(value))
            return {}; // a null String
        ThrowResultType(where, value, "java.lang.String");
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (auto* v = std::get_if<std::string>(&value))
            return std::move(*v);
        if (std::holds_alternative<std::monostate>(value))
            return std::nullopt; // a null String, told apart from an empty one
        ThrowResultType(where, value, "java.lang.String");
    } else if constexpr (std::is_same_v<T, AndroidJavaObject>) {
        if (auto* v = std::get_if<std::shared_ptr<HostObject>>(&value))
            return AndroidJavaObject(*v);
        if (std::holds_alternative<std::monostate>(value))
            return AndroidJavaObject();
        ThrowResultType(where, value, "java.lang.Object");
    } else {
        static_assert(kNoJavaType<T>, "no conversion from a Java result to this type");
    }
}

} // namespace detail

} // namespace Platform
