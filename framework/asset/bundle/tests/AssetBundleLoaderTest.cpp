// The bundle loader over real bundles: catalogues and bundle files written by the content builder into a built-in
// package (packed in a content file), writable overrides in the temporary folder, frames stepped on the engine,
// the hub's update lists driving the loader.
#include "framework/asset/bundle/AssetBundleLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/asset/bundle/BundleRef.h"
#include "framework/asset/bundle/tests/BundleFixture.h"
#include "framework/asset/catalogue/VorexAssetException.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetDumpHelper.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/optional/VorexSubPackageHelper.h"
#include "framework/asset/optional/tests/TableProvider.h"
#include "framework/asset/registration/SubpackageDownloadServiceBuilder.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/ServiceFactory.h"
#include "platform/async/Routine.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/AssetFormat.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/io/IOException.h"
#include "platform/testing/Files.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/PrivateMount.h"

namespace {

using namespace Vorex::Framework::Asset;
using Vorex::Testing::AssetTest::AssetText;
using Vorex::Testing::AssetTest::TextBytes;
using Vorex::Testing::AssetTest::CB::BundleBuildDescription;

// A scene root that has a name and otherwise default values.
Platform::BundleFormat::TemplateNode Root(const std::string& name) {
    Platform::BundleFormat::TemplateNode node;
    node.name = name;
    return node;
}

// The bundles behind every test here, each given as name, assets and direct dependencies. Tests
// ask for assets by file name alone, such as "login.txt" for Assets/UI/Login.txt. "a" and "b"
// depend on each other to form a cycle, and "ui" and "level" share "common". "broken" is valid as
// built, but SetUp covers it with an unreadable copy.
BundleBuildDescription LoaderBuild() {
    BundleBuildDescription d;
    // ui2 first: the asset map's later duplicate wins, so login.txt maps to ui.
    d.bundles = {
        {"ui2", {{"Assets/UI/Login.txt", TextBytes("login, second skin")}}, {}},
        {"ui", {{"Assets/UI/Login.txt", TextBytes("login")}}, {"common"}},
        {"common", {{"Assets/Common/Strings.txt", TextBytes("strings")}}, {}},
        {"a", {{"Assets/A.txt", TextBytes("a")}}, {"b"}},
        {"b", {{"Assets/B.txt", TextBytes("b")}}, {"a"}},
        {"broken",
         {{"Assets/Broken.txt", TextBytes("never read")},
          {"Assets/Scenes/Broken.scene", Platform::BundleFormat::WriteScene({Root("Never")}),
           Platform::BundleFormat::kSceneAsset}},
         {}},
        {"level2",
         {{"Assets/Scenes/main.scene", Platform::BundleFormat::WriteScene({Root("Sun")}),
           Platform::BundleFormat::kSceneAsset}},
         {}},
        {"level",
         {{"Assets/Scenes/Login.scene", Platform::BundleFormat::WriteScene({Root("Camera"), Root("World")}),
           Platform::BundleFormat::kSceneAsset}},
         {"common"}},
    };
    return d;
}

const Type kAny = typeid(Platform::Object);
using LoadPriority = AssetBundleLoader::LoadPriority;

class AssetBundleLoaderTest : public Vorex::Testing::AssetTest::CatalogueFixture {
protected:
    // The catalogue and packages must exist before the loader is constructed, so it is created
    // last. Tests that need other settings change `setting` and then build a new loader.
    void SetUp() override {
        CatalogueFixture::SetUp();
        StartWith(LoaderBuild());
        WriteOuter("broken", TextBytes("not a bundle")); // the writable copy overrides the built-in one
        AssetBundleUtils::Init();
        Vorex::Core::VorexCore::Instance();
        loader = std::make_shared<AssetBundleLoader>(setting);
    }
    void TearDown() override {
        loader.reset();
        CatalogueFixture::TearDown();
    }
    // Starts an asynchronous load recording what its callback gets.
    void Async(const std::string& path, LoadPriority priority = LoadPriority::Normal) {
        // The callback stores a shared_ptr without calling Retain, so entries in `got` keep the
        // object alive but do not raise its RefCount.
        loader->LoadAssetAsync(
            path, kAny,
            [this, path](const std::shared_ptr<IAssetRef>& ref, const std::any&) { got.emplace_back(path, ref); }, {},
            priority);
    }
    // Steps exactly n frames of 0.02 seconds. Tests use it where the number of frames is part of
    // what they check, and StepUntil where only the outcome counts.
    bool Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->Step(0.02f);
        return true;
    }

    std::shared_ptr<AssetBundleLoaderSetting> setting = std::make_shared<AssetBundleLoaderSetting>();
    std::shared_ptr<AssetBundleLoader> loader;
    // Path and result of each finished Async call, in the order the callbacks ran. A failed load
    // adds an entry with a null reference.
    std::vector<std::pair<std::string, std::shared_ptr<IAssetRef>>> got;
};

