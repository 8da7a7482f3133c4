// The registration of the subpackage download service: every bridge filled once, the factory hooks, the retained
// folder of the optional-tag marks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/asset/registration/SubpackageDownloadServiceBuilder.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/http/service/HttpDownloadService.h"
#include "framework/subpackage/VorexAssetException.h"
#include "framework/subpackage/bridge/AndroidJNIUtilBridge.h"
#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/service/DownloadService.h"
#include "platform/io/FileSystem.h"
#include "platform/testing/NamedCase.h"

namespace {

using namespace Vorex::Framework::Asset;
using namespace Vorex::Testing;
using namespace Vorex::Testing::AssetTest;
namespace Sub = Vorex::Framework::Asset::Subpackage;
using Sub::Bridge::AndroidJNIUtilBridge;
using Sub::Bridge::AssetsBridge;
using Sub::Bridge::CoreBridge;
using Vorex::Core::Service::ServiceFactory;

// The co_return makes this a coroutine with an empty body, which gives the StartRoutine row a real
// routine that ends without doing anything.
Platform::Routine Nothing() {
    co_return;
}

// One bridge: the message it raises while empty, and a call of it.
struct BridgeRow : NamedCase {
    // Compared with the text of the caught exception, so it has to be the constant of the same
    // bridge that call invokes.
    const char* emptyMessage;
    std::function<void()> call;
};

// Each call runs twice in the first test, once with the bridge empty and once filled. The
// arguments are therefore chosen to do little when the real operation runs, such as names of files
// that don't exist.
std::vector<BridgeRow> Bridges() {
    using V = CoreBridge::VorexCore;
    // The rows capture these by value, since they outlive this function. Each Register row is
    // directly followed by its UnRegister row with a copy of the same action, so running the table
    // in order takes back what it registered.
    const Vorex::Core::Action action([] {});
    const Vorex::Core::ActionOf<bool> focus([](bool) {});
    return {
        {{"GetCrc32FromFile"},
         CoreBridge::CRC32Util::kNoGetCrc32FromFile,
         [] { CoreBridge::CRC32Util::GetCrc32FromFile("missing"); }},
        {{"CheckAvailableSpaceBytes"},
         CoreBridge::DiskUtils::kNoCheckAvailableSpaceBytes,
         [] { CoreBridge::DiskUtils::CheckAvailableSpaceBytes(); }},
        {{"FormatPathSeparator"},
         CoreBridge::PathUtil::kNoFormatPathSeparator,
         [] { CoreBridge::PathUtil::FormatPathSeparator("a\\b"); }},
        {{"CombineUri"},
         CoreBridge::UriUtil::kNoCombineUri,
         [] {
             CoreBridge::UriUtil::CombineUri({"a", "b"});
         }},
        // A folder that exists: once filled, the call must not make folders beside the test.
        {{"EnsureFolder"},
         CoreBridge::FileUtil::kNoEnsureFolder,
         [] { CoreBridge::FileUtil::EnsureFolder(std::filesystem::temp_directory_path().string() + "/y"); }},
        {{"DeleteFile"}, CoreBridge::FileUtil::kNoDeleteFile, [] { CoreBridge::FileUtil::DeleteFile("missing"); }},
        {{"LoadAllLines"},
         CoreBridge::FileUtil::kNoLoadAllLines,
         [] { CoreBridge::FileUtil::LoadAllLines("missing"); }},
        {{"SaveFileText"}, CoreBridge::FileUtil::kNoSaveFileText, [] { CoreBridge::FileUtil::SaveFileText("t", ""); }},
        {{"ExistsDirectory"},
         CoreBridge::VFileSystem::kNoExistsDirectory,
         [] { CoreBridge::VFileSystem::ExistsDirectory("VorexSetting"); }},
        {{"GetVorexSettingPath"},
         CoreBridge::VFileSystem::kNoGetVorexSettingPath,
         [] { CoreBridge::VFileSystem::GetVorexSettingPath("a"); }},
        {{"ExistsFile"}, CoreBridge::VFileSystem::kNoExistsFile, [] { CoreBridge::VFileSystem::ExistsFile("a"); }},
        {{"ReadAllBytes"},
         CoreBridge::VFileSystem::kNoReadAllBytes,
         [] { CoreBridge::VFileSystem::ReadAllBytes("a"); }},
        {{"IsFileExistByPathParts"},
         CoreBridge::OuterPackage::kNoIsFileExistByPathParts,
         [] {
             CoreBridge::OuterPackage::IsFileExistByPathParts({"a", "b"});
         }},
        {{"GetRealPath"}, CoreBridge::OuterPackage::kNoGetRealPath, [] { CoreBridge::OuterPackage::GetRealPath("a"); }},
        {{"GetRootPath"}, CoreBridge::OuterPackage::kNoGetRootPath, [] { CoreBridge::OuterPackage::GetRootPath(); }},
        {{"IsApplicationQuit"}, V::kNoIsApplicationQuit, [] { V::IsApplicationQuit(); }},
        {{"AddMainThreadTask"}, V::kNoAddMainThreadTask, [] { V::AddMainThreadTask([] {}); }},
        {{"RegisterUpdate"}, V::kNoRegisterUpdate, [action] { V::RegisterUpdate(action); }},
        {{"UnRegisterUpdate"}, V::kNoUnRegisterUpdate, [action] { V::UnRegisterUpdate(action); }},
        {{"RegisterOnApplicationQuit"},
         V::kNoRegisterOnApplicationQuit,
         [action] { V::RegisterOnApplicationQuit(action); }},
        {{"UnRegisterOnApplicationQuit"},
         V::kNoUnRegisterOnApplicationQuit,
         [action] { V::UnRegisterOnApplicationQuit(action); }},
        {{"RegisterLateUpdate"}, V::kNoRegisterLateUpdate, [action] { V::RegisterLateUpdate(action); }},
        {{"UnRegisterLateUpdate"}, V::kNoUnRegisterLateUpdate, [action] { V::UnRegisterLateUpdate(action); }},
        {{"RegisterOnApplicationFocus"},
         V::kNoRegisterOnApplicationFocus,
         [focus] { V::RegisterOnApplicationFocus(focus); }},
        {{"UnRegisterOnApplicationFocus"},
         V::kNoUnRegisterOnApplicationFocus,
         [focus] { V::UnRegisterOnApplicationFocus(focus); }},
        {{"StartRoutine"}, V::kNoStartRoutine, [] { V::StartRoutine(Nothing()); }},
        {{"GetAssetBundleOuterPackagePath"},
         AssetsBridge::AssetBundleUtils::kNoGetAssetBundleOuterPackagePath,
         [] { AssetsBridge::AssetBundleUtils::GetAssetBundleOuterPackagePath("ab"); }},
        {{"GetAssetBundleRelativePathParts"},
         AssetsBridge::AssetBundleUtils::kNoGetAssetBundleRelativePathParts,
         [] { AssetsBridge::AssetBundleUtils::GetAssetBundleRelativePathParts("ab"); }},
        {{"GetAssetBundlePathParts"},
         AssetsBridge::AssetBundleUtils::kNoGetAssetBundlePathParts,
         [] { AssetsBridge::AssetBundleUtils::GetAssetBundlePathParts("ab"); }},
        {{"GetAssetBundlePathPartsRef"},
         AssetsBridge::AssetBundleUtils::kNoGetAssetBundlePathPartsRef,
         [] {
             // This bridge writes to an out parameter, so it needs a named vector; the contents
             // are not looked at.
             std::vector<std::string> parts;
             AssetsBridge::AssetBundleUtils::GetAssetBundlePathPartsRef("ab", parts);
         }},
        {{"GetAssetBundleRelativePath"},
         AssetsBridge::AssetBundleUtils::kNoGetAssetBundleRelativePath,
         [] { AssetsBridge::AssetBundleUtils::GetAssetBundleRelativePath("ab"); }},
        {{"AttachCurrentThread"},
         AndroidJNIUtilBridge::kNoAttachCurrentThread,
         [] { AndroidJNIUtilBridge::AttachCurrentThread(); }},
        {{"DetachCurrentThread"},
         AndroidJNIUtilBridge::kNoDetachCurrentThread,
         [] { AndroidJNIUtilBridge::DetachCurrentThread(); }},
        {{"GetRemoteURL"}, AssetsBridge::kNoGetRemoteURL, [] { AssetsBridge::GetRemoteURL(); }},
        {{"GetEnableOptionalPackageHasDuplicateAssets"},
         AssetsBridge::kNoGetEnableOptionalPackageHasDuplicateAssets,
         [] { AssetsBridge::GetEnableOptionalPackageHasDuplicateAssets(); }},
    };
}

// Turns the outcome of a call into a string: the exception's text, or an empty string if nothing
// was thrown. Something thrown that doesn't derive from std::exception passes through and fails
// the test.
std::string MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        // The return type is std::string, so the text is copied before the exception object goes
        // away.
        return e.what();
    }
    return {};
}

