// The bundle loader with subpackages on: a bundle that is not on the device arrives through the real subpackage
// download service from the in-process content server while the asset manager asks for it synchronously, and the
// loader's subpackage calls reach the service with their arguments.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/bundle/BundleRef.h"
#include "framework/asset/bundle/tests/BundleFixture.h"
#include "framework/asset/catalogue/tests/CatalogueFixture.h"
#include "framework/asset/loader/AssetLoaderBuilders.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/registration/SubpackageDownloadServiceBuilder.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/http/downloader/NativeDownloadLibrary.h"
#include "framework/http/manager/tests/ManagerTestSupport.h"
#include "framework/http/service/HttpDownloadService.h"
#include "framework/subpackage/service/DownloadServiceConstants.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/testing/Files.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/SubpackageBuilder.h"
#include "tools/content-server/ContentServer.h"

namespace {

using namespace Vorex::Framework::Asset;
using Vorex::Testing::NamedCase;
using Vorex::Testing::TempFolder;
using Vorex::Testing::AssetTest::AssetText;
using Vorex::Testing::AssetTest::TextBytes;
namespace CB = Vorex::Tools::ContentBuilder;

const Type kAny = typeid(Platform::Object);

// "hero" (with its dependency "common" in the package) is delivered later: its bytes lie only in a chunk file on
// the server, listed under the optional tag "heroes".
class AssetBundleLoaderRemoteTest : public Vorex::Testing::AssetTest::CatalogueFixture {
protected:
    // The steps build on each other: chunk files and package first, then the settings file, then
    // the server and service registrations, and AssetManager::Init last, because the loader it
    // makes must find the settings and the registered builders in place.
    void SetUp() override {
        CatalogueFixture::SetUp();
        CB::BundleBuildDescription bundles;
        // Each entry holds a bundle name, its assets as path and bytes, and the names of the
        // bundles it depends on, so loading "hero" also needs "common".
        bundles.bundles = {
            {"hero", {{"Assets/Heroes/Aria.txt", TextBytes("Hero: Aria, level 1")}}, {"common"}},
            {"common", {{"Assets/Common/Strings.txt", TextBytes("strings")}}, {}},
        };
        const auto files = CB::BundleBuilder::Build(bundles);
        // These bytes are the reference for the tests: a finished download is compared with them,
        // and the damaged copy is made from them.
        heroBytes = FileNamed(files, "hero").bytes;
        CB::SubpackageBuildDescription later;
        later.resources = {{"hero", heroBytes, true, {"heroes"}}};
        // The tag has to match the one given to the "hero" resource above, since it is what ties
        // the resource to the optional group.
        later.optionalTags = {"heroes"};
        const auto built = CB::SubpackageBuilder::Build(later);
        // The chunks go into the folder the content server uses as its root, so from here on they
        // can be reached over HTTP but are not part of the package.
        CB::SubpackageBuilder::WriteChunks(built, www.Path());

        PackageDescription description;
        // Every built bundle file goes into the package except "hero". Leaving it out is what
        // makes the first load miss on the device; if it slipped in, the tests would pass without
        // a download.
        for (auto& f : CB::BundleBuilder::ToPackageFiles(files, kBundleFolder, true))
            if (f.virtualPath != std::string(kBundleFolder) + "hero")
                description.files.push_back(std::move(f));
        // The subpackage build adds package files of its own, and they join the local bundles in
        // the same description before the package is built.
        for (auto& f : CB::SubpackageBuilder::ToPackageFiles(built))
            description.files.push_back(std::move(f));
        BuildPackage(description);
        InitPackages();
        // useSubPackage turns the loader's subpackage side on. The file must be written before
        // AssetManager::Init, and it has to select the AssetBundle loader type, as the check on
        // the captured loader at the end of this method relies on that.
        Vorex::Testing::WriteFile(Outer(AssetManagerSetting::FilePath()),
                                  R"({"assetLoaderType":0,"bundleLoaderSetting":{"useSubPackage":true}})");

        server = std::make_unique<Vorex::Tools::ContentServer>(Vorex::Tools::ContentServerOptions{.root = www.Path()});
        // A fatal failure here leaves only SetUp; gtest then skips the test body but still runs
        // TearDown, which copes with members that were not filled because resetting an empty
        // pointer does nothing.
        ASSERT_TRUE(server->Start());
        Vorex::Core::VorexCore::Instance();
        Vorex::Testing::RegisterKeepAliveHost();
        Vorex::Framework::Http::HttpDownloadService::Regist();
        Vorex::Framework::Http::HttpDownloader::NativeDownloadLibrary::SetTimeouts(2000, 60000);
        SubpackageDownloadServiceBuilder::Regist();
        // The real builder, keeping hold of the loader it makes.
        AssetBundleLoader::RegistBuilder();
        // This is a copy, not a reference into the registry, because the Set call that follows
        // replaces that same entry and the wrapper still needs the original functions. The
        // dereference relies on RegistBuilder having filled the entry just above.
        const AssetLoaderBuilder real = *AssetLoaderBuilders::Find(AssetLoaderType::AssetBundle);
        AssetLoaderBuilders::Set(AssetLoaderType::AssetBundle,
                                 {[this, real](const std::shared_ptr<AssetManagerSetting>& setting) {
                                      // The object is handed on unchanged, so the asset manager
                                      // and the fixture share one loader and a test can inspect
                                      // the bundle state behind the manager's calls. The lambda
                                      // holds a plain pointer to the fixture and so must not run
                                      // after the fixture is gone.
                                      auto made = real.buildLoader(setting);
                                      // The cast gives null if the builder made some other loader
                                      // type, which the assertion after Init turns into a clear
                                      // failure.
                                      loader = std::dynamic_pointer_cast<AssetBundleLoader>(made);
                                      return made;
                                  },
                                  real.buildSubpackageLoader});
        AssetManager::Init();
        // This proves that Init really went through the wrapper; the tests dereference this
        // pointer without checking it again.
        ASSERT_TRUE(loader);
    }
    // The fixture gives up its own share of the loader first, so that it does not keep the loader
    // alive past the reset of the asset manager's state. The base class tears down its part last.
    void TearDown() override {
        loader.reset();
        server.reset();
        // The asset manager's loader leaves the hub's update lists while the engine is still there.
        Vorex::Testing::FreshProcess();
        CatalogueFixture::TearDown();
    }

