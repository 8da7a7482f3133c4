// The weather's per-frame work against its floors: the rain splash pass at its full count of 1023 (ageing,
// flowering, recycling, spawning and the matrix build of every live splash, recorded as its two instanced
// draws) against a flat structure-of-arrays loop that ages the same splashes and computes the same matrices
// (the floor: within 1.5x), with the two checked equal on one frame and the allocations after warm-up counted
// (0 expected); and the memory the pass keeps in its array sets after a rain ramp 0 to 1023 and back, beside one
// 1023-entry set.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Graphics.h"
#include "time-of-day/weather/RainFeature.h"

using Vorex::Bench::Pairs;
using namespace Elvora;

namespace {

constexpr int kFrames = 100;
constexpr float kStep = 1.0f / 60;
constexpr float kLife = 0.6f;

// The floor: the live splashes as flat arrays, aged and turned into matrices in one loop.
struct FlatSplashes {
    std::vector<float> x, z, left, scale;
    std::vector<Platform::Matrix4x4> matrices;
    void From(const RainSplashPass& pass) {
        const int n = pass.LiveCount();
        x.resize(n), z.resize(n), left.resize(n), scale.resize(n), matrices.resize(n);
        for (int i = 0; i < n; ++i) {
            const auto& m = pass.Live(i);
            x[i] = m.pos.x, z[i] = m.pos.z, left[i] = m.leftTime, scale[i] = m.scale;
        }
    }
    // One frame: age, respawn the expired in place, build every matrix (camera at cx, cz).
    void Frame(float dt, float cx, float cz) {
        const std::size_t n = x.size();
        for (std::size_t i = 0; i < n; ++i) {
            left[i] -= dt;
            if (left[i] <= 0)
                left[i] = kLife;
        }
        Matrices(cx, cz);
    }
    void Matrices(float cx, float cz) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            const float a = (kLife - left[i]) / kLife;
            const float s = (1 - (a - 1) * (a - 1)) * 2 * scale[i];
            const float dx = x[i] - cx, dz = z[i] - cz;
            const float yaw = (dx == 0 && dz == 0) ? 0 : std::atan2(dx, dz) * 57.29577951308232f;
            matrices[i] =
                Platform::Matrix4x4::TRS({x[i], 0, z[i]}, Platform::Quaternion::AngleAxis(yaw, {0, 1, 0}), {s, s, s});
        }
    }
};

double SumOf(const Platform::Matrix4x4* m, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        for (float v : m[i].m)
            sum += v;
    return sum;
}

struct Setup {
    std::shared_ptr<RainSplashPass> pass =
        std::make_shared<RainSplashPass>(Platform::RenderPassEvent::BeforeRenderingTransparents);
    std::shared_ptr<Platform::Camera> camera;
    Platform::ScriptableRenderContext context;
    Platform::RenderingData data;
    Setup() {
        camera = Platform::SceneObject::Create("bench camera")->AddComponent<Platform::Camera>();
        camera->GetTransform()->SetPosition({10, 2, -5});
        pass->camera = camera;
        pass->Setup({}, std::make_shared<Platform::Material>("Splash"), std::make_shared<Platform::Material>("Flower"),
                    std::make_shared<Platform::Mesh>("Splash"), std::make_shared<Platform::Mesh>("Flower"));
        context.SetKeepExecuted(false);
        auto& d = RainFeature::rainSplashData();
        d = {true, 1023, kLife, 30, 40, 1.6f};
    }
    // One frame; returns the seconds of the pass's own work and adds what it allocated (the engine's step and
    // the record's reset neither timed nor counted).
    double Frame(Platform::Engine& engine, long* allocations = nullptr) {
        engine.Step(kStep);
        Platform::Graphics::BeginFrame();
        double seconds = 0;
        const long made = Vorex::Bench::AllocationsOf(
            [&] { seconds = Vorex::Bench::SecondsOf([&] { pass->Execute(context, data); }); });
        if (allocations)
            *allocations += made;
        return seconds;
    }
};

void SplashRow(Platform::Engine& engine, int rounds) {
    Setup s;
    for (int f = 0; f < 240; ++f)
        s.Frame(engine);
    // The check: the floor's matrices of the pass's live splashes are the ones the pass recorded this frame.
    FlatSplashes flat;
    flat.From(*s.pass);
    flat.Matrices(10, -5);
    const auto& draw = Platform::Graphics::Recording().instanced.at(0);
    const double ours = SumOf(Platform::Graphics::Recording().MatricesOf(draw), draw.count);
    const double peer = SumOf(flat.matrices.data(), static_cast<int>(flat.matrices.size()));
    Vorex::Bench::Check(draw.count == s.pass->LiveCount() && std::fabs(ours - peer) <= 1e-3 * std::fabs(peer),
                        "the floor's matrices equal the recorded ones");
    Vorex::Bench::Check(draw.count <= Platform::Graphics::kMaxInstances, "never more than 1023 instances");

    Pairs p;
    long allocations = 0;
    int live = 0;
    for (int r = 0; r < rounds; ++r) {
        double seconds = 0;
        for (int f = 0; f < kFrames; ++f)
            seconds += s.Frame(engine, &allocations);
        p.AddOurs(seconds);
        live = s.pass->LiveCount();
        flat.From(*s.pass);
        p.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int f = 0; f < kFrames; ++f)
                flat.Frame(kStep, 10, -5);
        }));
    }
    p.Print("rain splashes at count 1023, " + std::to_string(kFrames) + " frames (" + std::to_string(live) +
                " live at the end)",
            "splash pass", "flat structure-of-arrays loop");
    std::printf("  allocations after warm-up in %d rounds of %d frames: %ld\n", rounds, kFrames, allocations);
    Vorex::Bench::Check(allocations == 0, "no allocation in a steady rain frame");
    Vorex::Bench::PrintTimeGoal(p, 1.5, "within 1.5x of the flat loop (the floor)");
}

void MemoryRow(Platform::Engine& engine) {
    Setup s;
    auto& d = RainFeature::rainSplashData();
    std::size_t peak = 0;
    for (int count = 0; count <= 1023; ++count) {
        d.count = count;
        s.Frame(engine);
        peak = std::max(peak, s.pass->ArraySetBytes());
    }
    for (int count = 1023; count >= 0; --count) {
        d.count = count;
        s.Frame(engine);
    }
    const std::size_t after = s.pass->ArraySetBytes();
    // One 1023-entry set: splash matrices and positions, flower matrices, positions, atlas offsets and times.
    const std::size_t one = 1023 * (2 * sizeof(Platform::Matrix4x4) + 3 * sizeof(Platform::Vector4) + sizeof(float));
    std::printf("array sets over a rain ramp 0 to 1023 and back:\n  peak %zu bytes, after %zu bytes; one 1023-entry "
                "set %zu bytes\n  ratio peak / one set %.2f\n  goal: within 1.5x of one set: %s\n",
                peak, after, one, static_cast<double>(peak) / static_cast<double>(one),
                peak <= one * 3 / 2 ? "met" : "NOT met");
    Vorex::Bench::Check(peak <= one * 3 / 2, "the ramp keeps at most one set's worth");
}

} // namespace

int main() {
    const int rounds = Vorex::Bench::PairCount(21);
    Platform::Log::SetConsoleEcho(false);
    Platform::Engine engine;
    Platform::Random::InitState(71);
    std::printf("load average: %s\n", Vorex::Bench::LoadAverage().c_str());
    SplashRow(engine, rounds);
    MemoryRow(engine);
    return Vorex::Bench::CheckFailures() != 0 ? 1 : 0;
}