// Starts the packages and loads the settings but leaves out Regist, so each test decides when the
// bridges are filled and the first one can see them empty.
class SubpackageDownloadServiceBuilderTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
        // Loaded here so that the address list exists before a test reaches it through the bridge
        // or through GetCdnUrls.
        AssetManager::InitSetting();
    }
};

// Needs the bridges and the flag to be clear when it starts, whatever ran before in the same
// process; otherwise the first loop would meet filled bridges.
TEST_F(SubpackageDownloadServiceBuilderTest, AllBridgesFailWithTheirMessageUntilRegistThenEveryOneIsFilled) {
    const auto rows = Bridges();
    // Keeps the table in step with InitBridgeMethod, which fills 35 bridges. A new bridge needs a
    // row here and a higher number.
    ASSERT_EQ(rows.size(), 35u);
    for (const auto& row : rows)
        EXPECT_EQ(MessageOf(row.call), row.emptyMessage) << row.name;
    SubpackageDownloadServiceBuilder::Regist();
    EXPECT_TRUE(SubpackageDownloadServiceBuilder::IsBridgeMethodInited());
    // A call may still fail for its own reasons, such as the missing file, so the check is just
    // that the message of an empty bridge is gone.
    for (const auto& row : rows)
        EXPECT_NE(MessageOf(row.call), row.emptyMessage) << row.name;
    // The live address list of the settings, not a copy.
    AssetsBridge::GetRemoteURL().push_back("https://cdn.example/subpackage");
    EXPECT_EQ(AssetManager::GetCdnUrls().back(), "https://cdn.example/subpackage");
}