    // Declared before the server so that it is destroyed after it, which keeps the served folder
    // in place for as long as the server can exist.
    TempFolder www;
    std::unique_ptr<Vorex::Tools::ContentServer> server;
    std::vector<std::uint8_t> heroBytes;
    // Shared with the asset manager and filled by the wrapped builder in SetUp; each run of that
    // builder points it at the newest loader.
    std::shared_ptr<AssetBundleLoader> loader;
};

// Follows one bundle through both halves of a synchronous miss: the first call fails at once but
// leaves a download running, and the same call succeeds after the engine has been stepped until
// the download is done.
TEST_F(AssetBundleLoaderRemoteTest, ASyncLoadOfABundleOnlyOnTheServerFetchesItUrgentlyAndLoadsOnArrival) {
    // The address has to be set before the first load, since that load is what starts the
    // download.
    AssetManager::SetCdnUrl(server->BaseUrl());
    EXPECT_EQ(AssetManager::AssetSetting()->bundleLoaderSetting->remoteURL, std::vector<std::string>{server->BaseUrl()})
        << "the addresses the service reads are the ones the loader sets";
    std::vector<std::pair<AssetLoadErrorType, std::string>> notices;
    AssetManager::SetAssetLoadExceptionObserver(
        [&](AssetLoadErrorType type, const std::string& message) { notices.emplace_back(type, message); });

    EXPECT_FALSE(AssetManager::LoadAsset("Assets/Heroes/Aria.txt")) << "not on the device yet";
    // Exactly one notice is expected for one failed call. The assertion is fatal because the next
    // lines index the first element.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, AssetLoadErrorType::AssetSyncLoadBundleNotReady);
    // The message names the asset by its lower-case file name without folders, so
    // "Assets/Heroes/Aria.txt" appears as "aria.txt", followed by the bundle that was missing.
    EXPECT_EQ(notices[0].second, "[vorex asset] LoadAsset:aria.txt local bundle file hero not ready");
    // The place where the downloaded bundle must end up. The same path appears in the loader's log
    // line and is read back once the download is finished.
    const std::string heroPath = Outer(std::string(kBundleFolder) + "hero");
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Warning, "Bundle load failed: " + heroPath));
    EXPECT_FALSE(log.HasContaining(Platform::LogLevel::Error, "Bundle load failed: " + heroPath))
        << "a download under way is no error";
    // The failed load still leaves a bundle reference behind, and its REMOTE_LOADING flag is how
    // the test sees that the download is under way.
    auto hero = loader->FindBundleRef("hero");
    ASSERT_TRUE(hero);
    EXPECT_TRUE(hero->HasFlag(BundleFlag::REMOTE_LOADING));
    EXPECT_EQ(AssetText(AssetManager::LoadAsset("Assets/Common/Strings.txt")), "strings") << "the dependency is local";

    // The engine must be stepped for the download to make progress. The flag going away says only
    // that the remote phase has ended, so the bytes on disk and the second load are checked
    // separately.
    ASSERT_TRUE(StepUntil([&] { return !hero->HasFlag(BundleFlag::REMOTE_LOADING); }));
    EXPECT_EQ(Platform::FileSystem::ReadAllBytes(heroPath), heroBytes);
    EXPECT_EQ(AssetText(AssetManager::LoadAsset("Assets/Heroes/Aria.txt")), "Hero: Aria, level 1");
    EXPECT_FALSE(log.HasContaining(Platform::LogLevel::Warning, AssetBundleLoader::kCancelDelayReleaseNotFound));
    // Each comparison adds 0 or 1, so this counts the GET requests for paths ending in ".chunk".
    // At least one shows that the bytes came from the server; the exact number is left open so
    // that the test does not depend on how a chunk is requested.
    std::size_t chunkGets = 0;
    for (const auto& r : server->Requests())
        chunkGets += r.method == "GET" && r.path.ends_with(".chunk");
    EXPECT_GE(chunkGets, 1u);
}

