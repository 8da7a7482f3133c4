/*
 * Keeps the type table and the services table through which a code module fills the shell's
 * delegates. A module passes a C function pointer to a setter, which stores it directly or wraps
 * it in a lambda that turns a bool into 1 or 0, or a std::string into a C string. A null pointer
 * empties the delegate. Only the crash hook is set under a lock.
 */
#include "client/shell/CodeLoader.h"

#include "platform/codeload/CodeModules.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Shell {
namespace {

// A local static is built on the first call, so the table is ready whatever order the files'
// statics are initialised in.
std::unordered_map<std::string, CodeLoader::Type>& Table() {
    static std::unordered_map<std::string, CodeLoader::Type> table = [] {
        std::unordered_map<std::string, CodeLoader::Type> fresh;
        fresh.reserve(CodeLoader::kInitialTypeCapacity);
        return fresh;
    }();
    return table;
}

// The crash hook is reset with the crash reporter, its caller.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Client, "CodeLoader", [] {
        Table().clear();
        CodeLoader::Update = nullptr;
        CodeLoader::LateUpdate = nullptr;
        CodeLoader::FixedUpdate = nullptr;
        CodeLoader::OnApplicationQuit = nullptr;
        CodeLoader::OnApplicationFocus = nullptr;
        CodeLoader::OnApplicationPause = nullptr;
        CodeLoader::OnDeeplinkActivated = nullptr;
    });

template <class Fn, class Slot> void Bind(Slot& slot, Fn fn) {
    if (fn)
        slot = fn;
    else
        slot = nullptr;
}

// Filled by position, so the entries must keep the field order of VxCodeServices. Two setters with
// the same signature would still compile if swapped.
const VxCodeServices kServices = {
    VX_CODE_ABI_VERSION,
    [](const char* text) { Platform::Log::Info(text ? text : ""); },
    [](VxCodeFloatFn fn) { Bind(CodeLoader::Update, fn); },
    [](VxCodeFloatFn fn) { Bind(CodeLoader::LateUpdate, fn); },
    [](VxCodeVoidFn fn) { Bind(CodeLoader::FixedUpdate, fn); },
    [](VxCodeVoidFn fn) { Bind(CodeLoader::OnApplicationQuit, fn); },
    [](VxCodeBoolFn fn) {
        if (fn)
            CodeLoader::OnApplicationFocus = [fn](bool value) { fn(value ? 1 : 0); };
        else
            CodeLoader::OnApplicationFocus = nullptr;
    },
    [](VxCodeBoolFn fn) {
        if (fn)
            CodeLoader::OnApplicationPause = [fn](bool value) { fn(value ? 1 : 0); };
        else
            CodeLoader::OnApplicationPause = nullptr;
    },
    [](VxCodeTextFn fn) {
        // The pointer from c_str() is good for the call only; a receiver that keeps the text has
        // to copy it.
        if (fn)
            CodeLoader::OnDeeplinkActivated = [fn](const std::string& link) { fn(link.c_str()); };
        else
            CodeLoader::OnDeeplinkActivated = nullptr;
    },
    [](VxCodeTextFn fn) {
        std::lock_guard lock(CodeLoader::crashHookMutex); // the crash reporter's worker may be reading it
        if (fn)
            CodeLoader::OnCrashReporter = [fn](const std::string& text) { fn(text.c_str()); };
        else
            CodeLoader::OnCrashReporter = nullptr;
    },
    [](const char* name) { return Platform::CodeLoad::CodeModules::FindService(name ? name : ""); },
};

} // namespace

void CodeLoader::AddTypes(const std::vector<Type>& types) {
    // Null entries are skipped, as the key is read through the pointer.
    for (const auto& type : types)
        if (type)
            Table()[type->FullName()] = type;
}

void CodeLoader::Clear() {
    Table().clear();
}

std::unordered_map<std::string, CodeLoader::Type>& CodeLoader::GetTypes() {
    return Table();
}

CodeLoader::Type CodeLoader::GetType(const std::string& fullName) {
    // Uses at() because operator[] would insert a null entry for an unknown name.
    return Table().at(fullName);
}

CodeLoader::Type CodeLoader::TryGetType(const std::string& fullName) {
    const auto it = Table().find(fullName);
    return it == Table().end() ? nullptr : it->second;
}

const VxCodeServices* CodeLoader::Services() {
    return &kServices;
}

} // namespace Vorex::Shell
