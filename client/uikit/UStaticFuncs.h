// client/uikit/UStaticFuncs.h
//
// UStaticFuncs — the shell's small static helpers: scene-tree searches by name, platform folders and paths, the
// dotted-version comparison and a file's MD5. The tree searches are defined here, in the helpers' library that
// the UI widgets link; the rest is defined by the shell itself (client/shell/helpers), which has the framework
// core. RunCmd is a desktop facility (a command interpreter) that Linux does not offer here: it raises
// PlatformNotAvailableError and never builds a command line.
// Threads: main thread (the tree searches); the others any thread.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Selectable.h"

namespace Vorex::Shell {

class UStaticFuncs {
public:
    static constexpr const char* kMd5Failed = "GetMD5HashFromFile() fail,error:";

    // Every descendant named `childName`, in pre-order.
    static std::vector<std::shared_ptr<Platform::Transform>> FindAllChild(const Platform::Transform& tr,
                                                                          std::string_view childName);
    // Sends the submit event to the button's scene object through the current event system, with new pointer
    // event data, as a press would. Without a current event system nothing is sent.
    static void EmitButtonClick(const Platform::Selectable& button);
    // The name of the transform's scene object (the object's name is the one that renames follow).
    static std::string NameOf(const Platform::Transform& transform);
    // The first direct child named `childName` (exact, case-sensitive; destroyed children are skipped), else the
    // first match below each child in order; null for none.
    static std::shared_ptr<Platform::Transform> FindChild(const Platform::Transform& tr, std::string_view childName);
    static std::shared_ptr<Platform::Transform> FindChild(const std::shared_ptr<Platform::Transform>& tr,
                                                          std::string_view childName);
    template <class T>
    static std::shared_ptr<T> FindChildComponent(const Platform::Transform& tr, std::string_view childName) {
        auto child = FindChild(tr, childName);
        if (!child)
            return nullptr;
        auto owner = child->GetSceneObject();
        return owner ? owner->template GetComponent<T>() : nullptr;
    }

    // "jar:file://" + the data path + "!/assets/".
    static std::string GetStreamAssetPath();
    static std::string ConfigSaveDir();
    // "Windows", "IOS", "Android" or "Platform".
    static std::string GetPlatformFolder();
    // Whether `localVersion` is below `remoteVersion`, part by part; a differing part that is not a 32-bit integer
    // raises std::invalid_argument (std::out_of_range when it overflows).
    static bool VersionIsSmall(std::string_view localVersion, std::string_view remoteVersion);
    // Defined by the shell (client_shell), not by the helpers' own library: they need the framework core.
    // 32 lower-case hexadecimal digits; any failure raises std::runtime_error(kMd5Failed + its message).
    static std::string GetMD5HashFromFile(const std::string& fileName);
    static std::string RunCmd(const std::string& command);
};

} // namespace Vorex::Shell