TEST_F(AssetBundleLoaderTest, ASynchronousLoadOpensTheBundleAndItsDependencyCycleOnce) {
    // Loading "a" needs "b", which needs "a" again; the load has to end with each bundle opened
    // once instead of following the cycle for ever.
    auto ref = loader->LoadAsset("a.txt", kAny);
    EXPECT_EQ(AssetText(ref), "a");
    auto a = loader->FindBundleRef("a");
    auto b = loader->FindBundleRef("b");
    ASSERT_TRUE(a && b);
    // The dependency list holds weak pointers, so the two references do not keep each other alive
    // through the cycle.
    EXPECT_EQ(a->DirectDepBundleRefList()->at(0).lock(), b);
    EXPECT_EQ(b->DirectDepBundleRefList()->at(0).lock(), a);
    EXPECT_EQ(loader->LoadAsset("a.txt", kAny), ref) << "a cached hit";
    EXPECT_EQ(AssetText(loader->LoadAsset("b.txt", kAny)), "b") << "b's bundle was loaded with a, not opened again";
    // The engine logs this text when a bundle is opened while already open, so its absence shows
    // that neither bundle was opened twice.
    EXPECT_FALSE(log.HasContaining(Platform::LogLevel::Error, "another AssetBundle with the same files"));
    EXPECT_EQ(ref->RefCount(), 0) << "the loader hands references out without retaining them";
}

TEST_F(AssetBundleLoaderTest, AnAsynchronousLoadEndsInAnUpdateAndItsTasksArePooled) {
    // Both requests name the same asset, so the second, despite its other priority, joins the
    // first one's task. Both callbacks later get the same reference.
    Async("login.txt");
    Async("login.txt", LoadPriority::High);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(loader->AssetTaskCount(), 1u) << "two requests, one task";
    ASSERT_TRUE(StepUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(AssetText(got[0].second), "login");
    EXPECT_EQ(got[0].second, got[1].second);
    EXPECT_EQ(got[0].second->RefCount(), 0) << "each callback released the retain taken for it";
    EXPECT_TRUE(loader->IsAssetCached("login.txt"));
    // The tasks return to the pool after the callbacks have run, so this needs a wait of its own.
    // The 2 stands for "ui" and its dependency "common".
    ASSERT_TRUE(StepUntil([&] { return loader->BundleTaskCount() == 0 && loader->PooledBundleTaskCount() == 2; }))
        << "ui's and common's tasks go back to the pool in a frame with none in flight";

    got.clear();
    Async("login.txt");
    EXPECT_EQ(got.size(), 1u) << "a cached asset calls back before returning with fullAsyncCallback off";
}

// The default setting calls back at once for a cached asset. With the option on, a caller can
// count on its callback never running inside LoadAssetAsync, even on a cache hit.
TEST_F(AssetBundleLoaderTest, WithFullAsyncCallbackACachedAssetCallsBackInTheNextUpdate) {
    setting->fullAsyncCallback = true;
    // The loader is built again after the option is set, so that it starts out with the new value.
    loader = std::make_shared<AssetBundleLoader>(setting);
    loader->LoadAsset("login.txt", kAny);
    Async("login.txt");
    EXPECT_TRUE(got.empty());
    Frames(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(AssetText(got[0].second), "login");
}

TEST_F(AssetBundleLoaderTest, UnknownPathsAndBadBundlesGiveNullWithTheirErrorType) {
    // The callback runs before Async returns, with no frame stepped, because an unknown path has
    // nothing to wait for.
    Async("none.txt");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].second, nullptr);
    EXPECT_EQ(loader->LastError().ErrorType, AssetLoadErrorType::AssetNotExist);
    EXPECT_EQ(loader->LoadAsset("none.txt", kAny), nullptr);

    // The path is known and the built-in bundle is intact, but the writable copy holding "not a
    // bundle" takes precedence. That makes the error AssetLoadFailed and not AssetNotExist.
    EXPECT_EQ(loader->LoadAsset("broken.txt", kAny), nullptr);
    EXPECT_EQ(loader->LastError().ErrorType, AssetLoadErrorType::AssetLoadFailed);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, AssetBundleLoader::kBundleLoadFailed));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "[vorex asset] sync Load broken.txt from outer failed"));
}

TEST_F(AssetBundleLoaderTest, ASynchronousLoadCompletesTheTaskInFlightWithoutASecondOpen) {
    Async("login.txt");
    // The bundle may already be opening for the asynchronous request. The synchronous call
    // finishes that task itself, since a second open of the same file would fail in the engine.
    auto ref = loader->LoadAsset("login.txt", kAny);
    EXPECT_EQ(AssetText(ref), "login");
    EXPECT_FALSE(log.HasContaining(Platform::LogLevel::Error, "another AssetBundle with the same files"));
    // The synchronous call does not run the waiting callback itself; that comes with the next
    // frame and receives the same reference.
    Frames(1);
    ASSERT_EQ(got.size(), 1u) << "the asynchronous caller still gets its callback";
    EXPECT_EQ(got[0].second, ref);
}

