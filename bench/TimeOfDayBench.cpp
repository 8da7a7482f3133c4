// The environment's per-update work against its floors: one volume-manager update that stacks three weather
// volumes of all 22 kinds and dispatches the result (ours) against a memcpy of the same parameter data (the
// limit), with the allocations after warm-up and the shader writes of an unchanged profile counted; and the day
// and night cycle's evaluation of a cycle profile of the stand-in kinds against a hand-written array interpolation
// of the same keys (another implementation of the same job), with both outputs checked equal. The stack holds
// the library's real component classes, driven by its real controllers; kinds without a class get the tests'
// small stand-in and a writing controller.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/environment/ComponentControllerUtility.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/environment/lighting/LightingComponents.h"
#include "time-of-day/tests/TestComponents.h"
#include "time-of-day/tests/TestLoader.h"
#include "time-of-day/volume/manager/VolumeManager.h"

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

// Writes its kind's float and colour through the change-only writers, as the real controllers do.
class WritingController : public ComponentControllerBase {
public:
    explicit WritingController(int kind)
        : m_float(Platform::Shader::PropertyToID("_BenchFloat" + std::to_string(kind))),
          m_color(Platform::Shader::PropertyToID("_BenchColor" + std::to_string(kind))) {}
    void Init() override {}
    void Begin() override {}
    void End() override {}
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override {
        const auto& p = components[0]->parameters();
        ComponentControllerUtility::SetShaderFloat(m_float, static_cast<FloatParameter*>(p[0])->value(), m_cachedF);
        ComponentControllerUtility::SetShaderColor(m_color, static_cast<ColorParameter*>(p[1])->value(), m_cachedC);
    }
    int m_float, m_color;
    float m_cachedF = 0;
    Platform::Color m_cachedC{};
};
template <int K> class Writer : public WritingController {
public:
    Writer() : WritingController(K) {}
};
// The kinds without a real component class in the library: only these get the tests' stand-in (a float, a
// colour, a bool and an int) and a writing controller; the others are the real classes, driven by the real
// controllers the environment manager registers, so no kind has two classes and no controller meets a stranger.
using StandInKinds = std::integer_sequence<int, 0, 2, 6, 8, 12, 15, 16, 18, 19, 20, 21>;
template <int... K> constexpr std::array<int, sizeof...(K)> KindsOf(std::integer_sequence<int, K...>) {
    return {K...};
}
constexpr auto kStandIns = KindsOf(StandInKinds{});
constexpr int kTopKind = 2; // a stand-in kind, for the stack's winner check

template <int K> void RegisterStandIn(Platform::Reflection::ModuleBuilder& m) {
    using C = TimeOfDayTests::TestComponent<K>;
    VolumeComponentUtility::RegisterComponentClass<C>(
        m, std::string(VolumeComponentUtility::kNamespace) + VolumeComponent::KindName(K),
        {ParameterField("value", &C::value), ParameterField("tint", &C::tint), ParameterField("flag", &C::flag),
         ParameterField("count", &C::count)});
}
template <int... K> void RegisterComponents(std::integer_sequence<int, K...>) {
    RegisterLightingComponents();
    Platform::Reflection::TypeRegistry::EnsureModule(
        "TimeOfDayBench", [](Platform::Reflection::ModuleBuilder& m) { (RegisterStandIn<K>(m), ...); });
    VolumeComponentUtility::InitCompEnumDict();
}
template <int... K> void RegisterWriters(EnvironmentManager& m, std::integer_sequence<int, K...>) {
    (m.RegisterControllerKinds(std::make_shared<Writer<K>>(), {K}), ...);
}

bool IsStandIn(int kind) {
    return std::find(kStandIns.begin(), kStandIns.end(), kind) != kStandIns.end();
}

float ValueOf(const VolumeProfile& profile, int kind) {
    return static_cast<FloatParameter*>(profile.Components[kind]->parameters()[0])->value();
}

// A profile of all 22 kinds (the real ones at their defaults, all overriding), or of the stand-ins only; each
// stand-in's float is `base` plus its kind.
std::shared_ptr<VolumeProfile> FullProfile(int id, float base, bool standInsOnly = false) {
    auto profile = std::make_shared<VolumeProfile>("Profile" + std::to_string(id));
    profile->ProfileId = id;
    profile->Identify = "profile/" + std::to_string(id);
    for (int k = 0; k < VolumeComponent::kKindCount; ++k) {
        if (standInsOnly && !IsStandIn(k))
            continue;
        auto component = profile->Add(k, true);
        if (IsStandIn(k))
            static_cast<FloatParameter*>(component->parameters()[0])->SetValue(base + static_cast<float>(k));
    }
    return profile;
}

