// platform/android/JavaBridge.h
//
// JavaBridge — the stand-in for the Java side of the app: a registry of host classes by Java class
// name ("com.marnu.diskutils.DiskUtils"), each written in C++ from what the framework calls of it.
// AndroidJavaClass / AndroidJavaObject handles call through it.
// - Every call is recorded in the Journal (facility "JavaBridge", call "<class>.<method>", the
//   arguments as text), so tests see what was asked of Java.
// - Open handles are counted per class, so a test can check that every path releases its handles.
// - FailNext(class, method) makes the next such call raise JavaException (construction is "<init>").
// - Host code that raises anything but JavaException is reported as a JavaException
//   ("java.lang.RuntimeException: ..."), as an exception crossing from Java would be.
// Threads: every call may come from any thread. Host classes are called outside the registry lock
// and must be safe for concurrent calls themselves.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace Platform {

// A Java exception that reached native code.
class JavaException : public std::runtime_error {
public:
    explicit JavaException(const std::string& message) : std::runtime_error(message) {}
};

class HostObject;

// One argument or result: void/null, boolean, int, long, float, double, String, or an object.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                               std::shared_ptr<HostObject>>;

// Java-style type name of the value's alternative ("int", "java.lang.String", ...).
const char* JavaTypeName(const JavaValue& value);
// The value as text, for the journal ("true", "42", "3.5", the string itself, "null", "<object Class>").
std::string JavaValueText(const JavaValue& value);

// An instance living on the Java side.
class HostObject {
public:
    virtual ~HostObject() = default;
    virtual std::string JavaClassName() const = 0;
    // Default: raises "java.lang.NoSuchMethodError".
    virtual JavaValue Call(const std::string& method, const std::vector<JavaValue>& args);
};

// A Java class: static methods and fields, and a factory for instances.
class HostClass {
public:
    virtual ~HostClass() = default;
    // Defaults: raise "java.lang.NoSuchMethodError" / "java.lang.NoSuchFieldError".
    virtual JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args);
    virtual JavaValue GetStatic(const std::string& field);
    virtual std::shared_ptr<HostObject> NewObject(const std::vector<JavaValue>& args);
};

// Raises the JavaException for a method the host class does not have.
[[noreturn]] void ThrowNoSuchMethod(const std::string& className, const std::string& method,
                                    const std::vector<JavaValue>& args);

class JavaBridge {
public:
    static constexpr const char* kJournalFacility = "JavaBridge";

    // Registers or replaces the class under `className`. Handles already open keep the old one.
    static void RegisterClass(const std::string& className, std::shared_ptr<HostClass> hostClass);
    static void UnregisterClass(const std::string& className);
    // nullptr when not registered.
    static std::shared_ptr<HostClass> FindClass(const std::string& className);
    // Back to the built-in classes only, no failures armed. Open-handle counts are kept (the
    // handles still exist).
    static void ResetForTests();

    // Open AndroidJavaClass and AndroidJavaObject handles of the class.
    static int OpenHandleCount(const std::string& className);
    static int TotalOpenHandles();

    // The next call of `method` on `className` (static or instance; "<init>" for construction)
    // raises JavaException with `message` (a default text when empty). Armed calls add up.
    static void FailNext(const std::string& className, const std::string& method, const std::string& message = "");

    // --- used by the handle types ---
    static void AcquireHandle(const std::string& className);
    static void ReleaseHandle(const std::string& className);
    // Records the call, applies an armed failure, runs `fn` and translates foreign exceptions.
    static JavaValue Dispatch(const std::string& className, const std::string& method,
                              const std::vector<JavaValue>& args, const std::function<JavaValue()>& fn);
};

} // namespace Platform
