/*
 * Answers Java calls from stores filled through the chained setters. Method calls, field reads and
 * construction each consult their own store first and fall back to HostClass, which raises the
 * Java error. The stores have no lock, so scripting while calls run would be a data race.
 */
#include "platform/android/ScriptedHostClass.h"

namespace Platform {

// Scripting the same name again replaces the earlier function.
ScriptedHostClass& ScriptedHostClass::OnStatic(const std::string& method, Method fn) {
    m_methods[method] = std::move(fn);
    return *this;
}

// An object value is shared, not cloned: every call returns the same instance.
ScriptedHostClass& ScriptedHostClass::ReturnStatic(const std::string& method, JavaValue value) {
    return OnStatic(method, [value](const std::vector<JavaValue>&) { return value; });
}

ScriptedHostClass& ScriptedHostClass::OnField(const std::string& field, JavaValue value) {
    m_fields[field] = std::move(value);
    return *this;
}

ScriptedHostClass& ScriptedHostClass::OnNew(Factory factory) {
    m_factory = std::move(factory);
    return *this;
}

JavaValue ScriptedHostClass::CallStatic(const std::string& method, const std::vector<JavaValue>& args) {
    auto it = m_methods.find(method);
    if (it == m_methods.end())
        return HostClass::CallStatic(method, args);
    return it->second(args);
}

JavaValue ScriptedHostClass::GetStatic(const std::string& field) {
    auto it = m_fields.find(field);
    if (it == m_fields.end())
        return HostClass::GetStatic(field);
    return it->second;
}

std::shared_ptr<HostObject> ScriptedHostClass::NewObject(const std::vector<JavaValue>& args) {
    if (!m_factory)
        return HostClass::NewObject(args);
    return m_factory(args);
}

} // namespace Platform