TEST_F(AssetBundleLoaderTest, ALoadWithoutACallbackKeepsNoRetainAndItsBundleIsCollected) {
    // With a null callback no one would release a retain taken on the caller's behalf, so none may
    // be left behind; otherwise the bundle could never be collected.
    loader->LoadAssetAsync("login.txt", kAny, nullptr, {}, LoadPriority::Normal);
    ASSERT_TRUE(StepUntil([&] { return loader->IsAssetCached("login.txt"); }));
    auto ref = loader->GetAssetInCache("login.txt");
    EXPECT_EQ(ref->RefCount(), 0);
    auto ui = loader->FindBundleRef("ui");
    EXPECT_EQ(ui->RefCount(), 0);
    // `ref` and `ui` are still held as shared pointers here. Collection goes by RefCount, not by
    // pointer ownership, so that does not stop the unload.
    ASSERT_TRUE(StepUntil([&] { return ui->IsBundleUnloaded(); })) << "the collector unloads the idle bundle";
}

TEST_F(AssetBundleLoaderTest, BlacklistAndSubstitutes) {
    // "ui2" contains an asset of the same path as "ui", which is what lets it stand in for that
    // bundle.
    loader->SetBundleSubstitute("ui", "ui2");
    auto skinned = loader->LoadAsset("login.txt", kAny);
    EXPECT_EQ(AssetText(skinned), "login, second skin");
    EXPECT_EQ(loader->FindBundleRef("ui")->BundleName(), "ui") << "the reference keeps the bundle's name";
    // Without this the cached asset from "ui2" would be returned again and the changed substitute
    // would not show.
    loader->UnloadAll(true);
    loader->SetBundleSubstitute("ui", "");
    EXPECT_EQ(AssetText(loader->LoadAsset("login.txt", kAny)), "login") << "an empty substitute restores the own file";

    loader->SetBundleSubstitute("", "x");
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, AssetBundleLoader::kBadVariantName));

    // A blacklisted bundle gives null when its own asset is asked for. When it is only a
    // dependency, as for "b.txt", its reference still exists but holds no bundle.
    loader->AddBundleToBlacklist("a");
    EXPECT_EQ(loader->LoadAsset("a.txt", kAny), nullptr);
    Async("b.txt");
    EXPECT_EQ(loader->FindBundleRef("a")->AssetBundle(), nullptr);
}

TEST_F(AssetBundleLoaderTest, ABundleNameThatEscapesTheBundleFolderIsRefused) {
    // A climb out of the folder, an absolute path and a name with a zero byte inside. The last is
    // built with an explicit length of 4, because as a plain literal it would end at the zero byte
    // and become the valid name "ui".
    for (const std::string& name : std::vector<std::string>{"../../escape", "/etc/passwd", std::string("ui\0x", 4)}) {
        log.Clear();
        // Drops what the previous name left in the cache, so each name is resolved afresh.
        loader->UnloadAll(true);
        loader->SetBundleSubstitute("ui", name);
        EXPECT_EQ(loader->LoadAsset("login.txt", kAny), nullptr) << name;
        // The message names the bundle that was asked for, not the substitute that caused the
        // refusal.
        EXPECT_TRUE(
            log.HasContaining(Platform::LogLevel::Error, "[vorex asset] bundle name refused as a file path: ui"))
            << name;
        Async("login.txt");
        EXPECT_EQ(loader->BundleTaskCount(), 0u) << "no task opens a refused name";
        // Lets the refused asynchronous request finish before the next name is set.
        Frames(1);
    }
}

// A bundle folder of the outer package that links outside it: the name is refused before anything opens, as
// the full resolution words it, whether the check took its short way or not.
TEST_F(AssetBundleLoaderTest, ABundleFolderLinkedOutOfTheOuterPackageIsRefused) {
    std::string root = Vorex::Core::FileSystem::OuterPackage::GetRootPath();
    // parent_path of a path that ends in a slash only removes the slash, so "/x/y/" would give
    // "/x/y" and `outside` would lie inside the root. The size check keeps a root of "/" from
    // becoming empty.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    const std::filesystem::path outside = std::filesystem::path(root).parent_path() / "elsewhere";
    const std::string platformFolder = root + "/Bundles/Android";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directories(platformFolder);
    // The folder is moved and then linked back under its old name, so the same files remain
    // reachable at the same path. Only the place they resolve to differs, and that alone must
    // cause the refusal.
    std::filesystem::rename(platformFolder, outside / "Android");
    std::filesystem::create_directory_symlink(outside / "Android", platformFolder);
    log.Clear();
    EXPECT_EQ(loader->LoadAsset("login.txt", kAny), nullptr);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "[vorex asset] bundle name refused as a file path: ui"));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "leaves its root"));

    // std::filesystem::remove takes away the link itself and leaves the folder it points to, which
    // is then moved back.
    std::filesystem::remove(platformFolder); // a plain folder again: the bundle opens
    std::filesystem::rename(outside / "Android", platformFolder);
    log.Clear();
    // Forgets the refused reference, so the next load checks the path again.
    loader->UnloadAll(true);
    EXPECT_NE(loader->LoadAsset("login.txt", kAny), nullptr);
    EXPECT_FALSE(log.HasContaining(Platform::LogLevel::Error, "refused"));
}

