// client/shell/CodeLoader.h
//
// CodeLoader — the holder of what the hot-loaded code installs in the shell: the frame and application-event
// delegates that the entry behaviour forwards to, the crash hook, and the type table of the main code module. The
// code module sets the delegates through the services table (Services()), the only door it has into the client.
// Threads: main thread, except OnCrashReporter, which the crash reporter calls on its background worker: the game
// code sets it on the main thread while reports of the start-up may already be on their way, so it is written
// and read under crashHookMutex.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/codeload/CodeModuleAbi.h"

namespace Platform::CodeLoad {
class CodeType;
}

namespace Vorex::Shell {

class CodeLoader {
public:
    using Type = std::shared_ptr<Platform::CodeLoad::CodeType>;

    static constexpr const char* CodeFile = "Codes";
    static inline const std::vector<std::string> ExtraFiles{"Scripts"};
    static constexpr const char* HotfixCodePath = "Assets/HotUpdateDlls/HotUpdateDll";
    static constexpr const char* HotfixMetaPath = "Assets/HotUpdateDlls/MetaDataDll";
    static constexpr std::size_t kInitialTypeCapacity = 1024;

    static inline std::function<void(float)> Update;
    static inline std::function<void(float)> LateUpdate;
    static inline std::function<void()> FixedUpdate;
    static inline std::function<void()> OnApplicationQuit;
    static inline std::function<void(bool)> OnApplicationFocus;
    static inline std::function<void(bool)> OnApplicationPause;
    static inline std::function<void(const std::string&)> OnDeeplinkActivated;
    static inline std::function<void(const std::string&)> OnCrashReporter; // under crashHookMutex
    static inline std::mutex crashHookMutex;

    // Stores each type under its full name; a later type of the same name replaces the earlier one.
    static void AddTypes(const std::vector<Type>& types);
    // Empties the type table; the delegates stay.
    static void Clear();
    static std::unordered_map<std::string, Type>& GetTypes();
    // Raises std::out_of_range for a name the table does not hold.
    static Type GetType(const std::string& fullName);
    // Null for a name the table does not hold.
    static Type TryGetType(const std::string& fullName);

    // The table the code modules receive: its setters fill the delegates above; Print goes to the engine's log.
    static const VxCodeServices* Services();
};

} // namespace Vorex::Shell
