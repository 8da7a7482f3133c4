// Bundle and asset references over real bundles: the counting rules, cycles, the delay rules, unloadable
// bundles with a texture and an audio clip, dropping unused assets, and the read-after-unload warning.
#include <gtest/gtest.h>

#include <functional>

#include "framework/asset/bundle/BundleRef.h"
#include "framework/asset/bundle/tests/BundleFixture.h"
#include "framework/core/base/DevelopmentSetting.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/NamedCase.h"

namespace {

using namespace Vorex::Framework::Asset;
using Platform::LogLevel;
using Vorex::Testing::AssetTest::BundleFixture;

// Checks the counts, states and file lifetime of BundleRef and BundleAssetRef on bundles opened
// from the built-in package. The fixture's collector only records the names it is told, so the
// tests call Unload and TryUnloadAsset themselves and compare the notices. Frames advance through
// NextFrame, which the delay rules and asynchronous loads depend on. The counting rules run as a
// table of scripts, while longer sequences have tests of their own.
class BundleRefTest : public BundleFixture {};

// Scripts are lambdas in a static table, not members of the fixture, so they use its public
// helpers and get the log as a parameter.
struct CountCase : Vorex::Testing::NamedCase {
    // Runs the steps and checks the counts; `log` holds what was logged.
    std::function<void(BundleRefTest&, const Platform::LogCapture&)> script;
};

// BundleRefTest already derives from testing::Test, so only WithParamInterface is added;
// TestWithParam would bring in a second Test base.
class CountingRules : public BundleRefTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountingRules, Hold) {
    GetParam().script(*this, log);
}

const CountCase kCounting[] = {
    {{"AnAssetHoldsItsBundleOnceWhileUsed"},
     [](BundleRefTest& t, const Platform::LogCapture&) {
         auto ui = t.Make("ui");
         auto asset = t.Load(ui, "Assets/UI/Login.txt");
         asset->Retain();
         asset->Retain();
         EXPECT_EQ(ui->RefCount(), 1);
         asset->Release();
         EXPECT_EQ(ui->RefCount(), 1);
         // Earlier notices are dropped so that the exact comparison below sees just what the last
         // Release causes.
         t.collector.notices.clear();
         // The asset goes from 1 to 0 and lets go of its bundle, whose count also reaches 0 and is
         // reported.
         asset->Release();
         EXPECT_EQ(ui->RefCount(), 0);
         EXPECT_EQ(t.collector.notices, std::vector<std::string>{"ui"});
     }},
    {{"ADependencyIsHeldOnceAndLetGoByUnload"},
     [](BundleRefTest& t, const Platform::LogCapture&) {
         auto ui = t.Make("ui");
         auto common = t.Make("common");
         ui->AddDepBundle(common);
         EXPECT_EQ(common->RefCount(), 1);
         t.collector.notices.clear();
         // Unload gives back the retain that AddDepBundle took, so common drops from 1 to 0 and
         // its notice arrives from inside this call.
         ui->Unload(true);
         EXPECT_EQ(common->RefCount(), 0);
         EXPECT_EQ(t.collector.notices, std::vector<std::string>{"common"});
         // Accepts both a missing list and an empty one; what matters is that no dependency is
         // still listed.
         EXPECT_FALSE(ui->DirectDepBundleRefList().has_value() && !ui->DirectDepBundleRefList()->empty());
     }},
    {{"ANewReferenceIsReportedBeforeItsFirstRetain"},
     [](BundleRefTest& t, const Platform::LogCapture&) {
         auto common = t.Make("common", false);
         // The notice comes from construction, with the count still at 0, so a bundle that nobody
         // ever retains is still known to the collector.
         EXPECT_EQ(t.collector.notices, std::vector<std::string>{"common"});
         EXPECT_EQ(common->RefCount(), 0);
         EXPECT_EQ(common->State(), BundleState::INIT);
         EXPECT_FALSE(common->DirectDepBundleRefList().has_value()) << "no list without dependencies";
     }},
    {{"ReleasingMoreThanRetainingWarns"},
     [](BundleRefTest& t, const Platform::LogCapture& log) {
         auto common = t.Make("common");
         common->Retain();
         common->Release(nullptr);
         EXPECT_FALSE(log.HasContaining(LogLevel::Warning, BundleRef::kRetainReleaseMismatch));
         common->Release(nullptr);
         // The count is not clamped at 0: one retain and two releases give 1 - 2 = -1, and the
         // warning comes with the second release.
         EXPECT_EQ(common->RefCount(), -1);
         EXPECT_TRUE(log.HasContaining(LogLevel::Warning, BundleRef::kRetainReleaseMismatch));
     }},
};
INSTANTIATE_TEST_SUITE_P(Cases, CountingRules, ::testing::ValuesIn(kCounting), Vorex::Testing::CaseName{});