// A stored bundle that does not open as one (its header damaged after a good install) is dropped with the marks
// that vouch for it and fetched again, by a synchronous load and by an asynchronous one alike.
TEST_F(AssetBundleLoaderRemoteTest, AStoredBundleThatDoesNotOpenIsDroppedAndFetchedAgain) {
    AssetManager::SetCdnUrl(server->BaseUrl());
    const std::string heroPath = Outer(std::string(kBundleFolder) + "hero");
    // The start of the expected warning plus the bundle name, so a message about some other bundle
    // does not satisfy the check.
    const std::string dropped =
        std::string(Vorex::Framework::Asset::Subpackage::DownloadServiceConstants::kDroppedDamaged) + "hero";
    // Both passes use the same fixture. The second starts from the good file that the first one
    // fetched and damages it afresh.
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "asynchronous load" : "synchronous load");
        // A fresh copy each time, so heroBytes stays intact for the comparison at the end of the
        // pass.
        auto damaged = heroBytes;
        // Flips all bits of bytes 16 to 47, so each of these 32 bytes is certain to change (0x00
        // becomes 0xFF, 0x0F becomes 0xF0) while the file keeps its length. The bundle must be at
        // least 48 bytes long.
        for (std::size_t i = 16; i < 48; ++i)
            damaged[i] ^= 0xFF;
        Vorex::Testing::WriteFile(heroPath, damaged);
        // Without this the warning from the synchronous pass would still be in the log and would
        // satisfy the check in the asynchronous one.
        log.Clear();
        std::string text;
        if (async) {
            // One asynchronous request is enough: its callback is expected only once the asset is
            // available, so the text is read there. The synchronous branch has to ask twice, with
            // the wait in between.
            bool called = false;
            AssetManager::LoadAssetAsync("Assets/Heroes/Aria.txt",
                                         [&](const std::shared_ptr<IAssetRef>& ref, const std::any&) {
                                             called = true;
                                             text = AssetText(ref);
                                         },
                                         {});
            ASSERT_TRUE(StepUntil([&] { return called; }));
        } else {
            EXPECT_FALSE(AssetManager::LoadAsset("Assets/Heroes/Aria.txt")) << "dropped and fetched again";
            // The reference is looked up after the failed call, and its flag shows when the
            // replacement has arrived and the load can be repeated.
            auto hero = loader->FindBundleRef("hero");
            ASSERT_TRUE(hero);
            ASSERT_TRUE(StepUntil([&] { return !hero->HasFlag(BundleFlag::REMOTE_LOADING); }));
            text = AssetText(AssetManager::LoadAsset("Assets/Heroes/Aria.txt"));
        }
        EXPECT_EQ(text, "Hero: Aria, level 1");
        // Equality with the original bytes shows that the damaged file was replaced, not merely
        // worked around in memory.
        EXPECT_EQ(Platform::FileSystem::ReadAllBytes(heroPath), heroBytes);
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Warning, dropped));
        // Lets go of the loaded bundle so that the next pass has to open the file on disk again; a
        // bundle still in memory could answer the load without touching the damaged copy.
        AssetManager::UnloadAll(true);
    }
}

