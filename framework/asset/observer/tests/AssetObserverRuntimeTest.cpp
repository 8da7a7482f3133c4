// The asset observer: each loaded path once, saved as {"list": [...]} on demand, after 300 s of frame time and on
// pause notices; a failed save keeps the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/asset/observer/AssetObserverRuntime.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/core/base/DevelopmentSetting.h"
#include "platform/io/FileSystem.h"
#include "platform/testing/PrivateMount.h"

namespace Vorex::Testing::AssetTest {
namespace {

// Each test gets a fresh observer that is subscribed through Init and also registered as the
// target of the static SaveObserver, so a test can feed it directly and save it through the static
// call.
class AssetObserverRuntimeTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
        InitWith(AssetLoaderType::AssetBundle);
        observer = std::make_shared<AssetObserverRuntime>();
        observer->Init();
        AssetObserverRuntime::SetObserver(observer);
    }
    void TearDown() override {
        // The subscriptions go before the base fixture tears down. The development flag is static
        // state that outlives a test, so it is put back to off here; OffOutsideDevelopmentBuilds
        // relies on that, as it never sets the flag itself.
        observer->Dispose();
        Core::DevelopmentSetting::SetDevelopmentBuild(false);
        AssetFixture::TearDown();
    }
    std::vector<std::string> Files() const {
        const std::string folder = Outer(AssetObserverRuntime::kFolder);
        // The folder may not exist until something has been saved, so a missing folder counts as
        // no files.
        return Platform::FileSystem::DirectoryExists(folder) ? Platform::FileSystem::GetFiles(folder, "*", false)
                                                             : std::vector<std::string>{};
    }
    static std::vector<std::string> ListIn(const std::string& path) {
        // The file is parsed twice, by Python's json.tool and then by nlohmann, so that its
        // validity does not rest on one parser. A non-zero exit status means that json.tool
        // rejected the file.
        EXPECT_EQ(std::system(("python3 -m json.tool " + path + " > /dev/null").c_str()), 0) << path;
        const auto bytes = Platform::FileSystem::ReadAllBytes(path);
        return nlohmann::json::parse(bytes.begin(), bytes.end()).at("list").get<std::vector<std::string>>();
    }
    std::shared_ptr<AssetObserverRuntime> observer;
};

TEST_F(AssetObserverRuntimeTest, OffOutsideDevelopmentBuilds) {
    // This load goes through the manager, not straight to OnLoadAsset, so it also covers the
    // subscription made by Init.
    AssetManager::LoadAssetAsync("UI/Sword.png", [](const auto&, const auto&) {}, {});
    EXPECT_TRUE(observer->AssetList().empty());
    AssetObserverRuntime::SaveObserver("run");
    EXPECT_TRUE(Files().empty());
}

TEST_F(AssetObserverRuntimeTest, RecordsEachPathOnceAndSavesWhatIsNew) {
    Core::DevelopmentSetting::SetDevelopmentBuild(true);
    for (const char* path : {"a.png", "b.png", "a.png"})
        observer->OnLoadAsset(path);
    AssetObserverRuntime::SaveObserver("run");
    auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].substr(files[0].rfind('/') + 1);
    EXPECT_EQ(name.rfind("run_", 0), 0u) << name;
    // The length is checked in place of the time itself, which changes with every run: 4
    // characters for "run_", 24 for the time and 5 for ".json" make 33.
    EXPECT_EQ(name.size(), std::string("run_yyyy-MM-dd-HH-mm-ss-ffff.json").size()) << name;
    EXPECT_EQ(ListIn(files[0]), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, std::string(AssetObserverRuntime::kSaved) + files[0]));

    AssetObserverRuntime::SaveObserver("run"); // nothing new: no file
    // The path was written by the first save, but it still counts as seen, so this load adds
    // nothing and the file count stays at 1.
    observer->OnLoadAsset("a.png");
    AssetObserverRuntime::SaveObserver("run");
    EXPECT_EQ(Files().size(), 1u);
}

TEST_F(AssetObserverRuntimeTest, SavesAfterThreeHundredSecondsAndOnPauseNotices) {
    Core::DevelopmentSetting::SetDevelopmentBuild(true);
    observer->OnLoadAsset("a.png");
    // 290 steps of 1 s stay below the 300 s limit, so no file may exist yet; the StepUntil that
    // follows carries the frame time past it.
    for (int second = 0; second < 290; ++second)
        engine->Step(1.0f);
    EXPECT_TRUE(Files().empty());
    ASSERT_TRUE(StepUntil([&] { return Files().size() == 1; }));
    EXPECT_NE(Files()[0].find(AssetObserverRuntime::kTempTag), std::string::npos);

    observer->OnLoadAsset("b.png");
    engine->SetPause(true);
    engine->Step(0.02f);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, AssetObserverRuntime::kAutosave));
    ASSERT_TRUE(StepUntil([&] { return Files().size() == 2; }));
}

TEST_F(AssetObserverRuntimeTest, AFailedSaveKeepsTheListForTheNextSave) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    const std::string folder = Outer(AssetObserverRuntime::kFolder);
    Platform::FileSystem::CreateDirectory(folder);
    auto mount = PrivateMount::MountTmpfs(folder, "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    // The filler is 1,048,576 bytes, the whole size of the 1m mount, so no room is left for the
    // asset list.
    std::vector<std::uint8_t> filler(1 << 20, 'x');
    try {
        Platform::FileSystem::WriteAllBytes(folder + "/filler", filler);
    } catch (const std::exception&) {
        // The disk is full now, which is the point.
    }
    Core::DevelopmentSetting::SetDevelopmentBuild(true);
    observer->OnLoadAsset("a.png");
    AssetObserverRuntime::SaveObserver("run");
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, AssetObserverRuntime::kSaveFailed));
    EXPECT_EQ(observer->AssetList(), (std::vector<std::string>{"a.png"}));

    Platform::FileSystem::Delete(folder + "/filler");
    // No asset is loaded between the two saves, so this one can write "a.png" only if the failed
    // save left it pending.
    AssetObserverRuntime::SaveObserver("run");
    const auto files = Files();
    // The filler is gone by now; a partial file left under another name by the failed save would
    // raise the count to 2.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ListIn(files[0]), (std::vector<std::string>{"a.png"}));
}

} // namespace
} // namespace Vorex::Testing::AssetTest
