#include <gtest/gtest.h>

#include "engine/render-features/RenderFeatureMgr.h"
#include "engine/render-features/tests/RenderFixture.h"
#include "platform/log/Log.h"
#include "platform/render/PipelineAsset.h"
#include "platform/render/Volume.h"

namespace {

using namespace Platform;
using Elvora::RenderFeatureMgr;

// Does no drawing; the id only lets a test tell from the queue which feature added the pass.
class MarkPass : public ScriptableRenderPass {
public:
    // The event arrives as a plain number so that tests can pick values freely, such as two passes
    // that share 499.
    MarkPass(int event, int id) : id(id) { renderPassEvent = static_cast<RenderPassEvent>(event); }
    void Execute(ScriptableRenderContext&, RenderingData&) override {}
    int id;
};

// Counts what the base does to it; queues one pass per camera at its event.
class CountingFeature : public ScriptableRendererFeature {
public:
    explicit CountingFeature(int event = 500, int id = 0) : event(event), id(id) {}
    void Create() override { ++creates; }
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override {
        renderer.EnqueuePass(std::make_shared<MarkPass>(event, id));
    }
    int creates = 0;
    int disposes = 0;
    int event, id;

protected:
    // Adds one only when disposing is true, so the counter also shows which argument the base
    // passed.
    void Dispose(bool disposing) override { disposes += disposing; }
};

class FeatureBaseTest : public Elvora::Testing::RenderFixture {};

// SetActive creates only when both the internal flag and the argument are true; the other three
// combinations dispose. With the internal flag off, even SetActive(true) disposes and leaves the
// feature inactive.
TEST_F(FeatureBaseTest, SetActiveFreesUnlessBothSwitchesHoldAndTheQualityFlagAloneCreatesNothing) {
    struct Case {
        bool internal;
        bool arg;
        int creates;
        int disposes;
    };
    for (const Case& c :
         {Case{true, true, 1, 0}, Case{true, false, 0, 1}, Case{false, false, 0, 1}, Case{false, true, 0, 1}}) {
        // A new feature for each case keeps the counters starting from zero.
        CountingFeature f;
        f.internalActive = c.internal;
        f.SetActive(c.arg);
        EXPECT_EQ(f.creates, c.creates) << c.internal << c.arg;
        EXPECT_EQ(f.disposes, c.disposes) << c.internal << c.arg;
        EXPECT_EQ(f.isActive(), c.internal && c.arg);
    }
    // Writing internalActive directly changes what isActive reports but calls neither Create nor
    // Dispose, hence the sum of zero.
    CountingFeature f;
    f.internalActive = false;
    EXPECT_FALSE(f.isActive());
    f.internalActive = true;
    EXPECT_TRUE(f.isActive());
    EXPECT_EQ(f.creates + f.disposes, 0);
}

TEST_F(FeatureBaseTest, PassesRunByEventValueOnlyForActiveFeatures) {
    ScriptableRenderer renderer;
    auto late = std::make_shared<CountingFeature>(600, 1);
    // Shares its event with sameAsOdd, which is added later, to show that equal events keep the
    // order in which the features were added.
    auto odd = std::make_shared<CountingFeature>(499, 2);
    auto early = std::make_shared<CountingFeature>(350, 3);
    auto sameAsOdd = std::make_shared<CountingFeature>(499, 4);
    auto off = std::make_shared<CountingFeature>(0, 5);
    for (auto& f : {late, odd, early, sameAsOdd, off})
        renderer.AddRendererFeature(f);
    // Its event 0 would put id 5 at the front if the inactive feature were still asked for passes.
    off->internalActive = false;
    auto camera = MakeCamera("cam", CameraType::Game, true);
    ScriptableRenderContext context;
    renderer.Render(context, {camera});
    std::vector<int> order;
    for (const auto& pass : PassesOf(context, camera))
        order.push_back(std::dynamic_pointer_cast<MarkPass>(pass)->id);
    // Events 350, 499, 499, 600 give ids 3, 2, 4, 1, although the feature with id 1 was added
    // first.
    EXPECT_EQ(order, (std::vector<int>{3, 2, 4, 1}));
}

TEST_F(FeatureBaseTest, FeatureManagerLooksUpOrdinallyAndTakesTheListOnce) {
    auto renderer = std::make_shared<ScriptableRenderer>();
    auto shadows = std::make_shared<CountingFeature>();
    shadows->SetName("Shadows");
    auto twin = std::make_shared<CountingFeature>();
    // The same name on purpose: the lookup must return the first of the two, and switching by name
    // must leave this one alone.
    twin->SetName("Shadows");
    renderer->AddRendererFeature(shadows);
    renderer->AddRendererFeature(twin);
    auto asset = std::make_shared<ScriptablePipelineAsset>("Pipeline");
    asset->renderers.push_back(renderer);
    // The pipeline has to be in place before GetInstance, because the first successful call fixes
    // the list.
    RenderPipelineSettings::SetDefaultPipeline(asset);

    auto& mgr = RenderFeatureMgr::GetInstance();
    EXPECT_EQ(mgr.GetRenderFeature("Shadows"), shadows);
    EXPECT_EQ(mgr.GetRenderFeature("shadows"), nullptr);
    EXPECT_FALSE(mgr.GetRenderFeatureEnable("Nope"));
    mgr.SetRenderFeatureEnable("Nope", false); // nothing to switch
    mgr.SetRenderFeatureEnable("Shadows", false);
    EXPECT_FALSE(shadows->m_Active);
    EXPECT_TRUE(twin->m_Active);
    EXPECT_FALSE(mgr.GetRenderFeatureEnable("Shadows"));

    auto later = std::make_shared<CountingFeature>();
    later->SetName("Later");
    renderer->AddRendererFeature(later);
    // The renderer holds the new feature, but the manager works on the copy of the list it took
    // earlier.
    EXPECT_EQ(RenderFeatureMgr::GetInstance().GetRenderFeature("Later"), nullptr);
}

TEST_F(FeatureBaseTest, FeatureManagerWithoutAScriptablePipelineLogsAndTriesAgain) {
    LogCapture log;
    RenderPipelineSettings::SetDefaultPipeline(std::make_shared<RenderPipelineAsset>("Other"));
    // This call fails to take a list, so the manager stays ready to try again; the last call of
    // the test then finds the one feature.
    EXPECT_TRUE(RenderFeatureMgr::GetInstance().renderFeatures.empty());
    EXPECT_TRUE(log.Has(LogLevel::Error, RenderFeatureMgr::kNoPipeline));
    auto asset = std::make_shared<ScriptablePipelineAsset>("Pipeline");
    asset->renderers.push_back(std::make_shared<ScriptableRenderer>());
    asset->renderers[0]->AddRendererFeature(std::make_shared<CountingFeature>());
    RenderPipelineSettings::SetDefaultPipeline(asset);
    EXPECT_EQ(RenderFeatureMgr::GetInstance().renderFeatures.size(), 1u);
}

// ---- volumes ----

class Bloom : public VolumeComponentOf<Bloom> {
public:
    // Members are initialised before the constructor body runs, so the addresses handed over
    // belong to finished parameters. The defaults given here are also the values that a reset
    // returns to.
    Bloom() { AddParameters({&intensity, &tint}); }
    VolumeParam<float> intensity{1};
    VolumeParam<Color> tint{Color{1, 1, 1, 1}};
};

class Fog : public VolumeComponentOf<Fog> {
public:
    Fog() { AddParameters({&density, &on}); }
    VolumeParam<float> density{0.5f};
    VolumeParam<bool> on{false};
};

class Grain : public VolumeComponentOf<Grain> {
public:
    Grain() { AddParameters({&amount}); }
    VolumeParam<int> amount{3};
};

// The source holds Bloom and Fog, the target Bloom and Grain. After the copy the target holds
// Bloom and Fog: Bloom is the same object with new values, Fog is added and Grain is gone.
TEST_F(FeatureBaseTest, CopyFromKeepsTheSourceOrderCopiesOverridesAndValuesAndDropsTargetOnlyTypes) {
    VolumeProfile from("from");
    auto fromBloom = from.Add<Bloom>();
    // Assigns value and override flag together. The parameter object stays at the same address, so
    // the pointer registered by the constructor remains valid.
    fromBloom->intensity = VolumeParam<float>(4, true);
    auto fromFog = from.Add<Fog>();
    fromFog->active = false;
    fromFog->on = VolumeParam<bool>(true, true);

    VolumeProfile to("to");
    auto keptBloom = to.Add<Bloom>();
    to.Add<Grain>();
    to.CopyFrom(&from);

    // An ASSERT, because the next line indexes the list and must not run if it is empty.
    ASSERT_EQ(to.components.size(), 2u);
    EXPECT_EQ(to.components[0], keptBloom); // the existing component is written in place
    EXPECT_FLOAT_EQ(keptBloom->intensity.value, 4);
    EXPECT_TRUE(keptBloom->intensity.overrideState);
    // The tint was never overridden in the source, so copying must not switch its flag on.
    EXPECT_FALSE(keptBloom->tint.overrideState);
    auto fog = to.GetComponent<Fog>();
    ASSERT_NE(fog, nullptr);
    EXPECT_FALSE(fog->active);
    EXPECT_TRUE(fog->on.value);
    EXPECT_EQ(to.GetComponent<Grain>(), nullptr);
    EXPECT_THROW(to.CopyFrom(nullptr), std::invalid_argument);
}

TEST_F(FeatureBaseTest, ProfileNameIsTakenFromTheAssetOnceAndKept) {
    VolumeProfile profile("Dusk");
    // This first read has to come before the rename, as it is what fixes the name.
    EXPECT_EQ(profile.ProfileName(), "Dusk");
    profile.SetName("Renamed");
    EXPECT_EQ(profile.ProfileName(), "Dusk");
}

TEST_F(FeatureBaseTest, StackBlendsGlobalVolumesAndReplaceDataResetsToTheDefaults) {
    auto& manager = VolumeManager::instance();
    // Registered before the update so that the stack holds a Bloom to blend into; the next test
    // shows what happens to a type that is not registered.
    manager.RegisterComponentType<Bloom>();
    auto profile = std::make_shared<VolumeProfile>("p");
    profile->Add<Bloom>()->intensity = VolumeParam<float>(3, true);
    auto volume = std::make_shared<Volume>();
    volume->weight = 0.5f;
    volume->sharedProfile = profile;
    manager.AddVolume(volume);
    manager.Update();
    auto stackBloom = manager.stack().GetComponent<Bloom>();
    ASSERT_NE(stackBloom, nullptr);
    // The default 1 moves half of the way to 3: 1 + (3 - 1) * 0.5 = 2.
    EXPECT_FLOAT_EQ(stackBloom->intensity.value, 2); // 1 -> 3 at 0.5
    EXPECT_TRUE(stackBloom->intensity.overrideState);

    VolumeParam<float> out;
    // Interpolation alone, without a stack: 10 + (20 - 10) * 0.25 = 12.5.
    out.ElvoraInterp(VolumeParam<float>(10), VolumeParam<float>(20), 0.25f);
    EXPECT_FLOAT_EQ(out.value, 12.5f);

    manager.ReplaceData();
    // The pointer fetched before the reset is read again, so the reset must write into the
    // existing component rather than replace it.
    EXPECT_FLOAT_EQ(stackBloom->intensity.value, 1);
    EXPECT_FALSE(stackBloom->intensity.overrideState);
}

TEST_F(FeatureBaseTest, ProfileWithAComponentTheStackDoesNotKnowIsLoggedAndSkipped) {
    LogCapture log;
    auto& manager = VolumeManager::instance();
    manager.RegisterComponentType<Bloom>();
    auto profile = std::make_shared<VolumeProfile>("odd");
    // Only Bloom is registered in this test, so Fog is the unknown type. The update must log it
    // and carry on without adding it to the stack.
    profile->Add<Fog>(true);
    auto volume = std::make_shared<Volume>();
    volume->sharedProfile = profile;
    manager.AddVolume(volume);
    manager.Update();
    EXPECT_TRUE(
        log.HasContaining(LogLevel::Error, "profile \"odd\" holds a component of a type the stack does not know"));
    EXPECT_EQ(manager.stack().GetComponent<Fog>(), nullptr);
}

// ---- custom post effects ----

struct EffectLog {
    std::vector<std::tuple<std::string, RenderTexture*, RenderTexture*>> calls;
};

// The writes flag becomes the result of Execute, which tells the caller whether the destination
// now holds the newer image.
class Effect : public CustomPostProcessComponent {
public:
    Effect(std::string n, EPostProcessEvent env, bool writes, EffectLog* log)
        : n(std::move(n)), env(env), writes(writes), log(log) {}
    std::shared_ptr<VolumeComponent> CreateInstance() const override { return nullptr; }
    EPostProcessEvent Env() const override { return env; }
    bool IsActive() const override { return active; }
    bool Execute(CameraData&, CommandBuffer&, const std::shared_ptr<RenderTexture>& source,
                 const std::shared_ptr<RenderTexture>& destination) override {
        // The raw pointers serve only to compare identities afterwards; the test does not
        // dereference them, so the targets may already be released.
        log->calls.emplace_back(n, source.get(), destination.get());
        return writes;
    }
    std::string n;
    EPostProcessEvent env;
    bool writes;
    EffectLog* log;
};

TEST_F(FeatureBaseTest, CustomEffectsRunAtTheirStackPointAndSwapOnlyAfterAWrite) {
    EffectLog log;
    auto& stack = VolumeManager::instance().stack().components;
    // Put in first although it must run last, so the test fails if effects simply run in stack
    // order.
    stack.push_back(std::make_shared<Effect>("after", EPostProcessEvent::AfterStack, true, &log));
    stack.push_back(std::make_shared<Effect>("a", EPostProcessEvent::BeforeStack, true, &log));
    stack.push_back(std::make_shared<Effect>("b", EPostProcessEvent::BeforeStack, false, &log));
    stack.push_back(std::make_shared<Effect>("c", EPostProcessEvent::BeforeStack, true, &log));
    auto idle = std::make_shared<Effect>("idle", EPostProcessEvent::BeforeStack, true, &log);
    idle->active = false;
    stack.push_back(idle);

    ScriptableRenderer renderer;
    auto camera = MakeCamera("cam", CameraType::Game, true);
    camera->SetRenderPostProcessing(true);
    ScriptableRenderContext context;
    renderer.Render(context, {camera});

    // Five effects are on the stack, but the idle one must not be called. The indexing below
    // relies on this count.
    ASSERT_EQ(log.calls.size(), 4u);
    auto [a, aSrc, aDst] = log.calls[0];
    auto [b, bSrc, bDst] = log.calls[1];
    auto [c, cSrc, cDst] = log.calls[2];
    EXPECT_EQ(a + b + c + std::get<0>(log.calls[3]), "abcafter");
    EXPECT_EQ(bSrc, aDst); // a wrote: swapped
    EXPECT_EQ(cSrc, bSrc); // b did not: kept
    // Traced with targets X and Y: a reads X and writes Y, so they swap; b gets Y and X but writes
    // nothing; c gets Y and X again, so its destination is the source of a.
    EXPECT_EQ(cDst, aSrc);
    // The temporary targets used for swapping must all be given back by the end of the render.
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
}

} // namespace