TEST_F(BundleRefTest, ABundleHeldOnlyByItsCycleCanGo) {
    auto a = Make("a");
    auto b = Make("b");
    // a needs b and b needs a, so one retain on each comes from the cycle itself. ui needs common,
    // but nothing leads back, hence 0.
    EXPECT_EQ(a->CircularDepCount(), 1);
    EXPECT_EQ(b->CircularDepCount(), 1);
    EXPECT_EQ(Make("ui")->CircularDepCount(), 0);
    a->AddDepBundle(b);
    b->AddDepBundle(a);
    // Each AddDepBundle retained the other bundle, so both counts are 1, equal to their circular
    // counts: no holder is left outside the cycle.
    EXPECT_TRUE(a->CanReleaseCircularRef());
    EXPECT_TRUE(b->CanReleaseCircularRef());
    a->Retain(); // someone outside the cycle
    EXPECT_FALSE(a->CanReleaseCircularRef());
    // b's own count is still 1, so comparing counts alone would let it go while a needs it; the
    // check has to look at its holders too.
    EXPECT_FALSE(b->CanReleaseCircularRef()) << "b's only holder is held from outside";
    collector.notices.clear();
    a->Release(nullptr);
    // The count falls from 2 to 1 and cannot reach 0 while b holds a. Waiting for 0 would mean a
    // cycle is never reported.
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(collector.notices, std::vector<std::string>{"a"}) << "a count not above the circular count is a notice";
    EXPECT_TRUE(a->CanReleaseCircularRef());
}

TEST_F(BundleRefTest, TheDelayRules) {
    auto common = Make("common");
    EXPECT_TRUE(common->IsDelayRelease()) << "touched this frame";
    NextFrame();
    EXPECT_FALSE(common->IsDelayRelease());
    // Remote loading delays the release by itself, even in a frame where the bundle was not
    // touched.
    common->EnableRemoteLoading(true);
    EXPECT_TRUE(common->IsDelayRelease());
    common->EnableRemoteLoading(false);
    EXPECT_FALSE(common->IsDelayRelease());

    auto tex = Make("tex");
    // Steps past the frame of creation, so the delay seen next comes from the unloadable rule and
    // not from a recent touch.
    NextFrame();
    EXPECT_TRUE(tex->IsDelayRelease()) << "unloadable and no asset taken yet";
    auto clip = Load(tex, "Assets/Tex/Click.wav");
    ASSERT_TRUE(std::dynamic_pointer_cast<Platform::AudioClip>(clip->AssetObject()));
    EXPECT_TRUE(tex->HasFlag(BundleFlag::ASSET_AUDIO_LOADING));
    EXPECT_TRUE(tex->AssetBundle()) << "the file stays open while the sound data loads";
    NextFrame();
    EXPECT_TRUE(tex->IsDelayRelease());
    // With the step above, these two make the three frames the clip's data needs after Load; the
    // release stays delayed until then.
    NextFrame();
    NextFrame();
    EXPECT_FALSE(tex->IsDelayRelease()) << "the clip's data is loaded";
    EXPECT_FALSE(tex->HasFlag(BundleFlag::ASSET_AUDIO_LOADING));
}

TEST_F(BundleRefTest, TakingATextureUnloadsAnUnloadableBundleFileAndTheTextureStays) {
    auto tex = Make("tex");
    // Taking the texture closes the bundle file at once, unlike the audio clip, whose data is
    // still to be read. Objects already loaded must survive that.
    auto red = Load(tex, "Assets/Tex/Red.tex");
    EXPECT_FALSE(tex->AssetBundle());
    EXPECT_EQ(tex->State(), BundleState::BUNDLE_UNLOADED);
    auto texture = std::dynamic_pointer_cast<Platform::Texture2D>(red->AssetObject());
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->IsDestroyed());
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->GetPixel(1, 0).g, 1.0f);

    // A streaming bundle keeps its file whatever is taken.
    auto streaming = Make("tex");
    // The flag overrides the unloadable rule: even a direct call to UnloadAssetBundle leaves the
    // file open.
    streaming->SetFlag(BundleFlag::STREAMING_AUDIO, true);
    streaming->UnloadAssetBundle();
    EXPECT_TRUE(streaming->AssetBundle());
}

