// The bundle load task over real bundle files: packed in the built-in package, in writable storage with its
// access time touched (checked with stat), missing, and fetched by a scripted download service that answers
// from a real thread after writing the file; the observer's two notices, progress, the done rules, and the
// synchronous finish of a task caught in each of its steps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "framework/asset/bundle/AssetBundleLoadTask.h"
#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/bundle/tests/BundleFixture.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/ServiceFactory.h"
#include "platform/engine/MainThread.h"
#include "platform/testing/PrivateMount.h"

namespace {

using namespace Vorex::Framework::Asset;
using Platform::LogLevel;
using Vorex::Core::Service::Http::ErrorType;
using Step = AssetBundleLoadTask::LoadStep;

// Holds each urgent download until the test calls Answer(), which answers every one held from a thread of its own:
// writes the file (unless told to fail) and calls back. Join() waits for those threads.
class ScriptedDownloadService : public Vorex::Core::Service::IDefaultSubpackageDownloadService {
public:
    std::function<void(const std::string&)> writeFile;
    ErrorType answer = ErrorType::None;
    std::string chunk = "chunk_3";
    std::vector<std::string> requested;
    std::vector<std::thread> threads;

    ~ScriptedDownloadService() override { Join(); }
    void Answer() {
        for (auto& [res, callback] : held)
            threads.emplace_back([this, res = res, callback = callback] {
                if (answer == ErrorType::None && writeFile)
                    writeFile(res);
                callback(res, answer);
            });
        held.clear();
    }
    void Join() {
        for (auto& t : threads)
            t.join();
        threads.clear();
    }
    void AnswerAndJoin() {
        Answer();
        Join();
    }
    void AddUrgentResDownloadTask(const std::string& res, UrgentDownloadCallback callback) override {
        requested.push_back(res);
        held.emplace_back(res, std::move(callback));
    }
    std::vector<std::pair<std::string, UrgentDownloadCallback>> held;
    bool TryGetBundleInfo(const std::string&, std::int32_t&, std::uint32_t& size, std::string& outChunk, std::int64_t&,
                          std::vector<std::string>&) override {
        if (chunk.empty())
            return false;
        size = 1234;
        outChunk = chunk;
        return true;
    }
};

struct Notice {
    bool started;
    std::string bundle;
    std::int32_t size;
    std::optional<std::string> message;
    bool onMainThread;
};

class AssetBundleLoadTaskTest : public Vorex::Testing::AssetTest::BundleFixture {
protected:
    AssetBundleLoadTask::RemoteLoadObserver Observer() {
        return [this](bool started, const std::string&, const std::string& bundle, std::int32_t size, float,
                      const std::optional<std::string>& message) {
            notices.push_back({started, bundle, size, message, Platform::IsMainThread()});
        };
    }
    // Steps frames until the task is done (a generous bound, never a wait on time).
    bool StepUntilDone(AssetBundleLoadTask& task) {
        return StepUntil([&] { return task.IsDone(); });
    }
    const Vorex::Testing::AssetTest::CB::BuiltBundleFile& Built(const std::string& name) {
        if (files.empty())
            files = Vorex::Testing::AssetTest::CB::BundleBuilder::Build(Vorex::Testing::AssetTest::BundleRefBuild());
        return FileNamed(files, name);
    }

    // A bundle the device does not have: what a download writes.
    static std::vector<std::uint8_t> Remote(const std::string& name) {
        return Platform::BundleFormat::Write(name, {{"x.txt", Platform::BundleFormat::kTextAsset, {'x'}}});
    }

    std::vector<Notice> notices;
    std::vector<Vorex::Testing::AssetTest::CB::BuiltBundleFile> files;
};

TEST_F(AssetBundleLoadTaskTest, APackedBundleOpensInPlaceAndADependencyHoldsTheTask) {
    auto common = std::make_shared<AssetBundleLoadTask>("common", std::nullopt, 0, nullptr, 0, "", nullptr, false);
    NextFrame();
    AssetBundleLoadTask ui("ui", std::nullopt, 0, nullptr, 3, "Assets/UI/Login.txt", nullptr, false);
    ui.AddDepBundleTask(common);
    EXPECT_FALSE(ui.IsDone());
    NextFrame();
    EXPECT_TRUE(common->IsDone());
    EXPECT_FALSE(ui.IsDone()) << "its own file is still opening";
    ASSERT_TRUE(StepUntilDone(ui));
    auto bundle = ui.GetAssetBundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadAsset<Platform::TextAsset>("login.txt")->text(), "login");
    EXPECT_TRUE(ui.IsDone()) << "sticky";
    EXPECT_TRUE(notices.empty());
}

