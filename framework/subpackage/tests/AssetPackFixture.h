// framework/subpackage/tests/AssetPackFixture.h
//
// Fast-follow packs over real parts: the app-bundle settings in a built-in package, packs as temporary folders of
// real files whose states and locations the Java host classes answer, the outer package as the destination, the
// manual wait clock, and attach/detach counted on every thread that calls the bridge.
#pragma once
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The subpackage headers first: their "Core::" names must not meet the app-bundle setting's namespace.
#include "framework/core/crypto/CRC32Util.h"
#include "framework/core/device/AndroidJNIUtil.h"
#include "framework/core/filesystem/AABRuntimeSetting.h"
#include "framework/core/filesystem/tests/AABAssetPackInfoWriter.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/subpackage/bridge/AndroidJNIUtilBridge.h"
#include "framework/subpackage/pack/AssetPackManagerBridge.h"
#include "framework/subpackage/record/SubPackageResFileInfo.h"
#include "framework/subpackage/tests/SubpackageFixture.h"
#include "platform/android/AndroidJNI.h"
#include "platform/android/AssetPackHostClasses.h"
#include "platform/engine/Engine.h"
#include "platform/journal/Journal.h"
#include "platform/log/Log.h"
#include "platform/testing/TempFolder.h"
#include "platform/threading/WaitClock.h"

namespace Vorex::Testing::SubpackageTest {

using Vorex::Framework::Asset::Subpackage::AssetPackManagerBridge;
using Vorex::Framework::Asset::Subpackage::SubPackageOtherInfo;
using Vorex::Framework::Asset::Subpackage::SubPackageResFileInfoPtr;
using Vorex::Framework::Core::AAB::AABRuntimeSetting;

class AssetPackFixture : public SubpackageFixture {
protected:
    struct Pack {
        std::string name;
        std::string level = AABRuntimeSetting::NORMAL_ASSET_LEVEL;
        std::vector<std::string> resNames;
        std::int64_t size = 0;
    };

    void SetUp() override {
        SubpackageFixture::SetUp();
        log = std::make_unique<Platform::LogCapture>();
        Platform::EngineOptions options;
        options.app.persistentDataPath = persistent.Path();
        engine.emplace(options);
        (void)Vorex::Core::VorexCore::Instance(); // the main thread becomes known
        Platform::WaitClock::UseManual();
        using Vorex::Framework::Asset::Subpackage::Bridge::AndroidJNIUtilBridge;
        AndroidJNIUtilBridge::SetAttachCurrentThread([this] {
            ++attaches;
            Vorex::Core::AndroidJNIUtil::AttachCurrentThread();
        });
        AndroidJNIUtilBridge::SetDetachCurrentThread([this] {
            ++detaches;
            Vorex::Core::AndroidJNIUtil::DetachCurrentThread();
        });
        using namespace Vorex::Core::FileSystem;
        CoreBridge::OuterPackage::InitIsFileExistByPathParts(
            [](const std::vector<std::string>& parts) { return OuterPackage::IsFileExistByPathParts(parts); });
        CoreBridge::CRC32Util::InitGetCrc32FromFile(
            [](const std::string& path) { return Vorex::CRC32Util::GetCrc32FromFile(path); });
        AssetsBridge::AssetBundleUtils::InitGetAssetBundleOuterPackagePath(
            [](const std::string& ab) { return OuterPackage::GetRootPath() + "/" + kBundleFolder + ab; });
    }

    void TearDown() override {
        Platform::WaitClock::UseReal();
        engine.reset();
        SubpackageFixture::TearDown();
    }

    // Every attach had its detach, on the framework's side and on the virtual machine's.
    void ExpectBalanced() const {
        EXPECT_EQ(attaches.load(), detaches.load());
        EXPECT_EQ(Platform::AndroidJNI::TotalAttaches(), Platform::AndroidJNI::TotalDetaches());
        EXPECT_EQ(Platform::AndroidJNI::AttachCount(), 0);
    }

    static std::vector<std::uint8_t> AssetPackInfo(const std::vector<Pack>& packs) {
        std::vector<AssetPackEntry> entries;
        for (const auto& pack : packs)
            entries.push_back({pack.name, {{pack.level, pack.resNames, pack.size}}});
        return WriteAABAssetPackInfo(entries);
    }

    // The built-in package with the app-bundle settings for `packs` (fast-follow mode as given).
    void StartWithPacks(const std::vector<Pack>& packs, bool fastFollow = true) {
        StartWithSettings(SettingsJson(fastFollow, static_cast<int>(packs.size())), AssetPackInfo(packs));
    }
    static std::string SettingsJson(bool fastFollow, int packCount) {
        return std::string("{\"OpenFastFollowMode\":") + (fastFollow ? "true" : "false") +
               ",\"FastFollowAssetPackCount\":" + std::to_string(packCount) + "}";
    }
    // The built-in package with these two settings files as they stand.
    void StartWithSettings(const std::string& json, const std::vector<std::uint8_t>& packTable) {
        PackageDescription description;
        description.files.push_back({AABRuntimeSetting::AABRuntimeSettingsVirtualPath, TextBytes(json)});
        description.files.push_back({AABRuntimeSetting::AABAssetPackInfoFBVirtualPath, packTable});
        BuildPackage(description);
        InitPackages();
    }

    // A pack folder holding `files` (name -> text), installed under the pack's name; their records are known.
    std::string InstallPack(const std::string& pack, const std::map<std::string, std::string>& files) {
        return InstallPackAt(packFolders[pack].Path(), pack, files);
    }
    // The same with the pack's root at `root` (a folder on another mount, say).
    std::string InstallPackAt(const std::string& root, const std::string& pack,
                              const std::map<std::string, std::string>& files) {
        const std::string assets = root + "/assets";
        for (const auto& [name, text] : files) {
            WriteFile(assets + "/" + name, text);
            Know(name, text);
        }
        Platform::AssetPackHostClasses::SetPackLocation(pack, root, assets);
        return assets;
    }

    // The catalogue record of `name` for a file holding `text`.
    void Know(const std::string& name, const std::string& text) {
        TempFolder scratch;
        WriteFile(scratch.Path() + "/f", text);
        records[name] =
            std::make_shared<SubPackageOtherInfo>(name, Vorex::CRC32Util::GetCrc32FromFile(scratch.Path() + "/f"),
                                                  static_cast<std::uint32_t>(text.size()), "chunk", 0);
    }

    SubPackageResFileInfoPtr FindRes(const std::string& name) {
        auto it = records.find(name);
        return it == records.end() ? nullptr : it->second;
    }

    // The names given to the manager's `method` ("fetch", "cancel", "removePack") over all its calls.
    static std::vector<std::vector<std::string>> PackCalls(const std::string& method) {
        std::vector<std::vector<std::string>> calls;
        for (const auto& e : Platform::Journal::Find(Platform::AssetPackHostClasses::kFacility, method))
            calls.push_back(e.args);
        return calls;
    }

    static void WriteFile(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        Platform::FileSystem::WriteAllBytes(path, TextBytes(text));
    }

    TempFolder persistent;
    std::map<std::string, TempFolder> packFolders;
    std::map<std::string, SubPackageResFileInfoPtr> records;
    std::unique_ptr<Platform::LogCapture> log;
    std::optional<Platform::Engine> engine;
    std::atomic<int> attaches{0}, detaches{0};
};

} // namespace Vorex::Testing::SubpackageTest