TEST_F(AssetBundleLoaderRemoteTest, AddressesSetAfterASettingsReReadAreTheOnesTheServiceReads) {
    AssetManager::UnloadBundleAndReInit(); // what a hot update does: a new settings object
    AssetManager::SetCdnUrl(server->BaseUrl());
    // The setting is fetched anew through the asset manager because the re-initialisation replaced
    // the object; a pointer taken earlier would show the old one.
    EXPECT_EQ(AssetManager::AssetSetting()->bundleLoaderSetting->remoteURL,
              std::vector<std::string>{server->BaseUrl()});
    // Checking the address list alone would not show what the service uses. The load has to miss,
    // download and then succeed, which it can do only if the service sees the new address.
    EXPECT_FALSE(AssetManager::LoadAsset("Assets/Heroes/Aria.txt"));
    auto hero = loader->FindBundleRef("hero");
    ASSERT_TRUE(hero);
    ASSERT_TRUE(StepUntil([&] { return !hero->HasFlag(BundleFlag::REMOTE_LOADING); }));
    EXPECT_EQ(AssetText(AssetManager::LoadAsset("Assets/Heroes/Aria.txt")), "Hero: Aria, level 1");
}

// Records each call of the service with its arguments.
class RecordingService : public Vorex::Core::Service::IDefaultSubpackageDownloadService {
public:
    // Builds one line from the name and the arguments, each after a single space, using normal
    // stream formatting: bools become 0 or 1 and whole doubles lose their fraction.
    // Record("DownloadSubpackage", 3, 2.5, true, "a,b") stores "DownloadSubpackage 3 2.5 1 a,b".
    // The expected strings in the rows depend on this format.
    template <class... A> void Record(const std::string& name, const A&... args) {
        std::ostringstream line;
        line << name;
        ((line << ' ' << args), ...);
        calls.push_back(line.str());
    }
    // Puts a comma before each tag once there is text in the result, so {"a", "b"} gives "a,b" and
    // an empty list gives an empty string.
    static std::string Join(const Tags& tags) {
        std::string out;
        for (const auto& t : tags)
            out += (out.empty() ? "" : ",") + t;
        return out;
    }