TEST_F(AssetBundleLoadTaskTest, AnOuterFileHasItsAccessTimeTouchedWhenAsked) {
    WriteOuter("common", Built("common").bytes);
    const std::string path = Outer("Bundles/Android/common");
    const struct timespec old[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    auto atime = [&] {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_atim.tv_sec;
    };
    AssetBundleLoadTask untouched("common", std::nullopt, 0, nullptr, 0, "", nullptr, false);
    EXPECT_EQ(atime(), 1000);
    AssetBundleLoadTask touched("common", std::nullopt, 0, nullptr, 0, "", nullptr, true);
    EXPECT_GT(atime(), 1000);
    untouched.SetCheckDoneByAssetBundle();
    EXPECT_TRUE(untouched.IsDone()) << "asking for the bundle finishes the open";
    EXPECT_TRUE(untouched.GetAssetBundle());

    // A pooled task keeps the flag of its first construction.
    touched.ReSet();
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    touched.Init("common", std::nullopt, nullptr, 0, "", nullptr, 0);
    EXPECT_TRUE(touched.AllowAccessTimeModified());
    EXPECT_GT(atime(), 1000);
}

// A touch that fails (a read-only file system, made real in a private mount namespace) is logged; the load goes on.
TEST_F(AssetBundleLoadTaskTest, AFailingTouchIsLoggedAndTheLoadGoesOn) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    const std::string folder = Outer("Bundles/Android");
    Platform::FileSystem::CreateDirectory(folder);
    auto mount = Vorex::Testing::PrivateMount::MountTmpfs(folder, "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    WriteOuter("common", Built("common").bytes);
    ASSERT_TRUE(mount.RemountReadOnly()) << mount.Error();
    AssetBundleLoadTask task("common", std::nullopt, 0, nullptr, 0, "", nullptr, true);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, Outer("Bundles/Android/common") + " : modify access time failed "));
    task.SetCheckDoneByAssetBundle();
    EXPECT_TRUE(task.IsDone());
    EXPECT_TRUE(task.GetAssetBundle());
}

TEST_F(AssetBundleLoadTaskTest, DamagedOrMissingFilesGiveNoBundle) {
    AssetBundleLoadTask missing("nowhere", std::nullopt, 0, nullptr, 0, "", nullptr, false);
    EXPECT_TRUE(missing.IsDone());
    EXPECT_FALSE(missing.GetAssetBundle());
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, std::string(AssetBundleLoadTask::kBundleNotExist) + "nowhere"));

    auto bytes = Built("common").bytes;
    bytes.resize(bytes.size() / 2);
    WriteOuter("common", bytes);
    AssetBundleLoadTask truncated("common", std::nullopt, 0, nullptr, 0, "", nullptr, false);
    truncated.SetCheckDoneByAssetBundle();
    EXPECT_TRUE(truncated.IsDone());
    EXPECT_FALSE(truncated.GetAssetBundle());
    WriteOuter("ui", Built("ui").bytes);
    AssetBundleLoadTask pastTheEnd("ui", std::nullopt, 1 << 20, nullptr, 0, "", nullptr, false);
    EXPECT_FALSE(pastTheEnd.GetAssetBundle());
    // The loader hands the missing bundle to the reference, which says so.
    auto ref = Make("ui", false);
    ref->SetAssetBundle(truncated.GetAssetBundle(), true);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Bundle async load failed : ui"));
}

TEST_F(AssetBundleLoadTaskTest, ARemoteLoadNotifiesOnceAtTheStartAndOnceOnTheMainThreadAtTheEnd) {
    auto service = std::make_shared<ScriptedDownloadService>();
    service->writeFile = [&](const std::string& res) { WriteOuter(res, Remote(res)); };
    // The substitute's file is the one fetched and the one opened.
    AssetBundleLoadTask task("fresh", std::string("fresh_hd"), 0, service, 0, "Assets/X.txt", Observer(), false);
    EXPECT_EQ(service->requested, std::vector<std::string>{"fresh_hd"});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].started);
    EXPECT_EQ(notices[0].bundle, "fresh");
    EXPECT_EQ(notices[0].size, 1234);
    EXPECT_TRUE(task.IsRemoteLoading());
    service->AnswerAndJoin();
    EXPECT_EQ(task.Step(), Step::WaitToCreateBundle);
    ASSERT_TRUE(StepUntil([&] { return task.IsDone() && notices.size() == 2; }));
    EXPECT_FALSE(notices[1].started);
    EXPECT_FALSE(notices[1].message);
    EXPECT_TRUE(notices[1].onMainThread);
    ASSERT_TRUE(task.GetAssetBundle());
    EXPECT_EQ(task.GetAssetBundle()->BundleName(), "fresh_hd");
    engine->Step(0.02f);
    EXPECT_EQ(notices.size(), 2u) << "exactly one end notice";
}

