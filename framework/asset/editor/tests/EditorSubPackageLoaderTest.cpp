// The editor's subpackage loader: forwards to the service when subpackages are in use and the level has a
// catalogue, and answers "all present" otherwise.
#include <gtest/gtest.h>

#include "framework/asset/editor/EditorSubPackageLoader.h"
#include "framework/asset/registration/SubpackageDownloadServiceBuilder.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/core/service/ServiceFactory.h"
#include "platform/log/Log.h"

namespace {

using namespace Vorex::Framework::Asset;
using namespace Vorex::Testing;
using namespace Vorex::Testing::AssetTest;
using Platform::LogLevel;
using Vorex::Core::Service::ServiceFactory;

// Records the calls that reach it.
class CallLog : public Vorex::Core::Service::IDefaultSubpackageDownloadService {
public:
    // The callback is dropped, so a request that reaches this service is seen in the list and
    // never answered.
    void AddUrgentResDownloadTask(const std::string& res, UrgentDownloadCallback) override {
        calls.push_back("urgent:" + res);
    }
    bool TryGetBundleInfo(const std::string& bundle, std::int32_t&, std::uint32_t&, std::string&, std::int64_t&,
                          std::vector<std::string>& tag) override {
        calls.push_back("info:" + bundle);
        tag = {"base"};
        return true;
    }
    void SetSubpackageLevel(const std::string& level) override { calls.push_back("level:" + level); }
    // Answers false where the loader's neutral answer is true, so a test can tell a forwarded
    // question from one answered locally. The size of 5 below serves the same purpose against the
    // neutral 0.
    bool IsSubpackageReady(const std::string& tag) override {
        calls.push_back("ready:" + tag);
        return false;
    }
    bool IsHardDiskEnough(const Tags&) override {
        calls.push_back("disk");
        return false;
    }
    double GetSizeToDownloadOfTag(const std::string& tag) override {
        calls.push_back("todo:" + tag);
        return 5;
    }
    // Records the number of tags and reports no progress.
    void DownloadSubpackage(std::int32_t, ProgressCallback, double, bool, const Tags& tags) override {
        calls.push_back("download:" + std::to_string(tags.size()));
    }
    std::vector<std::string> calls;
};

class EditorSubPackageLoaderTest : public AssetFixture {
protected:
    // Chooses the two conditions separately: the setting that turns subpackages on, and the
    // catalogue file in the package. The package has to be built before InitPackages, and the
    // settings written before InitSetting.
    void StartWith(AssetLoaderType type, bool useSubPackage, bool catalogue) {
        PackageDescription description;
        if (catalogue)
            description.files.push_back({"VorexSetting/SubpackageBundleInfo.txt", Bytes("x")});
        BuildPackage(description);
        InitPackages();
        WriteSettings(SettingsText(type, useSubPackage));
        AssetManager::InitSetting();
        SubpackageDownloadServiceBuilder::Regist();
        // Set after Regist so that the factory hands out this fixture's recording service. The
        // lambda reads the member when it is called.
        ServiceFactory::SetBuildSubpackageDownloadServiceFunc([this] { return service; });
    }
    std::shared_ptr<CallLog> service = std::make_shared<CallLog>();
};

TEST_F(EditorSubPackageLoaderTest, WithoutSubpackagesEverythingReadsAsPresent) {
    // The catalogue is there and the setting is off, so the setting alone is enough to leave the
    // loader without a service.
    StartWith(AssetLoaderType::AssetBundle, false, true);
    EditorSubPackageLoader loader("");
    EXPECT_EQ(loader.DownloadService(), nullptr);
    EXPECT_TRUE(loader.IsSubpackageReady(std::string("base")));
    EXPECT_TRUE(loader.IsHardDiskEnough({"base"}));
    EXPECT_EQ(loader.GetTagSize("base"), 0);
    EXPECT_EQ(loader.CalcUnCompleteChunkSizeForTag("base"), 0);
    // Both start at 1, so a sum of 0 shows that the loader wrote to them.
    double total = 1, complete = 1;
    loader.GetSubPackageSize(total, complete, true);
    EXPECT_EQ(total + complete, 0);
    EXPECT_TRUE(loader.GetCarrierDataNetworkDownloadingAllowed());
    EXPECT_FALSE(loader.IsBackgroundDownloadAllowed());
    EXPECT_FALSE(loader.GetTag2SizeDic(true).has_value());
    EXPECT_FALSE(loader.GetAssetTag("Assets/a.prefab").has_value());

    // Stays empty until the callback runs; no frame is stepped before the check, so the answer has
    // to come from inside the call.
    std::optional<ChunkListStatus> status;
    loader.CheckRemoteFileStatus([&](ChunkListStatus s) { status = s; });
    EXPECT_EQ(status, ChunkListStatus::Ready) << "answered at once";
    // Starts capturing here, so the count of one warning covers just the download request and the
    // calls after it.
    Platform::LogCapture log;
    int progress = 0;
    loader.DownloadSubpackage(-1, [&](double, double, double, auto, auto, const auto&) { ++progress; }, -1, false, {});
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "The setting \"useSubpackage\" is false, please check it."));
    bool called = false;
    loader.AddUrgentResDownloadTask("a", [&](const std::string&, auto) { called = true; });
    // Gives a postponed callback three frames to show up before its absence is checked.
    engine->RunFrames(3, 0.02f);
    EXPECT_EQ(progress, 0);
    EXPECT_FALSE(called);
    // The recording service was available throughout, yet not even a level was set on it.
    EXPECT_TRUE(service->calls.empty());
}

TEST_F(EditorSubPackageLoaderTest, ALevelWithoutACatalogueHasNoService) {
    StartWith(AssetLoaderType::EditorAssets, true, false);
    // Created before the loader, so that a warning logged during construction is captured too.
    Platform::LogCapture log;
    EditorSubPackageLoader loader("");
    EXPECT_EQ(loader.DownloadService(), nullptr);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, EditorSubPackageLoader::kNoSubpackageInfo));
}

TEST_F(EditorSubPackageLoaderTest, WithACatalogueTheServiceIsAskedAndNotificationsAreIgnored) {
    StartWith(AssetLoaderType::EditorAssets, true, true);
    EditorSubPackageLoader loader("");
    // Stops here when the service is not the recorder, since the remaining checks depend on its
    // answers.
    ASSERT_EQ(loader.DownloadService(), service);
    EXPECT_FALSE(loader.IsSubpackageReady(std::string("base")));
    // The recorder would say false, so true proves that the question was not passed on.
    EXPECT_TRUE(loader.IsHardDiskEnough({"base"})) << "the editor never asks the disk";
    EXPECT_EQ(loader.CalcUnCompleteChunkSizeForTag("base"), 5);
    // The recorder notes the number of tags, so these two appear as "download:2" in the list
    // below.
    loader.DownloadSubpackage(-1, nullptr, -1, false, {"base", "more"});
    loader.AddUrgentResDownloadTask("ui", nullptr);
    bool asked = false;
    loader.TryCheckNotificationPermission([&](bool) { asked = true; });
    EXPECT_FALSE(asked);
    // The order matters as well as the content: the level is passed on before the first question.
    // The disk check and the notification request leave no entry.
    EXPECT_EQ(service->calls,
              (std::vector<std::string>{"level:", "ready:base", "todo:base", "download:2", "urgent:ui"}));
}

} // namespace