    // The callback is dropped and not called, so no download result ever comes back from this
    // service; only the resource name is recorded.
    void AddUrgentResDownloadTask(const std::string& res, UrgentDownloadCallback) override {
        Record("AddUrgentResDownloadTask", res);
    }
    // Reports that nothing is known about the bundle, leaves the output arguments untouched and
    // records nothing, so queries through it do not show up among the expected calls.
    bool TryGetBundleInfo(const std::string&, std::int32_t&, std::uint32_t&, std::string&, std::int64_t&,
                          std::vector<std::string>&) override {
        return false;
    }
    void BeginBatchRemoteLoading(float timeout) override { Record("BeginBatchRemoteLoading", timeout); }
    void EndBatchRemoteLoading() override { Record("EndBatchRemoteLoading"); }
    void SetLimitSpeed(double limitSpeed) override { Record("SetLimitSpeed", limitSpeed); }
    // The progress callback is left out of the recorded line, which is why the rows can pass
    // nullptr for it.
    void AppendDownloadTags(std::int32_t threads, ProgressCallback, double speed, bool background,
                            const Tags& tags) override {
        Record("AppendDownloadTags", threads, speed, background, Join(tags));
    }
    void DownloadSubpackage(std::int32_t threads, ProgressCallback, double speed, bool background,
                            const Tags& tags) override {
        Record("DownloadSubpackage", threads, speed, background, Join(tags));
    }
    void ClearBundleInfoContainer() override { Record("ClearBundleInfoContainer"); }
    void Pause() override { Record("Pause"); }
    void SetCarrierDataNetworkDownloading(bool allowed) override {
        Record("SetCarrierDataNetworkDownloading", allowed);
    }
    void SetAllowDownloadInBackground(bool allow) override { Record("SetAllowDownloadInBackground", allow); }
    void SetSucNotificationStr(const std::string& s) override { Record("SetSucNotificationStr", s); }
    void SetFailNotificationStr(const std::string& s) override { Record("SetFailNotificationStr", s); }
    void SetKeepAliveNotificationStr(const std::string& s) override { Record("SetKeepAliveNotificationStr", s); }
    void SetKeepAliveMusicVolum(float volume) override { Record("SetKeepAliveMusicVolum", volume); }
    void SetCustomKeepAliveMusicClips(const std::string& clips) override {
        Record("SetCustomKeepAliveMusicClips", clips);
    }
    void SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r, std::int32_t g,
                                  std::int32_t b) override {
        Record("SetNotificationSmallIcon", name, type, r, g, b);
    }
    // The fixed answers of this and the following queries come back in the rows' expected answers,
    // so changing a number here means changing the row that reads it.
    std::unordered_map<std::string, double> GetTag2SizeDic(bool includeOptional) override {
        Record("GetTag2SizeDic", includeOptional);
        return {{"base", 7}};
    }
    bool IsSubpackageReady(const std::string& tag) override {
        Record("IsSubpackageReady", tag);
        return true;
    }
    bool IsHardDiskEnough(const Tags& tags) override {
        Record("IsHardDiskEnough", Join(tags));
        return true;
    }
    // Differs from the 13 of GetTagSize so that a loader mixing up the two queries is noticed. The
    // CalcUnCompleteChunkSizeForTag row also expects to arrive here.
    double GetSizeToDownloadOfTag(const std::string& tag) override {
        Record("GetSizeToDownloadOfTag", tag);
        return 11;
    }
    double GetTagSize(const std::string& tag) override {
        Record("GetTagSize", tag);
        return 13;
    }
    // The two results differ, so swapped output arguments would show in the row's "total/complete"
    // answer.
    void GetSubPackageSize(double& total, double& complete, bool includeOptional) override {
        Record("GetSubPackageSize", includeOptional);
        total = 20;
        complete = 5;
    }
    // A function object cannot be printed, so the line records 1 if a callable was passed and 0 if
    // it was empty. TryCheckNotificationPermission does the same.
    void SetTagStatusObserver(TagStatusObserver observer) override { Record("SetTagStatusObserver", !!observer); }
    void AddPercentNotification(const std::string& tag, std::int32_t percent, const std::string& text) override {
        Record("AddPercentNotification", tag, percent, text);
    }
    // Both overloads record the same name; only the tag after it tells them apart.
    void ClearPercentNotification(const std::string& tag) override { Record("ClearPercentNotification", tag); }
    void ClearPercentNotification() override { Record("ClearPercentNotification"); }
    void SetShowBackgroundDownloadProgress(bool show, const std::string& downloading, const std::string& carrier,
                                           bool speed) override {
        Record("SetShowBackgroundDownloadProgress", show, downloading, carrier, speed);
    }
    void UpdateNetworkStatusObseverUrls() override { Record("UpdateNetworkStatusObseverUrls"); }
    void SetIsAutoRetryDownloading(bool value) override { Record("SetIsAutoRetryDownloading", value); }
    void SetNetworkStatusObseverUrls(const std::string& urls) override { Record("SetNetworkStatusObseverUrls", urls); }
    void TryCheckNotificationPermission(std::function<void(bool)> callback) override {
        Record("TryCheckNotificationPermission", !!callback);
    }
    void JumpNotificationPermissionSetting() override { Record("JumpNotificationPermissionSetting"); }
    void CancelDownloadOptionalTag(const std::string& tag) override { Record("CancelDownloadOptionalTag", tag); }
    // The state is recorded as its number, which is also how the loader's callers pass it:
    // ChangeOptionalTagState("heroes", 2) must arrive as "heroes 2".
    void ChangeOptionalTagState(const std::string& tag, Vorex::Core::Service::OptionalTagState type) override {
        Record("ChangeOptionalTagState", tag, static_cast<int>(type));
    }
    Vorex::Core::Service::OptionalTagState GetOptionalTagState(const std::string& tag) override {
        Record("GetOptionalTagState", tag);
        return Vorex::Core::Service::OptionalTagState::Process;
    }
    std::vector<std::string> GetAllOptionalTags() override {
        Record("GetAllOptionalTags");
        return {"heroes"};
    }
    std::unordered_map<std::string, std::vector<std::string>> GetOptionalResFile2TagsDic() override {
        Record("GetOptionalResFile2TagsDic");
        return {{"hero", {"heroes"}}};
    }
    void DisposeTagData(const std::string& tag) override { Record("DisposeTagData", tag); }
    void OnDeleteRedundantFile() override { Record("OnDeleteRedundantFile"); }
    void SetAutoCompleteRequiredTags(bool value) override { Record("SetAutoCompleteRequiredTags", value); }
    void ResumePreDownload() override { Record("ResumePreDownload"); }
    void CancelPreDownload() override { Record("CancelPreDownload"); }

    // In order of arrival. The tests compare the constructor's calls as a whole list and after
    // that only the last entry.
    std::vector<std::string> calls;
};

// One subpackage call of the loader, what the service must have recorded for it, and what the loader answered.
struct ForwardRow : NamedCase {
    // Runs the loader method and turns its result into text, so that methods with different return
    // types fit in one table.
    std::function<std::string(AssetBundleLoader&)> call;
    std::string recorded;
    // The default matches what Void returns, so rows for methods without a result can leave it
    // out.
    std::string answer = "-";
};

