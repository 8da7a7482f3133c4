// The environment's per-update work against its floors: one volume-manager update that stacks three weather
// volumes of all 22 kinds and dispatches the result (ours) against a memcpy of the same parameter data (the
// limit), with the allocations after warm-up and the shader writes of an unchanged profile counted; and the day
// and night cycle's evaluation of a cycle profile against a hand-written array interpolation of the same keys
// (another implementation of the same job), with both outputs checked equal. The stack holds the library's real
// component classes of every kind, driven by the real controllers the environment manager registers; the cycle
// row runs in a second run of the program (--cycle) where every kind has the tests' small class of a float, a
// colour, a bool and an int, the data the peer's arrays hold. TIME_OF_DAY_BENCH_ECHO set echoes the log.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/environment/ComponentControllerUtility.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/environment/lighting/LightingComponents.h"
#include "time-of-day/tests/TestComponents.h"
#include "time-of-day/tests/TestLoader.h"
#include "time-of-day/volume/manager/VolumeManager.h"
#include "time-of-day/weather/CloudComponents.h"
#include "time-of-day/weather/LightningComponents.h"
#include "time-of-day/weather/PrecipitationComponents.h"

using Vorex::Bench::Pairs;
using namespace Elvora;

namespace {

// The checks of every row: what was checked and whether it held; main prints the ones that failed.
std::vector<std::pair<const char*, bool>> g_checks;

// One timed run of `work` on our side, adding what it allocated to `allocations`.
template <class Work> double OursTimed(long& allocations, Work&& work) {
    double seconds = 0;
    allocations += Vorex::Bench::AllocationsOf([&] { seconds = Vorex::Bench::SecondsOf(work); });
    return seconds;
}

void PrintGoalLine(const Pairs& p, double goal, const char* what) {
    const double median = p.Ratio(Pairs::Figure::Time).median;
    std::printf("  goal: %s, our time / peer time at most %.2f: %s\n", what, goal, median <= goal ? "met" : "NOT met");
}

void RegisterComponents() {
    RegisterLightingComponents();
    RegisterCloudComponents();
    RegisterPrecipitationComponents();
    RegisterLightningComponents();
    VolumeComponentUtility::InitCompEnumDict();
}

// The tests' small class of kind K (a float, a colour, a bool and an int), registered under the kind's class name.
template <int K> void RegisterSmall(Platform::Reflection::ModuleBuilder& m) {
    using C = TimeOfDayTests::TestComponent<K>;
    VolumeComponentUtility::RegisterComponentClass<C>(
        m, std::string(VolumeComponentUtility::kNamespace) + VolumeComponent::KindName(K),
        {ParameterField("value", &C::value), ParameterField("tint", &C::tint), ParameterField("flag", &C::flag),
         ParameterField("count", &C::count)});
}
template <int... K> void RegisterSmallComponents(std::integer_sequence<int, K...>) {
    VolumeComponentUtility::EnsureBaseTypes();
    Platform::Reflection::TypeRegistry::EnsureModule(
        "TimeOfDayBench", [](Platform::Reflection::ModuleBuilder& m) { (RegisterSmall<K>(m), ...); });
    VolumeComponentUtility::InitCompEnumDict();
}

// The kind and parameter the stack's winner check reads: a plain float of a real class.
constexpr int kTopKind = static_cast<int>(ComponentEnum::AgileCloudComponent);
FloatParameter& TopValue(const VolumeProfile& profile) {
    return static_cast<AgileCloudComponent*>(profile.Components[kTopKind].get())->agileCloudMoveSpeed;
}

// A profile of all 22 kinds at their defaults, all overriding; the winner check's float is `base`.
std::shared_ptr<VolumeProfile> FullProfile(int id, float base) {
    auto profile = std::make_shared<VolumeProfile>("Profile" + std::to_string(id));
    profile->ProfileId = id;
    profile->Identify = "profile/" + std::to_string(id);
    for (int k = 0; k < VolumeComponent::kKindCount; ++k)
        profile->Add(k, true);
    TopValue(*profile).SetValue(base);
    return profile;
}

// Writes to global shader values of any property, by anyone, since the process began.
long TotalWrites() {
    long writes = 0;
    for (int id = 0; !Platform::Shader::PropertyName(id).empty(); ++id)
        writes += Platform::ShaderGlobals::WriteCount(id);
    return writes;
}

// The shared weather records a game ships, with the art the weather controllers draw with, so that the rain,
// snow, ash and lightning controllers find them loaded rather than asking the loader again every update.
void GiveWeatherRecords(TimeOfDayTests::TestLoader& loader) {
    auto material = [](const char* name) { return std::make_shared<Platform::Material>(name, name); };
    auto rain = std::make_shared<RainAssets>("Rain");
    rain->Identify = EnvironmentManager::RAIN_ASSET_PATH;
    rain->rainMaterial = material("RainMaterial");
    rain->vapourMaterial = material("VapourMaterial");
    rain->rainParticlesObj = Platform::SceneObject::Create("RainTemplate");
    rain->waterVapour = Platform::SceneObject::Create("VapourTemplate");
    rain->rainSplash = material("SplashMaterial");
    rain->rainFlower = material("FlowerMaterial");
    rain->rainSplashMesh = std::make_shared<Platform::Mesh>("SplashMesh");
    rain->rainFlowerMesh = std::make_shared<Platform::Mesh>("FlowerMesh");
    auto snow = std::make_shared<SnowAssets>("Snow");
    snow->snowMaterial = material("SnowMaterial");
    snow->vapourMaterial = material("SnowVapourMaterial");
    snow->snowParticlesObj = Platform::SceneObject::Create("SnowTemplate");
    snow->waterVapour = Platform::SceneObject::Create("SnowVapourTemplate");
    auto ash = std::make_shared<AshAssets>("Ash");
    ash->ashMaterial = material("AshMaterial");
    ash->vapourMaterial = material("AshVapourMaterial");
    ash->ashParticlesObj = Platform::SceneObject::Create("AshTemplate");
    ash->waterVapour = Platform::SceneObject::Create("AshVapourTemplate");
    loader.assets[EnvironmentManager::WEATHER_ASSET_PATH] = std::make_shared<WeatherAssets>("Weather");
    loader.assets[EnvironmentManager::RAIN_ASSET_PATH] = rain;
    loader.assets[EnvironmentManager::SNOW_ASSET_PATH] = snow;
    loader.assets[EnvironmentManager::AHS_ASSET_PATH] = ash;
    loader.assets[EnvironmentManager::LIGHTNING_ASSET_PATH] = std::make_shared<MultiLightningAssets>("Lightnings");
}

void StackRow(int rounds) {
    constexpr int kUpdates = 2000;
    // A scene's skybox, as every game scene has one: the sky, sun, moon and star controllers write into it.
    auto skybox = std::make_shared<Platform::Material>("Skybox/Elvora", "sky");
    Platform::RenderSettings::SetSkybox(skybox);
    auto loader = std::make_shared<TimeOfDayTests::TestLoader>();
    GiveWeatherRecords(*loader);
    EnvironmentManager::CreateInstance(loader);
    auto manager = VolumeManager::GetInstance();
    std::vector<std::shared_ptr<Platform::SceneObject>> objects;
    std::size_t parameters = 0;
    int components = 0;
    for (int i = 0; i < 3; ++i) {
        auto object = Platform::SceneObject::Create("Volume" + std::to_string(i));
        auto volume = object->AddComponent<WeatherVolume>();
        volume->Priority = i * 100;
        auto profile = FullProfile(i + 1, 10.0f * static_cast<float>(i));
        for (const auto& component : profile->Components)
            if (component) {
                parameters += component->parameters().size();
                ++components;
            }
        volume->BlendToEnv(profile, 0, 1);
        manager->EnterVolume(volume.get());
        objects.push_back(object);
    }
    // The same parameter data, flat: one colour-sized slot (the widest plain value) per parameter of the three
    // volumes' components.
    std::vector<Platform::Color> source(parameters), target(parameters);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = {static_cast<float>(i), 0.5f, 0.5f, 1};

    manager->SetDirty(true);
    manager->UpdateEnvironment(); // warm: pools and caches filled, first values written
    const long writesBefore = TotalWrites();
    std::atomic<int> logged{0};
    const int sink = Platform::Log::AddSink([&logged](const Platform::LogEntry&) { ++logged; });
    Pairs p;
    long allocations = 0;
    float peerSum = 0;
    for (int r = 0; r < rounds; ++r) {
        p.AddOurs(OursTimed(allocations, [&] {
            for (int i = 0; i < kUpdates; ++i) {
                manager->SetDirty(true); // rebuild and dispatch every time
                manager->UpdateEnvironment();
            }
        }));
        p.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kUpdates; ++i) {
                source[static_cast<std::size_t>(i) % source.size()].a = static_cast<float>(i);
                std::memcpy(target.data(), source.data(), source.size() * sizeof(Platform::Color));
                benchmark::DoNotOptimize(target.data());
                peerSum += target[5].r;
            }
        }));
    }
    const long unchangedWrites = TotalWrites() - writesBefore;
    Platform::Log::RemoveSink(sink);
    g_checks.emplace_back("nothing logged in a steady update", logged == 0);
    g_checks.emplace_back("every kind of every volume has a real class", components == 3 * VolumeComponent::kKindCount);
    g_checks.emplace_back("no allocation in a steady update", allocations == 0);
    g_checks.emplace_back("an unchanged profile writes nothing", unchangedWrites == 0);
    g_checks.emplace_back("the top volume wins the stack", TopValue(*manager->CurProfile()).value() == 20.0f);
    p.Print("one UpdateEnvironment: 3 volumes x 22 kinds stacked and dispatched", "volume manager",
            "memcpy of the parameter data");
    std::printf("  %zu parameters per update; allocations after warm-up in %d rounds: %ld; shader writes for the "
                "unchanged profile: %ld\n",
                parameters, rounds, allocations, unchangedWrites);
    PrintGoalLine(p, 1.5, "within 1.5x of the memcpy floor");
    for (auto& object : objects)
        Platform::Object::DestroyImmediate(object);
    Platform::Object::DestroyImmediate(manager->GetSceneObject());
    EnvironmentManager::Dispose();
    Platform::RenderSettings::SetSkybox(nullptr);
}

