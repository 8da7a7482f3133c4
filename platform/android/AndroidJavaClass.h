// platform/android/AndroidJavaClass.h
//
// AndroidJavaClass — a handle to a Java class registered with the JavaBridge, for static calls and
// fields. Construction raises JavaException ("java.lang.ClassNotFoundException: <name>") when no
// such class is registered. CallStatic<T>/GetStatic<T> convert as AndroidJavaObject::Call does.
// Dispose() or the destructor releases the handle. Movable, not copyable.
// Threads: one handle is used by one thread at a time.
#pragma once
#include <memory>
#include <string>

#include "platform/android/AndroidJavaObject.h"
#include "platform/android/JavaBridge.h"

namespace Platform {

class AndroidJavaClass {
public:
    explicit AndroidJavaClass(const std::string& className);
    ~AndroidJavaClass();
    AndroidJavaClass(AndroidJavaClass&& other) noexcept;
    AndroidJavaClass& operator=(AndroidJavaClass&& other) noexcept;
    AndroidJavaClass(const AndroidJavaClass&) = delete;
    AndroidJavaClass& operator=(const AndroidJavaClass&) = delete;

    template <class T = void, class... A> T CallStatic(const std::string& method, A&&... args) {
        return detail::FromJavaValue<T>(InvokeStatic(method, {detail::ToJavaValue(std::forward<A>(args))...}),
                                        m_className + "." + method);
    }
    template <class T> T GetStatic(const std::string& field) {
        return detail::FromJavaValue<T>(ReadStatic(field), m_className + "." + field);
    }

    // Releases the handle; later calls raise JavaException. Safe to call twice.
    void Dispose();
    bool IsDisposed() const { return m_class == nullptr; }
    const std::string& ClassName() const { return m_className; }

private:
    JavaValue InvokeStatic(const std::string& method, std::vector<JavaValue> args);
    JavaValue ReadStatic(const std::string& field);

    std::shared_ptr<HostClass> m_class;
    std::string m_className;
};

} // namespace Platform
