/*
 * Checks how a profile's components reach their controllers through EnvironmentManager, and how
 * the model behind it loads, caches and releases data. A controller is registered with a list of
 * kind numbers; it gets Begin and Apply once a profile holds all of them, and End when one goes
 * missing. Counting controllers record those calls, and a TestLoader supplies profiles and assets
 * and counts the requests. The manager and the model are process-wide, and disposing of the
 * manager leaves the model in place. The remaining tests cover the weather camera, creation from
 * several threads at once, and the writers that skip unchanged shader values.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/FreshProcess.h"
#include "time-of-day/environment/ComponentControllerUtility.h"
#include "time-of-day/environment/ComponentControllers.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/tests/TestComponents.h"
#include "time-of-day/tests/TestLoader.h"
#include "time-of-day/weather/CloudControllers.h"
#include "time-of-day/weather/LightningControllers.h"
#include "time-of-day/weather/PrecipitationControllers.h"

using namespace Elvora;
using TimeOfDayTests::MakeProfile;
using TimeOfDayTests::TestLoader;

namespace {

// Counts its calls and records the components it was handed.
class CountingController : public ComponentControllerBase {
public:
    int inits = 0, begins = 0, applies = 0, ends = 0;
    // Replaced at each Apply, so it shows only the latest list, in the order in which the manager
    // handed it over.
    std::vector<std::shared_ptr<VolumeComponent>> last;
    void Init() override { ++inits; }
    void Begin() override { ++begins; }
    void End() override { ++ends; }
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override {
        ++applies;
        last = components;
    }
};
// Has a class of its own because the manager ignores a second controller of a class it already
// knows. Two plain CountingController objects could not be registered side by side.
class SunLike : public CountingController {};
// Writes its component's float as a global through the change-only writer.
class WritingSky : public CountingController {
public:
    const int id = Platform::Shader::PropertyToID("_EnvTestSkyValue");
    // The last value written. It starts at 0, so a first value of 0 would count as unchanged and
    // not be written.
    float cached = 0;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override {
        CountingController::Apply(components);
        // Parameter 0 of component 0 is cast without a check, so this class may only be registered
        // for a kind whose test component begins with a FloatParameter.
        ComponentControllerUtility::SetShaderFloat(
            id, static_cast<FloatParameter*>(components[0]->parameters()[0])->value(), cached);
    }
};
class EnvLike : public CountingController {};
class SkyLike : public CountingController {};

class EnvironmentManagerTest : public testing::Test {
protected:
    void SetUp() override {
        TimeOfDayTests::RegisterTestComponents();
        EnvironmentManager::CreateInstance(loader);
        manager = EnvironmentManager::Instance();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use manager
        // without a null check.
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        EnvironmentManager::Dispose();
        engine.Step(0.02f);
    }
    // Declared first so that it is built before the loader and destroyed after both of the
    // pointers below.
    Platform::Engine engine;
    std::shared_ptr<TestLoader> loader = std::make_shared<TestLoader>();
    std::shared_ptr<EnvironmentManager> manager;
};

TEST_F(EnvironmentManagerTest, ControllersDispatchInTheFixedOrder) {
    std::vector<const std::type_info*> order;
    // typeid on a reference to a polymorphic base gives the class of the actual object, so the
    // list holds the concrete controllers in the manager's own order.
    for (const auto& c : manager->Controllers())
        order.push_back(&typeid(static_cast<const ComponentControllerBase&>(*c)));
    // The position in this list is the rule under test. Adding, removing or moving a controller
    // means changing the list, and a new total also changes the two counts of 22 below.
    const std::vector<const std::type_info*> expected = {&typeid(AgileCloudController),
                                                         &typeid(SixDirLightCloudsController),
                                                         &typeid(SunController),
                                                         &typeid(AshController),
                                                         &typeid(SnowController),
                                                         &typeid(FakeSkyShadowController),
                                                         &typeid(RainController),
                                                         &typeid(XenCloudController),
                                                         &typeid(FogController),
                                                         &typeid(SkyController),
                                                         &typeid(MoonController),
                                                         &typeid(PostProcessController),
                                                         &typeid(EnvironmentController),
                                                         &typeid(WindController),
                                                         &typeid(BilinearFogController),
                                                         &typeid(WaterController),
                                                         &typeid(FallenLeavesController),
                                                         &typeid(PSRimLightController),
                                                         &typeid(StarController),
                                                         &typeid(SixDirTiledCloudsController),
                                                         &typeid(MultiLightningsController),
                                                         &typeid(LightningController)};
    // Stops here on a length mismatch, because the loop below would otherwise read past the end of
    // the shorter list.
    ASSERT_EQ(order.size(), expected.size());
    // The type_info objects are compared, not their addresses, since one type may have more than
    // one such object.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(*order[i], *expected[i]) << i;
    EXPECT_EQ(manager->GetController<LightningController>()->applyPriority,
              ComponentControllerBase::ApplyPriority::Low);
    // A second controller of a registered class is ignored.
    manager->RegisterControllerKinds(std::make_shared<FogController>(), {1});
    EXPECT_EQ(manager->Controllers().size(), 22u);
    // Every kind-complete controller runs: a full profile applies all 22.
    std::vector<std::pair<int, float>> all;
    // Gives the profile one component for each kind number from 0 to kKindCount - 1, so no
    // controller lacks a kind it needs.
    for (int k = 0; k < VolumeComponent::kKindCount; ++k)
        all.push_back({k, 1});
    manager->ApplyEnvironment(MakeProfile(1, all));
    EXPECT_EQ(manager->validControllerCount(), 22);
}

TEST_F(EnvironmentManagerTest, ControllersRunOnlyWithAllTheirKindsAndEndWhenTheyGo) {
    auto sun = std::make_shared<SunLike>();
    auto env = std::make_shared<EnvLike>();
    // The first number is the controller's main kind and the others are further kinds it needs.
    // The components arrive at Apply in this same order.
    manager->RegisterControllerKinds(sun, {10, 4});
    manager->RegisterControllerKinds(env, {4});
    // Init belongs to registration and has run before any profile is applied.
    EXPECT_EQ(sun->inits, 1);

    auto both = MakeProfile(1, {{10, 1}, {4, 2}});
    auto envOnly = MakeProfile(2, {{4, 2}});
    auto sunOnly = MakeProfile(3, {{10, 1}});
    // Kind 4 alone is enough for env but not for sun, which also needs 10. With the two calls that
    // follow, sun reaches one Begin and two Applies, while env keeps its first Begin and reaches
    // three Applies.
    manager->ApplyEnvironment(envOnly);
    EXPECT_EQ(sun->begins, 0);
    EXPECT_EQ(env->begins, 1);
    manager->ApplyEnvironment(both);
    manager->ApplyEnvironment(both);
    EXPECT_EQ(sun->begins, 1);
    EXPECT_EQ(sun->applies, 2);
    ASSERT_EQ(sun->last.size(), 2u);
    EXPECT_EQ(sun->last[0], both->Components[10]); // own kind first
    EXPECT_EQ(sun->last[1], both->Components[4]);
    EXPECT_EQ(env->begins, 1);
    EXPECT_EQ(env->applies, 3);
    manager->ApplyEnvironment(sunOnly); // no environment component: both end, once
    manager->ApplyEnvironment(sunOnly);
    EXPECT_EQ(sun->ends, 1);
    EXPECT_EQ(env->ends, 1);
    EXPECT_EQ(sun->applies, 2);

    manager->ApplyEnvironment(both);
    // Clearing ends the running controllers just as a profile without their kinds does. The next
    // profile therefore brings a new Begin, the third for sun after those of the two earlier runs.
    manager->ClearEnvironment();
    EXPECT_EQ(sun->ends, 2);
    manager->ApplyEnvironment(both);
    EXPECT_EQ(sun->begins, 3);
    // A null profile is not the same as an empty one: nothing is applied and nothing is ended. The
    // four Applies are two from the first run and one from each of the two later ones.
    manager->ApplyEnvironment(nullptr); // nothing happens
    EXPECT_EQ(sun->applies, 4);
}

TEST_F(EnvironmentManagerTest, AnUnchangedProfileWritesNothing) {
    auto sky = std::make_shared<WritingSky>();
    manager->RegisterControllerKinds(sky, {7});
    auto profile = MakeProfile(1, {{7, 3}});
    manager->ApplyEnvironment(profile);
    // Taken after the first Apply, which had to write because 3 differs from the cached 0.
    const int writes = Platform::ShaderGlobals::WriteCount(sky->id);
    manager->ApplyEnvironment(profile);
    // As a float this literal lies about 0.0000005 above 3, so it is a different number and still
    // counts as unchanged.
    manager->ApplyEnvironment(MakeProfile(2, {{7, 3.0000004f}})); // within the threshold
    EXPECT_EQ(Platform::ShaderGlobals::WriteCount(sky->id), writes);
    // Apply still runs for each profile; what is saved is the shader write inside it, not the
    // call.
    EXPECT_EQ(sky->applies, 3);
    manager->ApplyEnvironment(MakeProfile(3, {{7, 4}}));
    EXPECT_EQ(Platform::ShaderGlobals::WriteCount(sky->id), writes + 1);
    EXPECT_EQ(Platform::ShaderGlobals::GetFloat(sky->id), 4.0f);
}

TEST_F(EnvironmentManagerTest, DisabledKindsSkipControllersByTheirMainKindOnly) {
    auto sun = std::make_shared<SunLike>();
    auto env = std::make_shared<EnvLike>();
    manager->RegisterControllerKinds(sun, {10, 4});
    manager->RegisterControllerKinds(env, {4});
    // Kind 4 is the main kind of env, which is skipped. For sun it is only a companion to main
    // kind 10, so sun still runs.
    EnvironmentManager::Model()->DisableComponents = std::make_shared<std::vector<int>>(std::vector<int>{4});
    manager->ApplyEnvironment(MakeProfile(1, {{10, 1}, {4, 2}}));
    EXPECT_EQ(env->applies, 0);
    EXPECT_EQ(sun->applies, 1);

    auto profile = MakeProfile(2, {{4, 1}, {7, 1}});
    // Edits the profile it is given instead of returning a new one, so anyone else holding that
    // profile loses the component too.
    EnvironmentManager::Model()->RemoveProfileByDisableComponents(*profile);
    EXPECT_FALSE(profile->Has(4));
    EXPECT_TRUE(profile->Has(7));
}

TEST_F(EnvironmentManagerTest, CreateInstanceKeepsTheFirstModel) {
    auto model = EnvironmentManager::Model();
    // The second loader is dropped without a message. Model, loader and manager all stay those
    // from SetUp.
    EnvironmentManager::CreateInstance(std::make_shared<TestLoader>());
    EXPECT_EQ(EnvironmentManager::Model(), model);
    EXPECT_EQ(EnvironmentManager::Model()->Loader(), loader);
    EXPECT_EQ(EnvironmentManager::Instance(), manager);
    ASSERT_NE(Platform::SceneObject::Find(EnvironmentManager::kObjectName), nullptr);
    // The count is read after the second CreateInstance, so that call has started no further loads
    // on the first loader.
    EXPECT_EQ(loader->assetLoads, 4); // weather, rain, snow, ash; lightning waits for its first read
}

TEST_F(EnvironmentManagerTest, PreloadsFillSlotsOnceAndOnlyWithTheirKind) {
    auto ash = std::make_shared<AshAssets>();
    // These entries are added after CreateInstance has already asked for the ash record, so the
    // getter has to ask again to return it.
    loader->assets[EnvironmentManager::AHS_ASSET_PATH] = ash;
    loader->assets[EnvironmentManager::LIGHTNING_ASSET_PATH] = std::make_shared<RainAssets>(); // wrong kind
    EXPECT_EQ(EnvironmentManager::GetAshAssets(), ash);
    const int loads = loader->assetLoads;
    int called = 0;
    // With the slot filled there is neither a load nor a callback. A caller must not wait for the
    // callback without checking the slot first.
    EnvironmentManager::PreloadAshAsset([&] { ++called; });
    EXPECT_EQ(called, 0);
    EXPECT_EQ(loader->assetLoads, loads);
    // The callback runs even though the record has the wrong class and the slot stays empty. It
    // tells that loading is over, not that the asset is there.
    EnvironmentManager::PreloadLightningAsset([&] { ++called; });
    EXPECT_EQ(called, 1);
    EXPECT_EQ(EnvironmentManager::GetMultiLightningsAssets(), nullptr);

    // Replacing a slot hands the old record back to the loader, here exactly once.
    EnvironmentManager::SetAshAssets(nullptr);
    ASSERT_EQ(loader->releases, 1);
    EXPECT_EQ(loader->released[0], ash);
}

TEST_F(EnvironmentManagerTest, ModelAnswersFromItsCacheAndStillAsksTheLoader) {
    auto model = EnvironmentManager::Model();
    // The entry is a function that builds a new profile for each load, so a cached answer can be
    // told from a freshly loaded one.
    loader->profiles[7] = [] { return MakeProfile(7, {{1, 1}}); };
    std::vector<std::shared_ptr<VolumeProfile>> answers;
    model->GetProfileById(7, [&](std::shared_ptr<VolumeProfile> p) { answers.push_back(p); });
    ASSERT_EQ(answers.size(), 1u);
    // One request brings two answers: the cached profile first and then the one just loaded, which
    // takes the total from 1 to 3. The callback passed in must cope with being called twice.
    model->GetProfileById(7, [&](std::shared_ptr<VolumeProfile> p) { answers.push_back(p); });
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[1], answers[0]); // the cached one first
    EXPECT_EQ(loader->profileLoads, 2);
    // Unloading does two things, dropping the cache entry for the id and releasing the asset
    // through the loader.
    model->UnloadProfileAsset(7, answers[0]);
    EXPECT_FALSE(model->HasCachedProfile(7));
    EXPECT_EQ(loader->releases, 1);

    loader->mode = TestLoader::Mode::Nothing;
    // The callback is not called at all here, so a caller gets no word that the load failed.
    model->GetProfileById(8, [&](std::shared_ptr<VolumeProfile> p) { answers.push_back(p); });
    EXPECT_EQ(answers.size(), 3u); // a null answer is dropped

    // Without a loader each of these calls logs its own message and returns, and the null callback
    // and null assets passed here are never needed.
    EnvironmentModel orphan(nullptr);
    Platform::LogCapture log;
    orphan.LoadProfile(1, nullptr);
    orphan.UnloadCycleProfileAsset(1, nullptr);
    orphan.UnloadObject("x", nullptr);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, EnvironmentModel::kNoLoaderProfile));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, EnvironmentModel::kNoLoaderUnload));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, EnvironmentModel::kNoLoaderUnloadObj));
}

// Breaks one condition at a time: a point light, then a disabled directional one, then an enabled
// one on an inactive object. The answer changes on the next call without any notice to the
// manager, so an earlier null is not kept.
TEST_F(EnvironmentManagerTest, MainLightTakesOnlyAnActiveEnabledDirectionalSun) {
    auto sun = Platform::SceneObject::Create("sun");
    auto light = sun->AddComponent<Platform::Light>();
    light->SetType(Platform::LightType::Point);
    EXPECT_EQ(EnvironmentManager::MainLight(), nullptr);
    light->SetType(Platform::LightType::Directional);
    light->SetEnabled(false);
    EXPECT_EQ(EnvironmentManager::MainLight(), nullptr);
    light->SetEnabled(true);
    sun->SetActive(false);
    EXPECT_EQ(EnvironmentManager::MainLight(), nullptr);
    sun->SetActive(true);
    EXPECT_EQ(EnvironmentManager::MainLight(), light);
}

TEST_F(EnvironmentManagerTest, WeatherCameraFollowsBeyondAThirdOfItsSize) {
    auto assets = std::make_shared<WeatherAssets>();
    assets->CameraObject = Platform::SceneObject::BuildTemplate([] {
        auto o = Platform::SceneObject::Create("WeatherCamera");
        auto camera = o->AddComponent<Platform::Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(30);
        camera->SetFarClipPlane(100);
        return o;
    });
    // SetUp has already asked for the weather record before this entry existed, so it is preloaded
    // again here. A null callback is accepted.
    loader->assets[EnvironmentManager::WEATHER_ASSET_PATH] = assets;
    EnvironmentManager::PreloadWeatherAsset(nullptr);
    auto mainObject = Platform::SceneObject::Create("Main Camera");
    auto main = mainObject->AddComponent<Platform::Camera>();
    manager->SceneLoaded(main, nullptr);

    // A counter above zero brings the weather camera into being, and it is placed 50 above the
    // main camera, which stands at the origin.
    EnvironmentManager::SetWeatherCounter(2);
    auto weather = EnvironmentManager::WeatherCamera();
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(weather->GetTransform()->GetPosition(), (Platform::Vector3{0, 50, 0}));
    const int vp = Platform::Shader::PropertyToID("_Matrix_VP_To_Heightmap");
    const int writes = Platform::ShaderGlobals::WriteCount(vp);
    // The camera size of 30 gives a limit of 10 units. The comparison is strict, so a distance of
    // exactly 10 leaves the weather camera where it is.
    mainObject->GetTransform()->SetPosition({10, 0, 0}); // 3 * 10 = 30: not beyond
    EnvironmentManager::UpdataWeatherCamera();
    EXPECT_EQ(weather->GetTransform()->GetPosition().x, 0);
    // Now 3 * 10.5 = 31.5 is more than 30, and the camera jumps the whole way to the new place at
    // height 2 + 50 = 52.
    mainObject->GetTransform()->SetPosition({10.5f, 2, 0});
    EnvironmentManager::UpdataWeatherCamera();
    EXPECT_EQ(weather->GetTransform()->GetPosition(), (Platform::Vector3{10.5f, 52, 0}));
    // Two updates but one write: the update that did not move the camera left the matrix alone.
    EXPECT_EQ(Platform::ShaderGlobals::WriteCount(vp), writes + 1);
    // The two matrices must be inverses of each other, so their product is the identity up to
    // float rounding. A matrix left over from the old position would show here.
    const auto product =
        *Platform::ShaderGlobals::GetMatrix(vp) *
        *Platform::ShaderGlobals::GetMatrix(Platform::Shader::PropertyToID("_Matrix_VPInverse_To_World"));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(product.At(row, column), row == column ? 1 : 0, 1e-4) << row << "," << column;

    // Dropping to zero removes the camera. Raising the counter again makes one that starts at the
    // main camera, without the distance limit having a say.
    EnvironmentManager::SetWeatherCounter(0);
    EXPECT_EQ(EnvironmentManager::WeatherCamera(), nullptr);
    EnvironmentManager::SetWeatherCounter(1); // placed afresh at the main camera
    EXPECT_EQ(EnvironmentManager::WeatherCamera()->GetTransform()->GetPosition(), (Platform::Vector3{10.5f, 52, 0}));
}

TEST(EnvironmentManagerThreads, ConcurrentFirstCallsMakeOneModel) {
    TimeOfDayTests::RegisterTestComponents();
    constexpr int kThreads = 8;
    // Each thread brings its own loader, so the one held by the model afterwards tells whose call
    // won.
    std::vector<std::shared_ptr<TestLoader>> loaders(kThreads);
    // Sized in advance, and each thread writes only its own element, so the threads need no lock
    // here.
    std::vector<std::shared_ptr<EnvironmentModel>> seen(kThreads);
    // Holds the threads back until all of them exist. Without it the first could be finished
    // before the last one starts, and the calls would hardly overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        loaders[i] = std::make_shared<TestLoader>();
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            EnvironmentManager::CreateInstance(loaders[i]);
            seen[i] = EnvironmentManager::Model();
        });
    }
    go = true;
    // The results may be read only after the joins, which make the writes of the threads visible
    // here.
    for (auto& t : threads)
        t.join();
    for (const auto& model : seen)
        EXPECT_EQ(model, seen[0]);
    // Which thread wins is left open; the model's loader only has to be one of the eight.
    EXPECT_NE(std::find(loaders.begin(), loaders.end(), seen[0]->Loader()), loaders.end());
    EnvironmentManager::Dispose();
    EXPECT_EQ(EnvironmentManager::Instance(), nullptr);
    EXPECT_NE(EnvironmentManager::Model(), nullptr); // disposing leaves the model
    Vorex::Testing::FreshProcess();
    EXPECT_EQ(EnvironmentManager::Model(), nullptr);
}

// One row for the writer test: the value remembered before the call, the value offered, and
// whether a write is expected.
struct FloatWrite {
    float cached, value;
    bool writes;
};
TEST(ComponentControllerUtilityTest, WritersWriteOnlyChanges) {
    Platform::Engine engine;
    const int id = Platform::Shader::PropertyToID("_EnvTestFloat");
    // Differences of about 0.0000005 are ignored and one of 0.000002 is written, so the limit for
    // floats lies between them. The last row repeats the small difference from 1 instead of 0.
    for (auto c : {FloatWrite{0, 0, false}, FloatWrite{0, 0.0000005f, false}, FloatWrite{0, 0.000002f, true},
                   FloatWrite{1, 1.0000005f, false}}) {
        float cached = c.cached;
        // The rows share one property, so each compares with the count just before its own call.
        const int before = Platform::ShaderGlobals::WriteCount(id);
        EXPECT_EQ(ComponentControllerUtility::SetShaderFloat(id, c.value, cached), c.writes) << c.value;
        EXPECT_EQ(Platform::ShaderGlobals::WriteCount(id), before + (c.writes ? 1 : 0));
    }
    const int colorId = Platform::Shader::PropertyToID("_EnvTestColor");
    Platform::Color cachedColor{0, 0, 0, 0};
    // Colours have a coarser limit than floats: a change of 0.000005 is still ignored, while
    // 0.00002 goes through. The repeat after it is refused because the successful write has
    // updated the cached colour.
    EXPECT_FALSE(ComponentControllerUtility::SetShaderColor(colorId, {0.000005f, 0, 0, 0}, cachedColor));
    EXPECT_TRUE(ComponentControllerUtility::SetShaderColor(colorId, {0.00002f, 0, 0, 0}, cachedColor));
    EXPECT_FALSE(ComponentControllerUtility::SetShaderColor(colorId, {0.00002f, 0, 0, 0}, cachedColor));
    Platform::Vector3 cachedV;
    // The id is simply the next number, with no name registered for it. The three components
    // arrive as a four-component vector with w = 0.
    EXPECT_TRUE(ComponentControllerUtility::SetShaderVector(colorId + 1, Platform::Vector3{1, 2, 3}, cachedV));
    EXPECT_EQ(Platform::ShaderGlobals::GetVector(colorId + 1), (Platform::Vector4{1, 2, 3, 0}));

    auto texture = std::make_shared<Platform::Texture2D>(1, 1);
    // This pointer stays non-null after DestroyImmediate, so a plain comparison with nullptr would
    // see a change and write. The writer has to ask whether the object is still alive.
    std::shared_ptr<Platform::Texture> cachedTexture = texture;
    Platform::Object::DestroyImmediate(texture);
    EXPECT_FALSE(ComponentControllerUtility::SetShaderTexture(id + 2, nullptr, cachedTexture)); // dead == none
    // The calls below pass the id of _EnvTestFloat together with a material, so the values are
    // read back from the material and not from the globals.
    Platform::Material material(Platform::Shader::Register("EnvTest"));
    Platform::Vector2 cachedScale;
    EXPECT_TRUE(ComponentControllerUtility::SetShaderTextureScale(id, {2, 2}, cachedScale, &material));
    EXPECT_EQ(material.GetTextureScale("_EnvTestFloat"), (Platform::Vector2{2, 2}));
    int cachedInt = 0;
    EXPECT_TRUE(ComponentControllerUtility::SetShaderInt(id, 3, cachedInt, &material));
    // An int written to a material is readable as a float under the same id.
    EXPECT_FLOAT_EQ(material.GetFloat(id), 3);
}

} // namespace