TEST_F(SubpackageDownloadServiceBuilderTest, ASecondRegistRefillsNothingAndKeepsOneRetainRegistration) {
    SubpackageDownloadServiceBuilder::Regist();
    // A bridge replaced after the first Regist stays as it is: the second fills nothing.
    int settingPaths = 0;
    // Replaces one bridge with a counting version that still passes the call on, so paths come out
    // as before. It captures the local counter by reference and must not be called once this test
    // has ended.
    CoreBridge::VFileSystem::InitGetVorexSettingPath([&](const std::string& name) {
        // The comparison adds 1 for the ready-tag folder and 0 for other names, so unrelated
        // settings paths don't disturb the count.
        settingPaths += name == Sub::DownloadService::kReadyOptionalTagFolder;
        return Vorex::Core::FileSystem::VFileSystem::GetVorexSettingPath(name);
    });
    SubpackageDownloadServiceBuilder::Regist();
    // The version clean-up asks every retain function once: one call of GetRetainDirList, one settings path.
    Vorex::Core::FileSystem::OuterPackage::ClearOuterPackageOtherVersionFiles();
    // A count of 2 would mean that the second Regist added another retain registration; 0 would
    // mean that it had put the original bridge back or that the registration was lost.
    EXPECT_EQ(settingPaths, 1);

    const auto first = SubpackageDownloadServiceBuilder::GetRetainDirList();
    auto second = SubpackageDownloadServiceBuilder::GetRetainDirList();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, std::vector<std::string>{Sub::DownloadService::GetOptionalTagMarkFileDirPath()});
    // Changes one returned list and then asks again: the new list still has one element, so
    // callers don't share a stored vector.
    second->push_back("changed");
    EXPECT_EQ(SubpackageDownloadServiceBuilder::GetRetainDirList()->size(), 1u);
}

// Goes through the factory alone, the way the core reaches the subpackage code, and registers
// twice to show that the hooks still work after a repeat.
TEST_F(SubpackageDownloadServiceBuilderTest, TheFactoryHooksBuildNewServicesClearTheReadyFolderAndAnswerTagStates) {
    Vorex::Framework::Http::HttpDownloadService::Regist();
    SubpackageDownloadServiceBuilder::Regist();
    SubpackageDownloadServiceBuilder::Regist();
    const auto a = ServiceFactory::GetSubpackageDownloadService();
    const auto b = ServiceFactory::GetSubpackageDownloadService();
    // The factory returns the interface type, so the cast is what shows that Build made the
    // service.
    ASSERT_NE(dynamic_cast<Sub::DownloadService*>(a.get()), nullptr);
    // Both services are still held here, so different pointers do mean two objects and not one
    // address used again.
    EXPECT_NE(a, b);

    const std::string folder = Outer("VorexSetting/SubpackageReadyTag");
    ASSERT_TRUE(Platform::FileSystem::DirectoryExists(folder)) << "the service made its folders";
    // An empty file is enough to make the folder non-empty, so the clean-up has to remove the
    // contents along with the folder.
    Platform::FileSystem::WriteAllBytes(folder + "/base", std::vector<std::uint8_t>{});
    ServiceFactory::ClearSubpackageReadyTagFolder();
    EXPECT_FALSE(Platform::FileSystem::DirectoryExists(folder));
    // No optional tags are set up in this test, so the query gives None, converted from the asset
    // manager's enum to the one the factory uses.
    EXPECT_EQ(ServiceFactory::GetOptionalPackageExistFunc("heroes"), Vorex::Core::Service::OptionalTagState::None);
}

} // namespace
