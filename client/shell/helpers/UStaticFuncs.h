// client/shell/helpers/UStaticFuncs.h
//
// UStaticFuncs — the shell's small static helpers: scene-tree searches by name, platform folders and paths, the
// dotted-version comparison and a file's MD5. RunCmd is a desktop facility (a command interpreter) that Linux does
// not offer here: it raises PlatformNotAvailableError and never builds a command line.
// PlatformHelper holds two platform flags; TarselWrapper the byte block copy.
// Threads: main thread (the tree searches); the others any thread.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace Vorex::Shell {

class UStaticFuncs {
public:
    static constexpr const char* kMd5Failed = "GetMD5HashFromFile() fail,error:";

    // Every descendant named `childName`, in pre-order.
    static std::vector<std::shared_ptr<Platform::Transform>> FindAllChild(const Platform::Transform& tr,
                                                                          std::string_view childName);
    // The first direct child named `childName`, else the first match below each child in order; null for none.
    static std::shared_ptr<Platform::Transform> FindChild(const Platform::Transform& tr, std::string_view childName);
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
    // 32 lower-case hexadecimal digits; any failure raises std::runtime_error(kMd5Failed + its message).
    static std::string GetMD5HashFromFile(const std::string& fileName);
    static std::string RunCmd(const std::string& command);
};

class PlatformHelper {
public:
    static constexpr const char* kShowEntityParamsKey = "ShowEntityParams";
    static constexpr bool IsEditor = false;
    // The stored preference kShowEntityParamsKey equals 1.
    static bool ShowEntityParams();
    static void SetShowEntityParams(bool value);
};

class TarselWrapper {
public:
    // Copies `count` bytes from `src` at byte `srcOffset` to `dst` at byte `dstOffset`; arrays of primitive
    // elements only. A range outside either array raises std::out_of_range and copies nothing.
    template <class S, class D>
    requires(std::is_arithmetic_v<S>&& std::is_arithmetic_v<D>) static void BlockCopy(
        std::span<const S> src, std::size_t srcOffset, std::span<D> dst, std::size_t dstOffset, std::size_t count) {
        if (srcOffset > src.size_bytes() || count > src.size_bytes() - srcOffset || dstOffset > dst.size_bytes() ||
            count > dst.size_bytes() - dstOffset)
            throw std::out_of_range("TarselWrapper.BlockCopy: the range is outside an array");
        std::memmove(reinterpret_cast<std::uint8_t*>(dst.data()) + dstOffset,
                     reinterpret_cast<const std::uint8_t*>(src.data()) + srcOffset, count);
    }
};

} // namespace Vorex::Shell
