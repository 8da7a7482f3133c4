// platform/android/ScriptedHostClass.h
//
// ScriptedHostClass — a host class whose static methods, static fields and constructor are given as
// functions, for tests that replace a built-in class (a DiskUtils that answers 2047 or -1, say).
// Members not scripted raise the usual NoSuchMethodError / NoSuchFieldError.
// Threads: script it before use; calls may then come from any thread.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/android/JavaBridge.h"

namespace Platform {

class ScriptedHostClass : public HostClass {
public:
    using Method = std::function<JavaValue(const std::vector<JavaValue>&)>;
    using Factory = std::function<std::shared_ptr<HostObject>(const std::vector<JavaValue>&)>;

    ScriptedHostClass& OnStatic(const std::string& method, Method fn);
    // A static method answering `value` whatever the arguments.
    ScriptedHostClass& ReturnStatic(const std::string& method, JavaValue value);
    ScriptedHostClass& OnField(const std::string& field, JavaValue value);
    ScriptedHostClass& OnNew(Factory factory);

    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args) override;
    JavaValue GetStatic(const std::string& field) override;
    std::shared_ptr<HostObject> NewObject(const std::vector<JavaValue>& args) override;

private:
    std::unordered_map<std::string, Method> m_methods;
    std::unordered_map<std::string, JavaValue> m_fields;
    Factory m_factory;
};

} // namespace Platform
