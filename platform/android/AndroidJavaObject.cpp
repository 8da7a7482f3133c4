/*
 * Holds a counted handle on a host object and routes construction and method calls through
 * JavaBridge::Dispatch. A non-null m_object means one acquired handle is owed a release; moves
 * hand that debt over, and Dispose settles it. Construct only produces the object, and the
 * delegating constructor then takes the handle.
 */
#include "platform/android/AndroidJavaObject.h"

namespace Platform {

namespace detail {
void ThrowResultType(const std::string& where, const JavaValue& value, const char* wanted) {
    throw JavaException("java.lang.NoSuchMethodError: " + where + " returns " + JavaTypeName(value) + ", not " +
                        wanted);
}
} // namespace detail

AndroidJavaObject::AndroidJavaObject(std::shared_ptr<HostObject> object) : m_object(std::move(object)) {
    // A null object acquires nothing, which matches Dispose skipping the release. The name comes
    // from the object itself, not from the name asked for.
    if (m_object) {
        m_className = m_object->JavaClassName();
        JavaBridge::AcquireHandle(m_className);
    }
}

AndroidJavaObject::~AndroidJavaObject() {
    Dispose();
}

AndroidJavaObject::AndroidJavaObject(AndroidJavaObject&& other) noexcept
    : m_object(std::move(other.m_object)), m_className(std::move(other.m_className)) {
    other.m_object.reset();
}

AndroidJavaObject& AndroidJavaObject::operator=(AndroidJavaObject&& other) noexcept {
    if (this != &other) {
        // Releases the current handle while m_className still names it; the move below replaces
        // that name.
        Dispose();
        m_object = std::move(other.m_object);
        m_className = std::move(other.m_className);
        other.m_object.reset();
    }
    return *this;
}

void AndroidJavaObject::Dispose() {
    if (m_object) {
        m_object.reset();
        JavaBridge::ReleaseHandle(m_className);
    }
}

std::shared_ptr<HostObject> AndroidJavaObject::Construct(const std::string& className, std::vector<JavaValue> args) {
    auto hostClass = JavaBridge::FindClass(className);
    if (!hostClass)
        throw JavaException("java.lang.ClassNotFoundException: " + className);
    // The new object leaves through this captured variable, as the dispatched lambda returns an
    // empty JavaValue. It stays null if the factory returns null, which is raised below as an
    // InstantiationException.
    std::shared_ptr<HostObject> object;
    JavaBridge::Dispatch(className, "<init>", args, [&]() -> JavaValue {
        object = hostClass->NewObject(args);
        return {};
    });
    if (!object)
        throw JavaException("java.lang.InstantiationException: " + className);
    return object;
}

JavaValue AndroidJavaObject::Invoke(const std::string& method, std::vector<JavaValue> args) {
    if (!m_object)
        throw JavaException("java.lang.NullPointerException: call of " + method + " on a null or disposed object");
    auto object = m_object; // the call may dispose this handle through a callback
    return JavaBridge::Dispatch(m_className, method, args, [&] { return object->Call(method, args); });
}

} // namespace Platform