int TotalWrites() {
    int writes = 0;
    for (int k : kStandIns)
        writes +=
            Platform::ShaderGlobals::WriteCount(Platform::Shader::PropertyToID("_BenchFloat" + std::to_string(k))) +
            Platform::ShaderGlobals::WriteCount(Platform::Shader::PropertyToID("_BenchColor" + std::to_string(k)));
    return writes;
}

void StackRow(int rounds) {
    constexpr int kUpdates = 2000;
    // A scene's skybox, as every game scene has one: the sky, sun, moon and star controllers write into it.
    auto skybox = std::make_shared<Platform::Material>("Skybox/Elvora", "sky");
    Platform::RenderSettings::SetSkybox(skybox);
    auto loader = std::make_shared<TimeOfDayTests::TestLoader>();
    EnvironmentManager::CreateInstance(loader);
    RegisterWriters(*EnvironmentManager::Instance(), StandInKinds{});
    auto manager = VolumeManager::GetInstance();
    std::vector<std::shared_ptr<Platform::SceneObject>> objects;
    std::size_t parameters = 0;
    for (int i = 0; i < 3; ++i) {
        auto object = Platform::SceneObject::Create("Volume" + std::to_string(i));
        auto volume = object->AddComponent<WeatherVolume>();
        volume->Priority = i * 100;
        auto profile = FullProfile(i + 1, 10.0f * static_cast<float>(i));
        for (const auto& component : profile->Components)
            parameters += component ? component->parameters().size() : 0;
        volume->BlendToEnv(profile, 0, 1);
        manager->EnterVolume(volume.get());
        objects.push_back(object);
    }
    // The same parameter data, flat: one colour-sized slot (the widest plain value) per parameter of the three
    // volumes' components, real and stand-in alike.
    std::vector<Platform::Color> source(parameters), target(parameters);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = {static_cast<float>(i), 0.5f, 0.5f, 1};

    manager->SetDirty(true);
    manager->UpdateEnvironment(); // warm: pools and caches filled, first values written
    const int writesBefore = TotalWrites();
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
    const int unchangedWrites = TotalWrites() - writesBefore;
    g_checks.emplace_back("no allocation in a steady update", allocations == 0);
    g_checks.emplace_back("an unchanged profile writes nothing", unchangedWrites == 0);
    g_checks.emplace_back("the top volume wins the stack",
                          ValueOf(*manager->CurProfile(), kTopKind) == 20.0f + kTopKind);
    p.Print("one UpdateEnvironment: 3 volumes x 22 kinds stacked and dispatched", "volume manager",
            "memcpy of the parameter data");
    std::printf("  %zu parameters per update; allocations after warm-up in %d rounds: %ld; shader writes for the "
                "unchanged profile: %d\n",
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
        frame->KeyProfile = FullProfile(0, 100.0f * static_cast<float>(k), true);
        for (int kind : kStandIns) {
            const auto& params = frame->KeyProfile->Components[kind]->parameters();
            static_cast<BoolParameter*>(params[2])->SetValue(k % 2 == 1);
            static_cast<IntParameter*>(params[3])->SetValue(10 * k);
        }
    }
    // The hand-written peer: per kind, the four parameters of each key in time order, blended by the same rules.
    // Only the stand-in kinds are keyed, so that the peer's arrays hold exactly the data the cycle blends.
    constexpr int kKinds = static_cast<int>(kStandIns.size());
    std::vector<float> keyValue(kKinds * kKeys), keyTint(kKinds * kKeys * 4);
    for (int kind = 0; kind < kKinds; ++kind)
        for (int k = 0; k < kKeys; ++k) {
            keyValue[kind * kKeys + k] = 100.0f * static_cast<float>(k) + static_cast<float>(kStandIns[kind]);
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
                const auto& params = out.Components[kStandIns[i % kKinds]]->parameters();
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
    p.Print("cycle evaluation per frame: the 11 stand-in kinds, 4 key frames", "cycle profile",
            "hand-written array interpolation");
    std::printf("  allocations after warm-up in %d rounds: %ld\n", rounds, allocations);
    PrintGoalLine(p, 1.0, "at or ahead of the hand-written interpolation");
}

} // namespace

int main() {
    const int rounds = Vorex::Bench::PairCount(21);
    Platform::Log::SetConsoleEcho(false);
    Platform::Engine engine;
    RegisterComponents(StandInKinds{});
    std::printf("load average: %s\n", Vorex::Bench::LoadAverage().c_str());
    StackRow(rounds);
    CycleRow(rounds);
    int failures = 0;
    for (const auto& [what, held] : g_checks)
        if (!held) {
            std::printf("CHECK FAILED: %s\n", what);
            ++failures;
        }
    return failures ? 1 : 0;
}
