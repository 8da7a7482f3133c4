// framework/subpackage/bridge/CoreBridge.h
//
// CoreBridge — how the subpackage side reaches the framework core without naming it. Each nested class holds one
// slot per bridged core operation; the registration in the asset side fills them all at start-up. A bridged call
// on an empty slot raises VorexAssetException with the row's "Init ... First." message (plain VorexException for
// StartRoutine) and calls nothing; a filled slot is called with the arguments as given and its result, or its
// exception, is handed back unchanged: the bridges add no checks, caching or catching.
// Filling with an empty function empties the slot again; a second fill replaces the first.
// Threads: fills and calls from any thread (a call copies the slot under its lock and calls outside it). Whether
// the target may run off the main thread is the target's business: only AddMainThreadTask of the hub is meant
// for workers.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "platform/async/Routine.h"

namespace Vorex::Framework::Asset::Subpackage::Bridge {

class CoreBridge {
public:
    using Bytes = std::optional<std::vector<std::uint8_t>>;
    using Strings = std::vector<std::string>;

    class VFileSystem {
    public:
        static constexpr const char* kNoExistsDirectory = "Init ExistsDirectory First.";
        static constexpr const char* kNoGetVorexSettingPath = "Init GetVorexSettingPath First.";
        static constexpr const char* kNoExistsFile = "Init ExistsFile First.";
        static constexpr const char* kNoReadAllBytes = "Init ReadAllBytes First.";

        static void InitExistsDirectory(std::function<bool(const std::string&)> existsDirectory);
        static bool ExistsDirectory(const std::string& virtualPath);
        static void InitGetVorexSettingPath(std::function<std::string(const std::string&)> getVorexSettingPath);
        static std::string GetVorexSettingPath(const std::string& fileName);
        static void InitExistsFile(std::function<bool(const std::string&)> existsFile);
        static bool ExistsFile(const std::string& virtualPath);
        // The file's bytes, or nullopt when no package holds it.
        static void InitReadAllBytes(std::function<Bytes(const std::string&)> readAllBytes);
        static Bytes ReadAllBytes(const std::string& virtualPath);
    };

    class PathUtil {
    public:
        static constexpr const char* kNoFormatPathSeparator = "Init FormatPathSeparator First.";
        static void InitFormatPathSeparator(std::function<std::string(const std::string&)> action);
        static std::string FormatPathSeparator(const std::string& path);
    };

    class FileUtil {
    public:
        static constexpr const char* kNoEnsureFolder = "Init EnsureFolder First.";
        static constexpr const char* kNoDeleteFile = "Init DeleteFile First.";
        static constexpr const char* kNoLoadAllLines = "Init LoadAllLines First.";
        static constexpr const char* kNoSaveFileText = "Init SaveFileText First.";

        static void InitEnsureFolder(std::function<bool(const std::string&)> func);
        static bool EnsureFolder(const std::string& filepath);
        static void InitDeleteFile(std::function<void(const std::string&)> deleteFile);
        static void DeleteFile(const std::string& filename);
        static void InitLoadAllLines(std::function<Strings(const std::string&)> loadAllLines);
        static Strings LoadAllLines(const std::string& filename);
        static void InitSaveFileText(std::function<void(const std::string&, const std::string&)> saveFileText);
        static void SaveFileText(const std::string& content, const std::string& filename);
    };

    class OuterPackage {
    public:
        static constexpr const char* kNoIsFileExistByPathParts = "Init IsFileExistByPathParts First.";
        static constexpr const char* kNoGetRealPath = "Init GetRealPath First.";
        static constexpr const char* kNoGetRootPath = "Init GetRootPath First.";

        static void InitIsFileExistByPathParts(std::function<bool(const Strings&)> isFileExistByPathParts);
        static bool IsFileExistByPathParts(const Strings& pathParts);
        static void InitGetRealPath(std::function<std::string(const std::string&)> getRealPath);
        static std::string GetRealPath(const std::string& virtualPath);
        static void InitGetRootPath(std::function<std::string()> getRootPath);
        static std::string GetRootPath();
    };