void CycleRow(int rounds) {
    constexpr int kFrames = 5000;
    constexpr int kKeys = 4;
    const float times[kKeys] = {0.1f, 0.35f, 0.6f, 0.85f};
    VolumeCycleProfile cycle;
    for (int k = 0; k < kKeys; ++k) {
        auto frame = cycle.InsertKeyFrame(k);
        frame->Time = times[k];
        frame->KeyProfile = std::make_shared<VolumeProfile>("Key" + std::to_string(k));
        for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind) {
            const auto& params = frame->KeyProfile->Add(kind, true)->parameters();
            static_cast<FloatParameter*>(params[0])->SetValue(100.0f * static_cast<float>(k) +
                                                              static_cast<float>(kind));
            static_cast<BoolParameter*>(params[2])->SetValue(k % 2 == 1);
            static_cast<IntParameter*>(params[3])->SetValue(10 * k);
        }
    }
    // The hand-written peer: per kind, the four parameters of each key in time order, blended by the same rules.
    constexpr int kKinds = VolumeComponent::kKindCount;
    std::vector<float> keyValue(kKinds * kKeys), keyTint(kKinds * kKeys * 4);
    for (int kind = 0; kind < kKinds; ++kind)
        for (int k = 0; k < kKeys; ++k) {
            keyValue[kind * kKeys + k] = 100.0f * static_cast<float>(k) + static_cast<float>(kind);
            for (int c = 0; c < 4; ++c)
                keyTint[(kind * kKeys + k) * 4 + c] = c == 3 ? 1.0f : 0.5f;
        }
    std::vector<float> outValue(kKinds), outTint(kKinds * 4);
    std::vector<char> outFlag(kKinds);
    std::vector<int> outCount(kKinds);
    VolumeProfile out;
    cycle.GetProfileByTime(0, out); // warm: tables prepared, output components made
    Pairs p;
    double oursSum = 0, peerSum = 0;
    long allocations = 0;
    for (int r = 0; r < rounds; ++r) {
        p.AddOurs(OursTimed(allocations, [&] {
            for (int i = 0; i < kFrames; ++i) {
                cycle.GetProfileByTime(static_cast<float>(i) / kFrames, out);
                const auto& params = out.Components[i % kKinds]->parameters();
                oursSum +=
                    static_cast<FloatParameter*>(params[0])->value() + static_cast<IntParameter*>(params[3])->value();
            }
        }));
        p.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kFrames; ++i) {
                const float t = static_cast<float>(i) / kFrames;
                int next = 0;
                while (next < kKeys && times[next] <= t)
                    ++next;
                const int prev = next == 0 ? kKeys - 1 : next - 1;
                next %= kKeys;
                float d = t - times[prev], span = times[next] - times[prev];
                if (d < 0)
                    d += 1;
                if (span <= 0)
                    span += 1;
                const float f = d / span;
                for (int kind = 0; kind < kKinds; ++kind) {
                    const float a = keyValue[kind * kKeys + prev], b = keyValue[kind * kKeys + next];
                    outValue[kind] = a + (b - a) * f;
                    const float cf = std::clamp(f, 0.0f, 1.0f);
                    for (int c = 0; c < 4; ++c) {
                        const float x = keyTint[(kind * kKeys + prev) * 4 + c],
                                    y = keyTint[(kind * kKeys + next) * 4 + c];
                        outTint[kind * 4 + c] = x + (y - x) * cf;
                    }
                    outFlag[kind] = static_cast<char>(f < 0.5f ? prev % 2 : next % 2);
                    outCount[kind] =
                        static_cast<int>(static_cast<float>(10 * next - 10 * prev) * f + static_cast<float>(10 * prev));
                }
                benchmark::DoNotOptimize(outTint.data());
                benchmark::DoNotOptimize(outFlag.data());
                benchmark::DoNotOptimize(outCount.data());
                peerSum += outValue[i % kKinds] + outCount[i % kKinds];
            }
        }));
    }
    g_checks.emplace_back("both give the same values",
                          std::fabs(oursSum - peerSum) <= 1e-6 * std::max(1.0, std::fabs(peerSum)));
    g_checks.emplace_back("no allocation in a steady evaluation", allocations == 0);
    p.Print("cycle evaluation per frame: the tests' small components of all 22 kinds, 4 key frames", "cycle profile",
            "hand-written array interpolation");
    std::printf("  allocations after warm-up in %d rounds: %ld\n", rounds, allocations);
    PrintGoalLine(p, 1.0, "at or ahead of the hand-written interpolation");
}

} // namespace

