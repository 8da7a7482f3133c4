/*
 * Pairs one AcquireHandle with one ReleaseHandle for each constructed handle. A non-null m_class
 * marks ownership of that count, so moves pass it on without touching the bridge and Dispose gives
 * it back at most once. Static calls and field reads both go through JavaBridge::Dispatch.
 */
#include "platform/android/AndroidJavaClass.h"

namespace Platform {

AndroidJavaClass::AndroidJavaClass(const std::string& className)
    : m_class(JavaBridge::FindClass(className)), m_className(className) {
    // Throws before AcquireHandle: no destructor runs after a failed constructor, so nothing would
    // release the count.
    if (!m_class)
        throw JavaException("java.lang.ClassNotFoundException: " + className);
    JavaBridge::AcquireHandle(m_className);
}

AndroidJavaClass::~AndroidJavaClass() {
    Dispose();
}

AndroidJavaClass::AndroidJavaClass(AndroidJavaClass&& other) noexcept
    : m_class(std::move(other.m_class)), m_className(std::move(other.m_className)) {
    other.m_class.reset();
}

AndroidJavaClass& AndroidJavaClass::operator=(AndroidJavaClass&& other) noexcept {
    if (this != &other) {
        // Must come before m_className is overwritten, since the old handle is released under its
        // old name.
        Dispose();
        m_class = std::move(other.m_class);
        m_className = std::move(other.m_className);
        other.m_class.reset();
    }
    return *this;
}

void AndroidJavaClass::Dispose() {
    if (m_class) {
        m_class.reset();
        JavaBridge::ReleaseHandle(m_className);
    }
}

JavaValue AndroidJavaClass::InvokeStatic(const std::string& method, std::vector<JavaValue> args) {
    if (!m_class)
        throw JavaException("java.lang.IllegalStateException: static call of " + method + " on a disposed class");
    // The local reference keeps the class alive if the call disposes this handle.
    auto hostClass = m_class;
    return JavaBridge::Dispatch(m_className, method, args, [&] { return hostClass->CallStatic(method, args); });
}

JavaValue AndroidJavaClass::ReadStatic(const std::string& field) {
    if (!m_class)
        throw JavaException("java.lang.IllegalStateException: static field " + field + " of a disposed class");
    auto hostClass = m_class;
    return JavaBridge::Dispatch(m_className, field, {}, [&] { return hostClass->GetStatic(field); });
}

} // namespace Platform