    class VorexCore {
    public:
        using Action = Vorex::Core::Action;
        using FocusAction = Vorex::Core::ActionOf<bool>;
        using ActionSlot = std::function<void(const Action&)>;
        using FocusSlot = std::function<void(const FocusAction&)>;
        using StartRoutineFunc = std::function<Platform::RoutineHandle(Platform::Routine)>;

        static constexpr const char* kNoIsApplicationQuit = "Init IsApplicationQuit First";
        static constexpr const char* kNoAddMainThreadTask = "Init AddMainThreadTask First.";
        static constexpr const char* kNoRegisterUpdate = "Init RegisterUpdate First.";
        static constexpr const char* kNoUnRegisterUpdate = "Init UnRegisterUpdate First.";
        static constexpr const char* kNoRegisterOnApplicationQuit = "Init RegisterOnApplicationQuit First.";
        static constexpr const char* kNoUnRegisterOnApplicationQuit = "Init UnRegisterOnApplicationQuit First.";
        static constexpr const char* kNoRegisterLateUpdate = "Init RegisterLateUpdate First.";
        static constexpr const char* kNoUnRegisterLateUpdate = "Init UnRegisterLateUpdate First.";
        static constexpr const char* kNoRegisterOnApplicationFocus = "Init RegisterOnApplicationFocus First.";
        static constexpr const char* kNoUnRegisterOnApplicationFocus = "Init UnRegisterOnApplicationFocus First.";
        // The hub's routine-start operation is StartCoroutine; the HTTP side's bridge says the same.
        static constexpr const char* kNoStartRoutine = "Init StartCoroutine First.";

        static void InitIsApplicationQuit(std::function<bool()> isApplicationQuit);
        static bool IsApplicationQuit();
        static void InitAddMainThreadTask(std::function<void(std::function<void()>)> action);
        static void AddMainThreadTask(std::function<void()> action);
        static void InitRegisterUpdate(ActionSlot action);
        static void RegisterUpdate(const Action& action);
        static void InitUnRegisterUpdate(ActionSlot action);
        static void UnRegisterUpdate(const Action& action);
        static void InitRegisterOnApplicationQuit(ActionSlot action);
        static void RegisterOnApplicationQuit(const Action& action);
        static void InitUnRegisterOnApplicationQuit(ActionSlot action);
        static void UnRegisterOnApplicationQuit(const Action& action);
        static void InitRegisterLateUpdate(ActionSlot callback);
        static void RegisterLateUpdate(const Action& callback);
        static void InitUnRegisterLateUpdate(ActionSlot callback);
        static void UnRegisterLateUpdate(const Action& callback);
        static void InitRegisterOnApplicationFocus(FocusSlot callback);
        static void RegisterOnApplicationFocus(const FocusAction& callback);
        static void InitUnRegisterOnApplicationFocus(FocusSlot callback);
        static void UnRegisterOnApplicationFocus(const FocusAction& callback);
        // Raises plain VorexException when empty.
        static void InitStartRoutine(StartRoutineFunc startRoutine);
        static Platform::RoutineHandle StartRoutine(Platform::Routine routine);
    };

    class UriUtil {
    public:
        using UriUtilCombineUriDelegate = std::function<std::string(const Strings& uriParts)>;
        static constexpr const char* kNoCombineUri = "Init CombineUri First.";
        static void InitCombineUri(UriUtilCombineUriDelegate combineUri);
        static std::string CombineUri(const Strings& uriParts);
    };

    class CRC32Util {
    public:
        static constexpr const char* kNoGetCrc32FromFile = "Init GetCrc32FromFile First.";
        static void InitGetCrc32FromFile(std::function<std::int32_t(const std::string&)> func);
        static std::int32_t GetCrc32FromFile(const std::string& path);
    };

    class DiskUtils {
    public:
        static constexpr const char* kNoCheckAvailableSpaceBytes = "Init CheckAvailableSpaceBytes First.";
        static void InitCheckAvailableSpaceBytes(std::function<std::int64_t()> checkAvailableSpaceBytes);
        static std::int64_t CheckAvailableSpaceBytes();
    };
};

} // namespace Vorex::Framework::Asset::Subpackage::Bridge