TEST_F(AssetBundleLoaderTest, ASynchronousLoadThatCannotProgressGivesUpAtOnce) {
    // A known bundle blacklisted afterwards: its reference never loads and no task is made for it, so the asset's
    // task waits for ever.
    loader->CreateBundleRef("ui");
    loader->AddBundleToBlacklist("ui");
    Async("login.txt");
    EXPECT_EQ(loader->FindBundleRef("ui")->State(), BundleState::INIT) << "no task of its own";
    // The synchronous load finds the asset's task already waiting on a bundle that will never
    // come. It has to notice the lack of progress and return null, since looping until the task
    // completes would hang the calling thread.
    EXPECT_EQ(loader->LoadAsset("login.txt", kAny), nullptr);
    EXPECT_EQ(loader->LastError().ErrorType, AssetLoadErrorType::AssetSyncLoadBundleNotReady);
}

TEST_F(AssetBundleLoaderTest, ScenesLoadFromTheirBundleAndUnloadWithIt) {
    // A lower-case scene name is mapped to its spelling in the catalogue; a name that is not known
    // comes back unchanged.
    EXPECT_EQ(AssetBundleLoader::HackSceneName("login"), "Login");
    EXPECT_EQ(AssetBundleLoader::HackSceneName("other"), "other");
    loader->LoadScene("Login.scene", Platform::LoadSceneMode::Additive);
    Platform::Scene* scene = Platform::SceneManager::GetSceneByName("Login");
    ASSERT_NE(scene, nullptr);
    // Camera and World, the two roots that LoaderBuild gives the scene.
    EXPECT_EQ(scene->RootCount(), 2);
    EXPECT_TRUE(loader->IsSceneLoaded("Login.scene"));
    auto level = loader->FindBundleRef("level");
    EXPECT_EQ(level->RefCount(), 1) << "one count per load of its scene";
    EXPECT_NE(loader->DumpText().find("_loadedSceneBundleDict.count:1\n    level : 1"), std::string::npos);
    // The synchronous call throws for an unknown scene, whereas the asynchronous one logs the
    // exception and finishes its command.
    EXPECT_THROW(loader->LoadScene("None.scene", Platform::LoadSceneMode::Additive), VorexAssetException);
    EXPECT_EQ(loader->LastError().ErrorType, AssetLoadErrorType::AssetNotExist);

    bool done = false;
    // The flag latches, so a later report with isDone false could not clear it again.
    loader->UnloadSceneAsync("Login.scene", [&](bool isDone, float, const std::any&) { done = done || isDone; }, {});
    ASSERT_TRUE(StepUntil([&] { return done; }));
    EXPECT_FALSE(loader->IsSceneLoaded("Login.scene"));
    EXPECT_TRUE(level->IsBundleUnloaded()) << "its last count gone, the bundle is unloaded with its objects";

    done = false;
    loader->UnloadSceneAsync("Login.scene", [&](bool isDone, float, const std::any&) { done = isDone; }, {});
    EXPECT_TRUE(StepUntil([&] { return done; })) << "a scene never loaded finishes once its command runs";
    EXPECT_TRUE(
        log.HasContaining(Platform::LogLevel::Warning, "UnloadSceneAsync scene has not been loaded: Login.scene"));
}

// Answers the subpackage entry of the "ui" bundle only.
class TagService : public Vorex::Core::Service::IDefaultSubpackageDownloadService {
public:
    // Drops the request without ever calling back, so a download asked of this service never
    // completes.
    void AddUrgentResDownloadTask(const std::string&, UrgentDownloadCallback) override {}
    bool TryGetBundleInfo(const std::string& bundleName, std::int32_t&, std::uint32_t&, std::string&, std::int64_t&,
                          std::vector<std::string>& tag) override {
        if (bundleName != "ui")
            return false;
        tag = {"base", "login"};
        return true;
    }
};