// Adapts a call without a result to the row's signature by answering "-" after it has run.
template <class F> std::function<std::string(AssetBundleLoader&)> Void(F call) {
    return [call](AssetBundleLoader& l) {
        call(l);
        return std::string("-");
    };
}

// Each row gives the test name, the call, the recorded line and, where there is one, the answer.
// Answers that are doubles are built with std::to_string on both sides, because it writes six
// decimals: 7.0 becomes "7.000000", while the recorded line uses the shorter stream format.
std::vector<ForwardRow> ForwardRows() {
    using L = AssetBundleLoader;
    // The lambdas capture this list by value because the rows are kept and run long after this
    // function has returned.
    const std::vector<std::string> tags = {"a", "b"};
    return {
        {{"DownloadSubpackage"},
         Void([tags](L& l) { l.DownloadSubpackage(3, nullptr, 2.5, true, tags); }),
         "DownloadSubpackage 3 2.5 1 a,b"},
        {{"AppendDownloadTags"},
         Void([tags](L& l) { l.AppendDownloadTags(4, nullptr, -1, false, tags); }),
         "AppendDownloadTags 4 -1 0 a,b"},
        {{"PauseDownloading"}, Void([](L& l) { l.PauseDownloading(); }), "Pause"},
        {{"SetSucNotificationStr"}, Void([](L& l) { l.SetSucNotificationStr("done"); }), "SetSucNotificationStr done"},
        {{"SetFailNotificationStr"}, Void([](L& l) { l.SetFailNotificationStr("bad"); }), "SetFailNotificationStr bad"},
        {{"SetKeepAliveNotificationStr"},
         Void([](L& l) { l.SetKeepAliveNotificationStr("on"); }),
         "SetKeepAliveNotificationStr on"},
        {{"SetShowBackgroundDownloadProgress"},
         Void([](L& l) { l.SetShowBackgroundDownloadProgress(true, "dl", "carrier", false); }),
         "SetShowBackgroundDownloadProgress 1 dl carrier 0"},
        {{"SetLimitSpeed"}, Void([](L& l) { l.SetLimitSpeed(9.5); }), "SetLimitSpeed 9.5"},
        {{"GetTag2SizeDic"},
         [](L& l) { return std::to_string(l.GetTag2SizeDic(true)->at("base")); },
         "GetTag2SizeDic 1",
         std::to_string(7.0)},
        {{"IsSubpackageReady"},
         [](L& l) { return std::to_string(l.IsSubpackageReady(std::string("base"))); },
         "IsSubpackageReady base",
         "1"},
        {{"IsHardDiskEnough"},
         [tags](L& l) { return std::to_string(l.IsHardDiskEnough(tags)); },
         "IsHardDiskEnough a,b",
         "1"},
        {{"CalcUnCompleteChunkSizeForTag"},
         [](L& l) { return std::to_string(l.CalcUnCompleteChunkSizeForTag("base")); },
         "GetSizeToDownloadOfTag base",
         std::to_string(11.0)},
        {{"GetSizeToDownloadOfTag"},
         [](L& l) { return std::to_string(l.GetSizeToDownloadOfTag("base")); },
         "GetSizeToDownloadOfTag base",
         std::to_string(11.0)},
        {{"GetTagSize"},
         [](L& l) { return std::to_string(l.GetTagSize("base")); },
         "GetTagSize base",
         std::to_string(13.0)},
        {{"BeginBatchRemoteLoading"}, Void([](L& l) { l.BeginBatchRemoteLoading(2); }), "BeginBatchRemoteLoading 2"},
        {{"EndBatchRemoteLoading"}, Void([](L& l) { l.EndBatchRemoteLoading(); }), "EndBatchRemoteLoading"},
        {{"SetTagStatusObserver"},
         Void([](L& l) { l.SetTagStatusObserver([](const std::string&, bool) {}); }),
         "SetTagStatusObserver 1"},
        {{"GetSubPackageSize"},
         [](L& l) {
             // Both start at zero, so an output that the loader failed to pass through would show
             // up in the answer.
             double total = 0, complete = 0;
             l.GetSubPackageSize(total, complete, true);
             return std::to_string(total) + "/" + std::to_string(complete);
         },
         "GetSubPackageSize 1",
         std::to_string(20.0) + "/" + std::to_string(5.0)},
        {{"AddPercentNotification"},
         Void([](L& l) { l.AddPercentNotification("base", 50, "half"); }),
         "AddPercentNotification base 50 half"},
        {{"ClearPercentNotificationOfATag"},
         Void([](L& l) { l.ClearPercentNotification("base"); }),
         "ClearPercentNotification base"},
        {{"ClearPercentNotification"}, Void([](L& l) { l.ClearPercentNotification(); }), "ClearPercentNotification"},
        {{"SetKeepAliveMusicVolum"}, Void([](L& l) { l.SetKeepAliveMusicVolum(0.5f); }), "SetKeepAliveMusicVolum 0.5"},
        {{"SetCustomKeepAliveMusicClips"},
         Void([](L& l) { l.SetCustomKeepAliveMusicClips("a.ogg"); }),
         "SetCustomKeepAliveMusicClips a.ogg"},
        {{"SetNotificationSmallIcon"},
         Void([](L& l) { l.SetNotificationSmallIcon("icon", "drawable", 1, 2, 3); }),
         "SetNotificationSmallIcon icon drawable 1 2 3"},
        {{"SetNetworkStatusObseverUrls"},
         Void([](L& l) { l.SetNetworkStatusObseverUrls("a;b"); }),
         "SetNetworkStatusObseverUrls a;b"},
        {{"TryCheckNotificationPermission"},
         Void([](L& l) { l.TryCheckNotificationPermission([](bool) {}); }),
         "TryCheckNotificationPermission 1"},
        {{"JumpNotificationPermissionSetting"},
         Void([](L& l) { l.JumpNotificationPermissionSetting(); }),
         "JumpNotificationPermissionSetting"},
        {{"CancelDownloadOptionalTag"},
         Void([](L& l) { l.CancelDownloadOptionalTag("heroes"); }),
         "CancelDownloadOptionalTag heroes"},
        {{"ChangeOptionalTagState"},
         Void([](L& l) { l.ChangeOptionalTagState("heroes", 2); }),
         "ChangeOptionalTagState heroes 2"},
        {{"DisposeTagData"}, Void([](L& l) { l.DisposeTagData("heroes"); }), "DisposeTagData heroes"},
        {{"OnDeleteRedundantFile"}, Void([](L& l) { l.OnDeleteRedundantFile(); }), "OnDeleteRedundantFile"},
        {{"GetOptionalTagState"},
         [](L& l) { return std::to_string(l.GetOptionalTagState("heroes")); },
         "GetOptionalTagState heroes",
         std::to_string(static_cast<int>(Vorex::Core::Service::OptionalTagState::Process))},
        {{"GetAllOptionalTags"}, [](L& l) { return l.GetAllOptionalTags()->at(0); }, "GetAllOptionalTags", "heroes"},
        {{"GetOptionalResFile2TagsDic"},
         [](L& l) { return l.GetOptionalResFile2TagsDic()->at("hero").at(0); },
         "GetOptionalResFile2TagsDic",
         "heroes"},
        {{"SetAutoCompleteRequiredTags"},
         Void([](L& l) { l.SetAutoCompleteRequiredTags(true); }),
         "SetAutoCompleteRequiredTags 1"},
        {{"ResumePreDownload"}, Void([](L& l) { l.ResumePreDownload(); }), "ResumePreDownload"},
        {{"CancelPreDownload"}, Void([](L& l) { l.CancelPreDownload(); }), "CancelPreDownload"},
        {{"AddUrgentResDownloadTask"},
         Void([](L& l) { l.AddUrgentResDownloadTask("hero", [](const std::string&, auto) {}); }),
         "AddUrgentResDownloadTask hero"},
        {{"SetCarrierDataNetworkDownloading"},
         Void([](L& l) { l.SetCarrierDataNetworkDownloading(true); }),
         "SetCarrierDataNetworkDownloading 1"},
        {{"SetIsAutoRetryDownloading"},
         Void([](L& l) { l.SetIsAutoRetryDownloading(true); }),
         "SetIsAutoRetryDownloading 1"},
        {{"SetCdnUrlText"},
         Void([](L& l) { l.SetCdnUrl("http://a/subpackage;http://b"); }),
         "UpdateNetworkStatusObseverUrls",
         "-"},
        {{"SetCdnUrlList"},
         Void([](L& l) { l.SetCdnUrl(std::vector<std::string>{"http://c/subpackage/x"}); }),
         "UpdateNetworkStatusObseverUrls"},
        {{"ReplaceCdnUrlHost"},
         [](L& l) {
             l.SetCdnUrl(std::vector<std::string>{"http://old/game/subpackage/android"});
             l.ReplaceCdnUrlHost("http://h1;http://h2");
             std::string urls;
             // Read from the loader's own settings, with a space after each address, which
             // explains the trailing space in the expected text.
             for (const auto& u : l.Setting().remoteURL)
                 urls += u + " ";
             return urls;
         },
         "UpdateNetworkStatusObseverUrls",
         "http://h1/subpackage/android http://h2/subpackage/android "},
        {{"ReInit"}, Void([](L& l) { l.ReInit(); }), "ClearBundleInfoContainer"},
    };
}

