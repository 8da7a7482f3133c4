#include "platform/android/JavaBridge.h"

#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/android/AssetPackHostClasses.h"
#include "platform/android/BridgeHostClasses.h"
#include "platform/android/DeviceHostClasses.h"
#include "platform/android/DiskUtilsHostClass.h"
#include "platform/android/DownloaderHostClasses.h"
#include "platform/android/KeepAliveHostClass.h"
#include "platform/journal/Journal.h"
#include "platform/process/ProcessReset.h"

namespace Platform {

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<HostClass>> classes; // under mutex
    std::unordered_map<std::string, int> openHandles;                    // under mutex
    std::unordered_map<std::string, std::vector<std::string>> failures;  // "class\nmethod" -> messages; under mutex
    bool builtinsRegistered = false;                                     // under mutex
};

Registry& GetRegistry() {
    static Registry* registry = new Registry(); // never destroyed: handles may be released during exit
    return *registry;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "JavaBridge", [] { JavaBridge::ResetForTests(); });

// Call with the registry's mutex held.
void EnsureBuiltins(Registry& r) {
    if (r.builtinsRegistered)
        return;
    r.builtinsRegistered = true;
    r.classes[DiskUtilsHostClass::kClassName] = std::make_shared<DiskUtilsHostClass>();
    DeviceHostClasses::RegisterAll([&r](const std::string& name, std::shared_ptr<HostClass> hostClass) {
        r.classes[name] = std::move(hostClass);
    });
    DownloaderHostClasses::RegisterAll(
        [&r](const std::string& name, std::shared_ptr<HostClass> c) { r.classes[name] = c; });
    r.classes[KeepAliveHostClass::kClassName] = std::make_shared<KeepAliveHostClass>();
    BridgeHostClasses::RegisterAll(
        [&r](const std::string& name, std::shared_ptr<HostClass> c) { r.classes[name] = c; });
    AssetPackHostClasses::RegisterAll(
        [&r](const std::string& name, std::shared_ptr<HostClass> c) { r.classes[name] = c; });
}

// Raised by the default HostClass members, which do not know their class name; Dispatch rewrites it
// with the class and method that were asked for.
class MissingMember : public JavaException {
public:
    explicit MissingMember(const std::string& kind) : JavaException(kind), kind(kind) {}
    std::string kind;
};

std::string ArgTypes(const std::vector<JavaValue>& args) {
    std::string text;
    for (const auto& a : args)
        text += (text.empty() ? "" : ", ") + std::string(JavaTypeName(a));
    return text;
}

} // namespace

const char* JavaTypeName(const JavaValue& value) {
    switch (value.index()) {
    case 0:
        return "void";
    case 1:
        return "boolean";
    case 2:
        return "int";
    case 3:
        return "long";
    case 4:
        return "float";
    case 5:
        return "double";
    case 6:
        return "java.lang.String";
    default:
        return "java.lang.Object";
    }
}

std::string JavaValueText(const JavaValue& value) {
    std::ostringstream out;
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                out << "null";
            else if constexpr (std::is_same_v<T, bool>)
                out << (v ? "true" : "false");
            else if constexpr (std::is_same_v<T, std::shared_ptr<HostObject>>)
                out << (v ? "<object " + v->JavaClassName() + ">" : std::string("null"));
            else
                out << v;
        },
        value);
    return out.str();
}

JavaValue HostObject::Call(const std::string& method, const std::vector<JavaValue>& args) {
    ThrowNoSuchMethod(JavaClassName(), method, args);
}

JavaValue HostClass::CallStatic(const std::string&, const std::vector<JavaValue>&) {
    throw MissingMember("java.lang.NoSuchMethodError");
}

JavaValue HostClass::GetStatic(const std::string&) {
    throw MissingMember("java.lang.NoSuchFieldError");
}

std::shared_ptr<HostObject> HostClass::NewObject(const std::vector<JavaValue>&) {
    throw MissingMember("java.lang.NoSuchMethodError");
}

void ThrowNoSuchMethod(const std::string& className, const std::string& method, const std::vector<JavaValue>& args) {
    throw JavaException("java.lang.NoSuchMethodError: " + className + "." + method + "(" + ArgTypes(args) + ")");
}

void JavaBridge::RegisterClass(const std::string& className, std::shared_ptr<HostClass> hostClass) {
    if (!hostClass)
        throw std::invalid_argument("JavaBridge::RegisterClass: null host class for " + className);
    auto& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    EnsureBuiltins(r);
    r.classes[className] = std::move(hostClass);
}

void JavaBridge::UnregisterClass(const std::string& className) {
    auto& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    EnsureBuiltins(r);
    r.classes.erase(className);
}

std::shared_ptr<HostClass> JavaBridge::FindClass(const std::string& className) {
    auto& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    EnsureBuiltins(r);
    auto it = r.classes.find(className);
    return it == r.classes.end() ? nullptr : it->second;
}

void JavaBridge::ResetForTests() {
    auto& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    r.classes.clear();
    r.failures.clear();
    r.builtinsRegistered = false;
    EnsureBuiltins(r);
}

int JavaBridge::OpenHandleCount(const std::string& className) {
    auto& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.openHandles.find(className);
    return it == r.openHandles.end() ? 0 : it->second;
}

int JavaBridge::TotalOpenHandles() {
    auto& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    int total = 0;
    for (const auto& [name, count] : r.openHandles)
        total += count;
    return total;
}

void JavaBridge::FailNext(const std::string& className, const std::string& method, const std::string& message) {
    auto& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    r.failures[className + "\n" + method].push_back(
        message.empty() ? "java.lang.RuntimeException: injected failure in " + className + "." + method : message);
}

void JavaBridge::AcquireHandle(const std::string& className) {
    auto& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    ++r.openHandles[className];
}

void JavaBridge::ReleaseHandle(const std::string& className) {
    auto& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.openHandles.find(className);
    if (it != r.openHandles.end() && --it->second <= 0)
        r.openHandles.erase(it);
}

JavaValue JavaBridge::Dispatch(const std::string& className, const std::string& method,
                               const std::vector<JavaValue>& args, const std::function<JavaValue()>& fn) {
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const auto& a : args)
        texts.push_back(JavaValueText(a));
    Journal::Record(kJournalFacility, className + "." + method, std::move(texts));
    {
        auto& r = GetRegistry();
        std::lock_guard lock(r.mutex);
        auto it = r.failures.find(className + "\n" + method);
        if (it != r.failures.end()) {
            std::string message = it->second.front();
            it->second.erase(it->second.begin());
            if (it->second.empty())
                r.failures.erase(it);
            throw JavaException(message);
        }
    }
    try {
        return fn();
    } catch (const MissingMember& e) {
        throw JavaException(e.kind + ": " + className + "." + method +
                            (e.kind == "java.lang.NoSuchFieldError" ? "" : "(" + ArgTypes(args) + ")"));
    } catch (const JavaException&) {
        throw;
    } catch (const std::exception& e) {
        throw JavaException(std::string("java.lang.RuntimeException: ") + e.what());
    }
}

} // namespace Platform