TEST_F(AssetBundleLoaderTest, AssetTagsComeFromTheSubpackageEntryOfTheAssetsBundle) {
    setting->assetAbsenceLogLevel = AssetAbsenceLogLevel::EditorDevice;
    EXPECT_FALSE(loader->GetAssetTag("login.txt")) << "no download service without subpackages";
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "No Bundle Info ui"));

    // The build function is registered before the loader is constructed with useSubPackage on. The
    // fixture's own loader was made without subpackages, which is why a second one is created.
    Vorex::Core::Service::ServiceFactory::SetBuildSubpackageDownloadServiceFunc(
        [] { return std::make_shared<TagService>(); });
    setting->useSubPackage = true;
    auto withService = std::make_shared<AssetBundleLoader>(setting);
    EXPECT_EQ(withService->GetAssetTag("login.txt"), (std::vector<std::string>{"base", "login"}));
    // strings.txt lives in "common", for which TagService returns false. The answer is then empty,
    // with an error naming the bundle and not the asset.
    EXPECT_FALSE(withService->GetAssetTag("strings.txt"));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "No Bundle Info common"));
    EXPECT_FALSE(withService->GetAssetTag("none.txt"));
    EXPECT_EQ(withService->LastError().ErrorType, AssetLoadErrorType::AssetNotExist);
}

TEST_F(AssetBundleLoaderTest, ALoadOfAFileAnOptionalPackageDeletionHoldsBreaksThatDeletion) {
    // An open helper (bundle loader with subpackages) deleting `held` and one more file, one per frame: the file
    // may be the asset's own path or the bundle the asset lives in ("login.txt" is in "ui").
    Vorex::Testing::WriteFile(Outer(AssetManagerSetting::FilePath()),
                              R"({"assetLoaderType":0,"bundleLoaderSetting":{"useSubPackage":true}})");
    SubpackageDownloadServiceBuilder::Regist();
    Vorex::Core::Service::ServiceFactory::SetBuildSubpackageDownloadServiceFunc(
        [] { return std::make_shared<TagService>(); });
    auto& helper = VorexSubPackageHelper::Instance();
    // Everything below depends on the helper being open, which needs the settings file and the
    // service registration done above.
    ASSERT_TRUE(helper.IsOpened());
    // With a limit of 0 the deletion still advances one file per frame, so it is unfinished when
    // LoadAsset is called below.
    helper.SetDeleteLimitInAFrame(0);
    std::vector<std::string> exceptions;
    helper.RegisterDeleteExceptionCallback([&](const std::exception& e) { exceptions.push_back(e.what()); });
    setting->useSubPackage = true;
    auto withService = std::make_shared<AssetBundleLoader>(setting);

    for (const std::string held : {"login.txt", "ui"}) {
        SCOPED_TRACE(held);
        exceptions.clear();
        auto provider = std::make_shared<Vorex::Testing::AssetTest::TableProvider>();
        provider->states = {{"drop", OptionalTagState::Complete}};
        // The held file comes second, so that it still exists when the load interrupts the
        // deletion.
        provider->files["drop"] = {"other.bin", held};
        for (const auto& name : provider->files["drop"])
            Vorex::Testing::WriteFile(Outer(name), name);
        helper.SetProvider(provider);
        ASSERT_TRUE(helper.DeleteOptionalPackages(std::vector<std::string>{"drop"}));
        withService->LoadAsset("login.txt", kAny);
        ASSERT_TRUE(StepUntil([&] { return !helper.IsDeleting(); }));
        // The break is reported once, through the exception callback, and the load itself goes
        // ahead.
        EXPECT_EQ(exceptions, std::vector<std::string>{VorexSubPackageHelper::kBreakByLoading});
        EXPECT_TRUE(std::filesystem::exists(Outer(held)));
        // The package counts as deleted although the held file is still on disk, because an
        // interrupted deletion may already have removed part of it.
        EXPECT_EQ(provider->states["drop"], OptionalTagState::Delete);
    }
}

// What the callbacks of scene commands were given, in order of calls.
struct SceneReports {
    struct Report {
        std::string scene;
        bool isDone;
        float progress;
    };
    // The callback keeps a pointer to this object, so a SceneReports must outlive every command it
    // was passed to. The scene name is copied into the callback.
    SceneCallback For(std::string scene) {
        return [this, scene](bool isDone, float progress, const std::any&) {
            reports.push_back({scene, isDone, progress});
        };
    }
    bool Done(const std::string& scene) const {
        return std::any_of(reports.begin(), reports.end(),
                           [&](const Report& r) { return r.scene == scene && r.isDone; });
    }
    std::vector<Report> reports;
};