class AssetBundleLoaderForwardTest : public Vorex::Testing::AssetTest::CatalogueFixture,
                                     public ::testing::WithParamInterface<ForwardRow> {
protected:
    // The service factory function must be set before the loader is constructed, because the
    // constructor already makes calls on the service.
    void SetUp() override {
        CatalogueFixture::SetUp();
        StartWith({});
        Vorex::Core::VorexCore::Instance();
        // Hands out the fixture's own recorder, so the loader's calls land in the list that the
        // tests read.
        Vorex::Core::Service::ServiceFactory::SetBuildSubpackageDownloadServiceFunc([this] { return service; });
        // Only useSubPackage is changed; the other values stay at their defaults, and the test
        // pins three of them through the calls the constructor makes.
        auto setting = std::make_shared<AssetBundleLoaderSetting>();
        setting->useSubPackage = true;
        loader = std::make_shared<AssetBundleLoader>(setting);
    }
    void TearDown() override {
        loader.reset();
        CatalogueFixture::TearDown();
    }
    // Created with the fixture and so new for each test; calls recorded in one row cannot leak
    // into another.
    std::shared_ptr<RecordingService> service = std::make_shared<RecordingService>();
    std::shared_ptr<AssetBundleLoader> loader;
};

// Runs once per row: the constructor's calls are checked and cleared, then the row's single call
// is made and both its answer and its trace in the service are compared.
TEST_P(AssetBundleLoaderForwardTest, TheCallReachesTheServiceWithItsArguments) {
    // The settings' three choices went first, in the constructor's order.
    ASSERT_EQ(service->calls,
              (std::vector<std::string>{"SetCarrierDataNetworkDownloading 0", "SetAllowDownloadInBackground 1",
                                        "SetIsAutoRetryDownloading 0"}));
    // Removes the constructor's calls, so that what is found below can only come from the row's
    // own call.
    service->calls.clear();
    const ForwardRow& row = GetParam();
    EXPECT_EQ(row.call(*loader), row.answer);
    // Fatal, because back() on an empty vector is undefined behaviour.
    ASSERT_FALSE(service->calls.empty());
    // Only the last call is compared, so a method may make other service calls before the one its
    // row names.
    EXPECT_EQ(service->calls.back(), row.recorded);
}