TEST_F(AssetBundleLoadTaskTest, AFailedDownloadEndsWithItsMessage) {
    auto service = std::make_shared<ScriptedDownloadService>();
    service->answer = ErrorType::NetError;
    AssetBundleLoadTask task("remote", std::nullopt, 0, service, 0, "", Observer(), false);
    service->AnswerAndJoin();
    ASSERT_TRUE(StepUntil([&] { return task.IsDone() && notices.size() == 2; }));
    EXPECT_EQ(task.LoadErrorType(), static_cast<AssetLoadErrorType>(4));
    EXPECT_EQ(notices[1].message, "remote in Chunk:chunk_3 download failed. HttpError: NetError");
    EXPECT_FALSE(task.GetAssetBundle());

    service->chunk.clear();
    AssetBundleLoadTask unknown("other", std::nullopt, 0, service, 0, "", nullptr, false);
    service->AnswerAndJoin();
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "can not find bundle info in subpackage,bundleName:other"));
    EXPECT_TRUE(unknown.IsDone());
    EXPECT_EQ(unknown.ErrorMessage(), "other in download failed, because it not in subpackage");
}

TEST_F(AssetBundleLoadTaskTest, AFileGoneBetweenTheDownloadAndTheOpenIsReported) {
    auto service = std::make_shared<ScriptedDownloadService>(); // writes nothing
    AssetBundleLoadTask task("remote", std::nullopt, 0, service, 0, "", Observer(), false);
    service->AnswerAndJoin();
    EXPECT_TRUE(task.CheckSelfIsDone(false));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetBundleLoadTask::kFileMissingAfterDownload));
    EXPECT_FALSE(task.GetAssetBundle());
    EXPECT_EQ(notices.size(), 1u) << "that check sends no end notice";
    EXPECT_TRUE(task.CheckSelfIsDone(false));
    ASSERT_TRUE(StepUntil([&] { return notices.size() == 2; })) << "a later check does";
}

// (1.0 + 0.5 + 0 + 0) / 4, the last dependency having no request at all.
TEST_F(AssetBundleLoadTaskTest, ProgressAveragesTheTaskAndItsDependencies) {
    AssetBundleLoadTask own("ui", std::nullopt, 0, nullptr, 0, "", nullptr, false);
    NextFrame();
    auto half = std::make_shared<AssetBundleLoadTask>("common", std::nullopt, 0, nullptr, 0, "", nullptr, false);
    NextFrame();
    auto started = std::make_shared<AssetBundleLoadTask>("a", std::nullopt, 0, nullptr, 0, "", nullptr, false);
    auto none = std::make_shared<AssetBundleLoadTask>("nowhere", std::nullopt, 0, nullptr, 0, "", nullptr, false);
    own.AddDepBundleTask(half);
    own.AddDepBundleTask(started);
    started->AddDepBundleTask(none);
    EXPECT_FLOAT_EQ(own.LoadProgress(), 0.375f);
}

TEST_F(AssetBundleLoadTaskTest, MutuallyDependentTasksEndEveryWalk) {
    auto service = std::make_shared<ScriptedDownloadService>();
    service->writeFile = [&](const std::string& res) { WriteOuter(res, Remote(res)); };
    auto a = std::make_shared<AssetBundleLoadTask>("a", std::nullopt, 0, nullptr, 0, "", nullptr, false);
    auto b = std::make_shared<AssetBundleLoadTask>("fresh", std::nullopt, 0, service, 0, "", nullptr, false);
    a->AddDepBundleTask(b);
    b->AddDepBundleTask(a);
    a->SetCheckDoneByAssetBundle();
    EXPECT_TRUE(a->IsRemoteLoading());
    EXPECT_FALSE(a->IsDone()) << "only a download keeps a check by bundle waiting";
    service->AnswerAndJoin();
    EXPECT_TRUE(StepUntil([&] { return a->IsDone(); }));
    EXPECT_GT(a->LoadProgress(), 0.0f);
    EXPECT_FALSE(a->IsRemoteLoading());
    // Back to the pool, as the loader returns finished tasks: that empties the dependency lists holding the cycle.
    a->ReSet();
    b->ReSet();
}