TEST_F(AssetBundleLoaderTest, SceneCommandsRunOneAtATimeInRequestOrderWithProgressInTwoHalves) {
    SceneReports got;
    loader->LoadSceneAsync("Login.scene", Platform::LoadSceneMode::Additive, got.For("Login"), {});
    loader->LoadSceneAsync("main.scene", Platform::LoadSceneMode::Additive, got.For("Main"), {});
    // The command being executed counts as well as those waiting behind it.
    EXPECT_EQ(loader->SceneCommandCount(), 2u);
    ASSERT_TRUE(StepUntil([&] { return got.Done("Main"); }));
    // The last callback may run before its command leaves the queue, so the count is waited for
    // separately.
    ASSERT_TRUE(StepUntil([&] { return loader->SceneCommandCount() == 0; }));
    EXPECT_TRUE(loader->IsSceneLoaded("Login.scene"));
    EXPECT_TRUE(loader->IsSceneLoaded("main.scene"));
    EXPECT_EQ(loader->SceneTaskCount(), 0u);

    // Walks through the reports in call order. `last` goes back to 0 after each finished command,
    // because the next command starts its own progress from the beginning. Equal values in a row
    // are allowed, as a frame may bring no progress, but 1.0 must come only with isDone.
    bool loginDone = false, sawSecondHalf = false;
    float last = 0;
    for (const auto& r : got.reports) {
        if (r.scene == "Main") {
            EXPECT_TRUE(loginDone) << "Main reported before Login finished";
        }
        if (r.isDone) {
            EXPECT_FLOAT_EQ(r.progress, 1.0f);
            loginDone = loginDone || r.scene == "Login";
            last = 0;
            continue;
        }
        EXPECT_GE(r.progress, last) << r.scene;
        EXPECT_LT(r.progress, 1.0f);
        // Values below 0.5 belong to loading the bundle and those from 0.5 on to the engine's load
        // of the scene.
        sawSecondHalf = sawSecondHalf || r.progress >= 0.5f;
        last = r.progress;
    }
    EXPECT_TRUE(sawSecondHalf) << "the engine's scene load fills the second half";
    EXPECT_EQ(loader->FindBundleRef("level")->RefCount(), 1);
    EXPECT_EQ(loader->FindBundleRef("level2")->RefCount(), 1);

    // The routine form of a Single load drops the earlier scenes' bundles with their objects once the new one is in;
    // the same scene loaded again keeps its bundle with the count of this load.
    auto level2 = loader->FindBundleRef("level2");
    // Main and Login are both loaded here. The routine form has no callback, so the empty command
    // queue is what shows that it has ended.
    Platform::StartRoutine(Vorex::Core::VorexCore::InstancePtr(),
                           loader->LoadSceneAsync("Login.scene", Platform::LoadSceneMode::Single));
    ASSERT_TRUE(StepUntil([&] { return loader->SceneCommandCount() == 0; }));
    EXPECT_TRUE(loader->IsSceneLoaded("Login.scene"));
    EXPECT_FALSE(loader->IsSceneLoaded("main.scene"));
    // `level2` was fetched before the load because the bundle has left the cache by now; the kept
    // pointer still allows its state to be read.
    EXPECT_TRUE(level2->IsBundleUnloaded());
    EXPECT_FALSE(loader->IsBundleInCache("level2"));
    ASSERT_TRUE(loader->IsBundleInCache("level"));
    // The count was 1 from the additive load. The new load adds its own and the earlier one is
    // given back, which leaves 1 and not 2.
    EXPECT_EQ(loader->FindBundleRef("level")->RefCount(), 1);
    EXPECT_NE(loader->DumpText().find("_loadedSceneBundleDict.count:1\n    level : 1"), std::string::npos);

    // By handle, through the queue.
    Platform::Scene* login = Platform::SceneManager::GetSceneByName("Login");
    ASSERT_NE(login, nullptr);
    Platform::SceneManager::CreateScene("Keep"); // the engine refuses to unload the last scene
    loader->UnloadSceneAsync(login->GetHandle(), "Login.scene", got.For("unload"), {});
    ASSERT_TRUE(StepUntil([&] { return got.Done("unload"); }));
    EXPECT_FALSE(login->IsLoaded());
    EXPECT_FALSE(loader->IsBundleInCache("level"));
}

TEST_F(AssetBundleLoaderTest, FailedSceneLoadsFinishAndTheQueueMovesOn) {
    SceneReports got;
    // Two failures of different kinds go ahead of a valid load: a path that is not in the
    // catalogue, and a known scene whose bundle cannot be opened. If either kept its place in the
    // queue, Login would never finish.
    loader->LoadSceneAsync("None.scene", Platform::LoadSceneMode::Additive, got.For("None"), {});
    loader->LoadSceneAsync("Broken.scene", Platform::LoadSceneMode::Additive, got.For("Broken"), {});
    loader->LoadSceneAsync("Login.scene", Platform::LoadSceneMode::Additive, got.For("Login"), {});
    ASSERT_TRUE(StepUntil([&] { return got.Done("Login"); }));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Exception, "Not found scene None.scene"));
    EXPECT_TRUE(got.Done("None")) << "an unknown path still finishes its command";
    EXPECT_TRUE(got.Done("Broken"));
    for (const auto& r : got.reports)
        if (r.scene == "Broken" && !r.isDone) {
            EXPECT_LE(r.progress, 0.5f) << "a failed bundle never reaches the scene half";
        }
    EXPECT_FALSE(loader->IsSceneLoaded("Broken.scene"));
    // The count was taken for the scene before its bundle was known to be bad. Left in place, it
    // would keep the reference in use with no scene to release it.
    EXPECT_EQ(loader->FindBundleRef("broken")->RefCount(), 0) << "the failed load gave its count back";
    EXPECT_TRUE(loader->IsSceneLoaded("Login.scene"));
}