// Reuses the set-up above for tests that run once and not per row. They must not call GetParam,
// since a TEST_F has no parameter.
class AssetBundleLoaderQuitTest : public AssetBundleLoaderForwardTest {};

TEST_F(AssetBundleLoaderQuitTest, TheDownloadServiceGoesAtApplicationQuitWhileTheHubLives) {
    // Watches the service without owning it, so the test can tell when the last owner has let go.
    const std::weak_ptr<RecordingService> held = service;
    service.reset(); // only the loader holds it now
    // Confirms that the loader really keeps the service alive; otherwise the expiry after Quit
    // would prove nothing.
    ASSERT_FALSE(held.expired());
    engine->Quit();
    EXPECT_TRUE(held.expired());
    // Clears earlier messages so that the warning checked below must come from the
    // PauseDownloading call.
    log.Clear();
    // With the service gone, a forwarded call must end in a warning and not reach for the released
    // object.
    loader->PauseDownloading();
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Warning, AssetBundleLoaderSubpackage::kUseSubpackageFalse));
}

TEST_F(AssetBundleLoaderQuitTest, ALoaderReleasedAfterItsEngineWentLeavesQuietly) {
    // Turns the usual order around: TearDown releases the loader before the base class cleans up,
    // whereas here the engine goes first.
    engine.reset(); // a start-up that failed and ended its engine, with the asset manager still holding the loader
    EXPECT_NO_THROW(loader->Dispose());
    // Releasing the loader after an explicit Dispose also runs its destructor without an engine.
    // TearDown resets the pointer once more, which does nothing on an empty one.
    loader.reset();
}

// Makes one test per row, named after the row. Names must be unique within the suite, so overloads
// of one method need different ones, such as SetCdnUrlText and SetCdnUrlList.
INSTANTIATE_TEST_SUITE_P(Calls, AssetBundleLoaderForwardTest, ::testing::ValuesIn(ForwardRows()),
                         Vorex::Testing::CaseName());

} // namespace