// What a synchronous load does with the task of a bundle it needs: FinishOpenNow finishes a task caught in any of
// its steps at once, without a frame, and only a download still in flight (the task's own or a dependency's)
// keeps it from finishing until the download is answered.
TEST_F(AssetBundleLoadTaskTest, FinishOpenNowFinishesATaskCaughtInEachStep) {
    using Service = std::shared_ptr<ScriptedDownloadService>;
    struct Row {
        const char* name;
        std::function<std::shared_ptr<AssetBundleLoadTask>(const Service&)> make;
        Step caught;
        bool downloadInFlight;
        const char* bundle; // the file it ends with; none after a failed download
    };
    auto task = [](const std::string& name, const Service& service) {
        return std::make_shared<AssetBundleLoadTask>(name, std::nullopt, 0, service, 0, "", nullptr, false);
    };
    WriteOuter("common", Built("common").bytes);
    const std::vector<Row> rows = {
        {"download held", [&](const Service& s) { return task("fresh_a", s); }, Step::WaitingBundle, true, "fresh_a"},
        {"download answered",
         [&](const Service& s) {
             auto t = task("fresh_b", s);
             s->AnswerAndJoin();
             return t;
         },
         Step::WaitToCreateBundle, false, "fresh_b"},
        {"open in flight", [&](const Service&) { return task("common", nullptr); }, Step::LoadingBundle, false,
         "common"},
        {"download failed",
         [&](const Service& s) {
             s->answer = ErrorType::NetError;
             auto t = task("remote", s);
             s->AnswerAndJoin();
             return t;
         },
         Step::Done, false, nullptr},
        {"open in flight over a held download",
         [&](const Service& s) {
             auto t = task("common", nullptr);
             t->AddDepBundleTask(task("fresh_c", s));
             return t;
         },
         Step::LoadingBundle, true, "common"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto service = std::make_shared<ScriptedDownloadService>();
        service->writeFile = [&](const std::string& res) { WriteOuter(res, Remote(res)); };
        auto t = row.make(service);
        ASSERT_EQ(t->Step(), row.caught);
        if (row.downloadInFlight) {
            EXPECT_FALSE(t->FinishOpenNow());
            EXPECT_FALSE(t->IsDone());
            service->AnswerAndJoin();
        }
        EXPECT_TRUE(t->FinishOpenNow());
        EXPECT_TRUE(t->IsDone());
        const auto bundle = t->GetAssetBundle();
        if (row.bundle) {
            ASSERT_TRUE(bundle);
            EXPECT_EQ(bundle->BundleName(), row.bundle);
        } else {
            EXPECT_FALSE(bundle);
        }
        t->ReSet();
    }
}

// The same through the loader: a synchronous load of an asset whose asynchronous load waits on its bundle's task
// gives up while the download is held, and finishes the task (downloaded, not yet opened) once it is answered.
TEST_F(AssetBundleLoadTaskTest, ASynchronousLoadFinishesTheBundleTaskOfAnAsynchronousLoad) {
    auto service = std::make_shared<ScriptedDownloadService>();
    service->writeFile = [&](const std::string& res) { WriteOuter(res, Built("ui").bytes); };
    Vorex::Core::Service::ServiceFactory::SetBuildSubpackageDownloadServiceFunc([service] { return service; });
    Vorex::Core::VorexCore::Instance();
    auto setting = std::make_shared<AssetBundleLoaderSetting>();
    setting->useSubPackage = true;
    auto loader = std::make_shared<AssetBundleLoader>(setting);
    loader->SetBundleSubstitute("ui", "ui_hd"); // a file the device does not have
    std::vector<std::shared_ptr<IAssetRef>> got;
    loader->LoadAssetAsync(
        "login.txt", typeid(Platform::Object),
        [&](const std::shared_ptr<IAssetRef>& ref, const std::any&) { got.push_back(ref); }, {},
        AssetBundleLoader::LoadPriority::Normal);
    ASSERT_EQ(service->requested, std::vector<std::string>{"ui_hd"});

    EXPECT_EQ(loader->LoadAsset("login.txt", typeid(Platform::Object)), nullptr) << "the download is held";
    service->AnswerAndJoin();
    const auto ref = loader->LoadAsset("login.txt", typeid(Platform::Object));
    EXPECT_EQ(Vorex::Testing::AssetTest::AssetText(ref), "login");
    EXPECT_EQ(loader->BundleTaskCount(), 0u) << "finished and pooled without a frame";
    NextFrame();
    ASSERT_EQ(got.size(), 1u) << "the asynchronous caller still gets its callback";
    EXPECT_EQ(got[0], ref);
    loader.reset();
    Vorex::Core::Service::ServiceFactory::SetBuildSubpackageDownloadServiceFunc(nullptr);
}

} // namespace