TEST_F(AssetBundleLoaderTest, ARoutineDrivenCommandWhoseRoutineStoppedIsDropped) {
    auto hub = Vorex::Core::VorexCore::InstancePtr();
    SceneReports got;
    // Waiting behind the head, then never resumed again: cancelled once its stamp is two frames old.
    loader->LoadSceneAsync("Login.scene", Platform::LoadSceneMode::Additive, got.For("Login"), {});
    // Makes Login the command in execution, so that the next one is certain to wait behind it.
    Frames(1);
    auto waiting = Platform::StartRoutine(hub, loader->LoadSceneAsync("main.scene", Platform::LoadSceneMode::Additive));
    // A command in routine form is kept alive by its routine, which renews the stamp each time it
    // is resumed. Once stopped, the stamp ages and the loader drops the command on its own.
    Platform::StopRoutine(waiting);
    ASSERT_TRUE(StepUntil([&] { return loader->SceneCommandCount() == 0; }));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Warning,
                                  "[vorex asset] RoutineLoad main scene command cancel because coroutine interrupt"));
    EXPECT_FALSE(loader->IsSceneLoaded("main.scene"));

    // Executing its unload nested in the caller's routine, then stopped: the queue moves on after two frames.
    Platform::SceneManager::CreateScene("Keep");
    Platform::Scene* login = Platform::SceneManager::GetSceneByName("Login");
    ASSERT_NE(login, nullptr);
    auto unloading = Platform::StartRoutine(hub, loader->UnloadSceneAsync(login->GetHandle(), "Login.scene"));
    // StartRoutine runs up to the first suspension, so the command is already queued without a
    // frame being stepped.
    EXPECT_EQ(loader->SceneCommandCount(), 1u);
    Platform::StopRoutine(unloading);
    // Queued behind the stopped unload, so Main can only finish if the loader gives up on that
    // command. A command stopped while executing is logged as an interrupt, one stopped while
    // waiting as a cancel.
    loader->LoadSceneAsync("main.scene", Platform::LoadSceneMode::Additive, got.For("Main"), {});
    ASSERT_TRUE(StepUntil([&] { return got.Done("Main"); }));
    EXPECT_TRUE(
        log.HasContaining(Platform::LogLevel::Warning,
                          "[vorex asset] RoutineUnload Login scene command interrupt because coroutine interrupt"));
}

// The files of the one snapshot in `folder`, without extension.
std::string OnlySnapshot(const std::string& folder) {
    // Returns an empty string if there is no snapshot. The check inside the loop is an EXPECT
    // because gtest's ASSERT macros return without a value and so do not compile in a function
    // that returns a string.
    std::string found;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == AssetDumpHelper::SnapshotExtension) {
            EXPECT_TRUE(found.empty()) << "more than one snapshot";
            found = (e.path().parent_path() / e.path().stem()).string();
        }
    return found;
}

TEST_F(AssetBundleLoaderTest, DumpWritesTheSnapshotAndAScreenshot) {
    auto ref = loader->LoadAsset("login.txt", kAny);
    // The loader hands out references with a count of 0; this retain is what makes the 1 in the
    // dump below.
    ref->Retain();
    loader->Dump();
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Info, "_cachedAssetDict.count:1\nlogin.txt : 1"));
    const std::string folder = Vorex::Core::FileSystem::OuterPackage::GetRealPath(AssetDumpHelper::SnapshotFolder);
    const std::string base = OnlySnapshot(folder);
    ASSERT_FALSE(base.empty());
    EXPECT_NE(base.find("/AssetBundle_"), std::string::npos) << base;
    // Parses the snapshot with a separate JSON reader, so the check does not rest on the code that
    // wrote it. list(d) prints the keys in file order, which fixes that order too, while the
    // bundles are sorted because theirs does not matter. The machine needs python3, and `identify`
    // for the image check further down.
    const std::string parsed = Vorex::Testing::AssetTest::Shell(
        "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(list(d), d[\"assetLoaderType\"], "
        "[(a[\"path\"], a[\"bundleName\"], a[\"refCount\"]) for a in d[\"cachedAssetList\"]], "
        "sorted((b[\"name\"], b[\"depBundleList\"], b[\"assetList\"], b[\"refCount\"]) "
        "for b in d[\"cachedBundleList\"]))' '" +
        base + ".vorexassetsnap'");
    // "ui" has a count of 1 through the retained asset and "common" has 1 through "ui", which
    // depends on it.
    EXPECT_EQ(parsed, "['assetLoaderType', 'cachedAssetList', 'cachedBundleList'] 0 [('login.txt', 'ui', 1)] "
                      "[('common', [], [], 1), ('ui', ['common'], ['login.txt'], 1)]\n");
    EXPECT_FALSE(std::filesystem::exists(base + ".png")) << "the screenshot comes at the end of the frame";
    Frames(1);
    EXPECT_EQ(Vorex::Testing::AssetTest::Shell("identify -format '%m %w %h' '" + base + ".png'"),
              "PNG " + std::to_string(Platform::Screen::Width()) + " " + std::to_string(Platform::Screen::Height()));
    // Balances the Retain above.
    ref->Release();
}