TEST_F(BundleRefTest, TryUnloadAssetDropsAtMostTheGivenNumber) {
    auto tex = Make("tex");
    tex->SetFlag(BundleFlag::STREAMING_AUDIO, true); // keep the file so every asset loads
    AssetRefDict cache;
    for (const char* path : {"Assets/Tex/Red.tex", "Assets/Tex/Note.txt", "Assets/Tex/Click.wav"})
        cache[path] = Load(tex, path);
    cache["Assets/Tex/Note.txt"]->Retain();
    // Note is retained, so two of the three assets are unused and the limit of 1 leaves one of
    // them behind. Which goes first is not checked, so nothing here relies on that order.
    EXPECT_EQ(tex->TryUnloadAsset(cache, 1), 1);
    EXPECT_EQ(tex->AssetRefList().size(), 2u);
    EXPECT_EQ(tex->TryUnloadAsset(cache, 0), 1) << "0: all unused";
    EXPECT_EQ(tex->AssetRefList().size(), 1u);
    // Dropped assets leave the caller's cache as well as the bundle's own list; the two must stay
    // in step, or the cache would keep handing out unloaded assets.
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.contains("Assets/Tex/Note.txt"));
}

TEST_F(BundleRefTest, WhichAssetsTheEngineCanUnloadOneByOne) {
    auto tex = Make("tex");
    tex->SetFlag(BundleFlag::STREAMING_AUDIO, true);
    EXPECT_TRUE(Load(tex, "Assets/Tex/Red.tex")->IsUnloadable());
    EXPECT_TRUE(Load(tex, "Assets/Tex/Note.txt")->IsUnloadable());
    EXPECT_FALSE(Load(tex, "Assets/Tex/Click.wav")->IsUnloadable());
    // Built by hand without a bundle, so the answer comes from the object: a scene object and a
    // null object both give false.
    EXPECT_FALSE(BundleAssetRef("p", "b", "n", Platform::SceneObject::Create("go"), nullptr).IsUnloadable());
    EXPECT_FALSE(BundleAssetRef("p", "b", "n", nullptr, nullptr).IsUnloadable());
}

// An asynchronous load joins the list through AddBundleAssetRef; from an unloadable bundle that unloads its file.
TEST_F(BundleRefTest, AnAsynchronousLoadIsAddedAfterwards) {
    auto tex = Make("tex");
    // The request alone does not put anything in the bundle's asset list; the caller wraps the
    // finished asset and adds it.
    auto request = tex->LoadAssetAsync("note.txt", std::nullopt);
    ASSERT_TRUE(request);
    NextFrame();
    ASSERT_TRUE(request->IsFinished());
    auto note = std::make_shared<BundleAssetRef>("Assets/Tex/Note.txt", "tex", "note.txt", request->asset(), tex);
    tex->AddBundleAssetRef(note);
    EXPECT_EQ(tex->AssetRefList().size(), 1u);
    EXPECT_FALSE(tex->AssetBundle()) << "unloadable: the file goes once an asset is out";
    // Once the file is gone a new load gives a null request, so callers must test the result
    // before using it.
    EXPECT_EQ(tex->LoadAssetAsync("red.tex", std::nullopt), nullptr) << "no bundle object, no request";
    EXPECT_EQ(std::dynamic_pointer_cast<Platform::TextAsset>(note->AssetObject())->text(), "note");
}

TEST_F(BundleRefTest, AMissingAssetAndAFailedBundleAreLogged) {
    auto common = Make("common");
    auto missing = Load(common, "Assets/Common/None.txt");
    EXPECT_FALSE(missing->AssetObject());
    // The message names the lower-case key that was looked up, not the path the caller passed.
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "BundleRef common not contains asset: none.txt"));
    common->SetAssetBundle(nullptr, true);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, std::string(BundleRef::kBundleLoadFailed) + "common"));
    // BUNDLE_LOADED means the attempt has ended, not that it worked. With a null bundle
    // ShouldLoadBundle stays true, so code must not take the state alone as success.
    EXPECT_EQ(common->State(), BundleState::BUNDLE_LOADED);
    EXPECT_TRUE(common->ShouldLoadBundle());
}

// An asset the caller did not retain dies with its bundle; in a development build the first read says so.
TEST_F(BundleRefTest, ReadingAnAssetAfterItsBundleWentWarnsInADevelopmentBuild) {
    auto common = Make("common");
    auto strings = Load(common, "Assets/Common/Strings.txt");
    // This pointer keeps the C++ object alive, so its destroyed mark can be read after Unload; a
    // non-null pointer does not mean a usable asset.
    const auto object = strings->AssetObject();
    common->Unload(true);
    EXPECT_TRUE(object->IsDestroyed());
    strings->AssetObject();
    EXPECT_FALSE(log.HasContaining(LogLevel::Warning, "is read after its bundle"));

    Vorex::Core::DevelopmentSetting::SetDevelopmentBuild(true);
    auto ui = Make("ui");
    auto login = Load(ui, "Assets/UI/Login.txt");
    ui->Unload(true);
    login->AssetObject();
    login->AssetObject();
    // Two reads give one warning, since a reference warns on its first read only. The count covers
    // every warning in the log, so any other one would fail this line.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "asset Assets/UI/Login.txt is read after its bundle ui"));
}

} // namespace