// The cycle row runs in a second run of this program: every kind there has only the tests' small class, which
// the hand-written peer can interpolate, while this run keeps the library's real classes for the stack.
constexpr const char* kCycleFlag = "--cycle";

int main(int argc, char** argv) {
    const bool cycleRun = argc > 1 && std::strcmp(argv[1], kCycleFlag) == 0;
    const int rounds = Vorex::Bench::PairCount(21);
    Platform::Log::SetConsoleEcho(std::getenv("TIME_OF_DAY_BENCH_ECHO") != nullptr);
    Platform::Engine engine;
    if (cycleRun) {
        RegisterSmallComponents(std::make_integer_sequence<int, VolumeComponent::kKindCount>{});
        CycleRow(rounds);
    } else {
        RegisterComponents();
        std::printf("load average: %s\n", Vorex::Bench::LoadAverage().c_str());
        StackRow(rounds);
        std::fflush(stdout);
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const int status = std::system(("'" + self + "' " + kCycleFlag).c_str());
        g_checks.emplace_back("the cycle row's run passed its checks", status == 0);
    }
    int failures = 0;
    for (const auto& [what, held] : g_checks)
        if (!held) {
            std::printf("CHECK FAILED: %s\n", what);
            ++failures;
        }
    return failures ? 1 : 0;
}