TEST_F(AssetBundleLoaderTest, ADumpOnAFullDiskReportsTheErrorAndLeavesNoSnapshot) {
    // The mount made below stays inside a private namespace, so the rest of the system never sees
    // the full disk.
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    const std::string folder = Vorex::Core::FileSystem::OuterPackage::GetRealPath(AssetDumpHelper::SnapshotFolder);
    // A file system of 1 MB placed over the snapshot folder can be filled quickly and leaves the
    // real disk alone. Where mounting is not permitted, the test is skipped.
    auto mount = Vorex::Testing::PrivateMount::MountTmpfs(folder, "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    {
        std::ofstream fill(folder + "/fill", std::ios::binary);
        const std::string block(64 * 1024, 'x');
        // At most sixteen blocks of 64 KB fit into 1 MB. The flush in each round matters: without
        // it the stream could hold data in its buffer and notice the full disk only later. The
        // enclosing scope closes the file before the dump.
        while (fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush()) {
        }
    }
    // Odd rounds load login.txt and even ones a.txt, so after the first two rounds each load is a
    // cache hit.
    for (int i = 0; i < 40; ++i)
        loader->LoadAsset(i % 2 ? "login.txt" : "a.txt", kAny);
    EXPECT_THROW(loader->Dump(), Platform::IOException);
    // The fill file must be the only entry left, so a partly written snapshot has to be removed
    // before the exception leaves Dump.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(e.path().filename(), "fill") << "no snapshot, no temporary file left";
    // The screenshot is written at the end of the frame, after Dump has already thrown. Its own
    // failure has no caller to reach and is therefore logged.
    Frames(1);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "Screenshot "));
}

TEST_F(AssetBundleLoaderTest, SettingsQueuesUnloadAllAndDump) {
    // Zero would allow no asset load to start; the loader takes 50 in its place.
    setting->maxAssetLoadRequests = 0;
    loader = std::make_shared<AssetBundleLoader>(setting);
    EXPECT_EQ(loader->Setting().maxAssetLoadRequests, 50);

    AssetBundleLoader::AssetLoadQueue queue;
    auto first = std::make_shared<BundleAssetLoadTask>("1", "1", std::nullopt, "x");
    auto second = std::make_shared<BundleAssetLoadTask>("2", "2", std::nullopt, "x");
    // The priority is set before Enqueue, as the queue places a task by it. Among Immediately
    // tasks the last one in comes out first.
    first->SetPriority(LoadPriority::Immediately);
    second->SetPriority(LoadPriority::Immediately);
    queue.Enqueue(first);
    queue.Enqueue(second);
    EXPECT_EQ(queue.Dequeue(), second) << "the later Immediately task first";

    // The loader was just rebuilt and has loaded nothing, so every section is present with a count
    // of zero.
    EXPECT_EQ(loader->DumpText(), "_cachedAssetDict.count:0\n\n_cachedBundleDict.count:0\n\n"
                                  "_loadedSceneBundleDict.count:0\n\nunloaded bundle count: 0\n"
                                  "unloaded bundle total size 0KB\nloaded bundle total size 0KB");
    // The call only queues the request. The name is looked up in the next update, so the warning
    // about an unknown one needs a frame.
    loader->QueueCancelDelayRelease("nobody");
    Frames(1);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Warning,
                                  std::string(AssetBundleLoader::kCancelDelayReleaseNotFound) + "nobody"));

    Async("login.txt");
    // Called with a load still in flight and no frame stepped in between. UnloadAll reports the
    // error and leaves that load's reference in place, because its task still has to deliver a
    // result.
    loader->UnloadAll(true);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, AssetBundleLoader::kUnloadWhileLoading));
    EXPECT_EQ(loader->LoadingAssetCount(), 1u) << "the load in flight keeps its reference";
}

} // namespace
