// bench/LightingControllersBench.cpp
//
// The environment's lighting controllers and the reflection-probe assignment, each against its floor:
//   - Apply of the environment, fog, bilinear fog, wind, sky and sun controllers for a profile that changes every
//     call (two alternating sets of values, so every value is written every time, the SH sets included), against
//     writing the same values straight into the recording render state (shader globals and the skybox
//     material); then the same profile again, whose writes are counted (0 expected), and the allocations of a
//     steady apply (0 expected).
//   - The reflection-probe assignment at scene load: a 2,500-cell terrain grid and 2,000 renderers against 64
//     probes, against a plain double loop over the same boxes computing the same overlaps and picks.
// Paired, alternating rounds (VOREX_BENCH_PAIRS, default 21) with the median, min-max and p90 of the per-round
// ratio beside each goal line, and the load average.
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/environment/ComponentControllerUtility.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/environment/lighting/EnvironmentLighting.h"
#include "time-of-day/environment/lighting/IndirectLighting.h"
#include "time-of-day/environment/lighting/LightingComponents.h"
#include "time-of-day/environment/lighting/WindWaterControllers.h"
#include "time-of-day/environment/sky/CelestialControllers.h"
#include "time-of-day/environment/sky/SkyController.h"

using Vorex::Bench::Check;
using Vorex::Bench::Pairs;
using namespace Elvora;
using Platform::Color;
using Platform::ShaderGlobals;

namespace {

// An even count: each batch starts with set a and ends with set b (i = 1999 is odd), so the first
// apply of the next batch is a change too. The row titles below spell out x2000, so they must
// follow this number.
constexpr int kApplies = 2000;

// One set of component values; `k` (0 or 1) picks which of the two.
struct ProfileSet {
    std::shared_ptr<EnvironmentComponent> env = std::make_shared<EnvironmentComponent>();
    std::shared_ptr<FogComponent> fog = std::make_shared<FogComponent>();
    std::shared_ptr<BilinearFogComponent> bilinear = std::make_shared<BilinearFogComponent>();
    std::shared_ptr<WindComponent> wind = std::make_shared<WindComponent>();
    std::shared_ptr<SkyComponent> sky = std::make_shared<SkyComponent>();
    std::shared_ptr<SunComponent> sun = std::make_shared<SunComponent>();
    explicit ProfileSet(int k) {
        // The factor is 1 for k = 0 and 1.25 for k = 1, so the level set below is 0.2 or 0.25 and
        // the sun's angle 30 or 37.5 degrees. Colours vary in the red channel alone, which is
        // enough to make the two values unequal.
        const float f = 1 + 0.25f * static_cast<float>(k);
        env->dayNightLevel.SetValue(0.2f * f);
        env->ambientSkyColor.SetValue({0.2f * f, 0.3f, 0.4f, 1});
        env->ambientRoleSkyColor.SetValue({0.3f * f, 0.3f, 0.4f, 1});
        env->bakeSkyOcclusion.SetValue(0.5f * f);
        env->fillLightStrength.SetValue(0.1f * f);
        fog->start.SetValue(10 * f);
        fog->color.SetValue({0.5f * f, 0.5f, 0.5f, 1});
        bilinear->fogStartDistance.SetValue(5 * f);
        bilinear->firstDistanceColor.SetValue({0.4f * f, 0.4f, 0.4f, 1});
        wind->windDirection.SetValue({f, 0.5f, 0});
        wind->global_GrassSpeed.SetValue(0.5f * f);
        sky->skyExposure.SetValue(f);
        sky->skyTint.SetValue({f * 0.5f, 0.5f, 0.5f, 1});
        auto gradient = std::make_shared<CachedGradient>();
        // Blue at time 0, green at 0.5 and red at 1, each at strength 0.5 or 0.625, with alpha 1
        // throughout. The keys differ between the sets, so the gradient changes along with the
        // plain values.
        gradient->SetKeys(
            std::make_shared<std::vector<Platform::GradientColorKey>>(std::vector<Platform::GradientColorKey>{
                {{0, 0, f * 0.5f, 1}, 0}, {{0, f * 0.5f, 0, 1}, 0.5f}, {{f * 0.5f, 0, 0, 1}, 1}}),
            std::make_shared<std::vector<Platform::GradientAlphaKey>>(
                std::vector<Platform::GradientAlphaKey>{{1, 0}, {1, 1}}));
        sky->skyGradient.SetValue(gradient);
        sun->sunSize.SetValue(0.04f * f);
        sun->sunDiskDirection.SetValue(Platform::Quaternion::AngleAxis(30 * f, {1, 0, 0}));
        sun->mainLightIntensity.SetValue(f);
    }
};

// Holds the six controllers for a whole row, so whatever they remember between applies carries
// over from one round to the next. The unchanged-profile rounds depend on that.
struct Controllers {
    EnvironmentController env;
    FogController fog;
    BilinearFogController bilinear;
    WindController wind;
    SkyController sky;
    SunController sun;
    // Argument lists kept at their final length: one slot for the controllers that read a single
    // component, two for the sun. Apply only overwrites the slots, so no vector is built inside
    // the rounds whose allocations must come to 0.
    std::vector<std::shared_ptr<VolumeComponent>> one{nullptr}, two{nullptr, nullptr};
    Controllers() {
        // Going through base pointers gives each controller the same start, Init and then Begin,
        // before its first Apply.
        for (ComponentControllerBase* c :
             std::initializer_list<ComponentControllerBase*>{&env, &fog, &bilinear, &wind, &sky, &sun}) {
            c->Init();
            c->Begin();
        }
    }
    // Applies one set through all six controllers. Assigning a shared_ptr into a slot touches
    // reference counts but allocates nothing, and the slots keep the last components alive until
    // they are overwritten.
    void Apply(const ProfileSet& s) {
        one[0] = s.env;
        env.Apply(one);
        one[0] = s.fog;
        fog.Apply(one);
        one[0] = s.bilinear;
        bilinear.Apply(one);
        one[0] = s.wind;
        wind.Apply(one);
        one[0] = s.sky;
        sky.Apply(one);
        // The sun controller receives two components, its own in slot 0 and the environment in
        // slot 1. The order is part of the call.
        two[0] = s.sun;
        two[1] = s.env;
        sun.Apply(two);
    }
};

// The floor: the values the controllers write, precomputed, stored straight into the globals and the material.
struct Floor {
    // One stored property. When `vector` is false the float sits in v.x and the other three parts
    // are 0.
    struct Value {
        int id;
        bool vector;
        Platform::Vector4 v;
    };
    std::vector<Value> globals, material;
    std::vector<std::pair<int, Platform::Matrix4x4>> matrices;
    // Resolves every name to its id and computes both inverse rotations here, outside the timed
    // rounds, so that Write is left with nothing but stores.
    explicit Floor(const ProfileSet& s) {
        // ProfileSet never sets fillLightDirectionOffset, so this matrix comes from the
        // component's default and is the same for both sets. The sun matrix below follows the 30
        // or 37.5 degree rotation.
        matrices.emplace_back(Platform::Shader::PropertyToID("_FillLightMatrix"),
                              ComponentControllerUtility::InverseRotation(s.env->fillLightDirectionOffset.value()));
        matrices.emplace_back(Platform::Shader::PropertyToID("_SunMatrix"),
                              ComponentControllerUtility::InverseRotation(s.sun->sunDiskDirection.value()));
        auto add = [](std::vector<Value>& to, const char* name, Platform::Vector4 v) {
            to.push_back({Platform::Shader::PropertyToID(name), true, v});
        };
        auto addF = [](std::vector<Value>& to, const char* name, float f) {
            to.push_back({Platform::Shader::PropertyToID(name), false, {f, 0, 0, 0}});
        };
        // Environment: the level, the indirect factor, the baked and fill-light values, 14 SH vectors.
        for (const char* n : {"_DayNightLevel", "_IndirectSpecularFactor", "_BakeSkyOcclusion", "_FillLightStrength"})
            addF(globals, n, s.env->dayNightLevel.value());
        // The 14 names share one vector per set. Its last part carries the ambient sky's red, 0.2
        // or 0.25, so alternating the sets changes every one of them.
        for (const char* n :
             {"skylight_SHAr", "skylight_SHAg", "skylight_SHAb", "skylight_SHBr", "skylight_SHBg", "skylight_SHBb",
              "skylight_SHC", "skylight_Role_SHAr", "skylight_Role_SHAg", "skylight_Role_SHAb", "skylight_Role_SHBr",
              "skylight_Role_SHBg", "skylight_Role_SHBb", "skylight_Role_SHC"})
            add(globals, n, {0.1f, 0.2f, 0.3f, s.env->ambientSkyColor.value().r});
        add(globals, "_LinearFogInfo", {s.fog->start.value(), 100, 1, 0});
        add(globals, "_FogColor", {s.fog->color.value().r, 0.5f, 0.5f, 1});
        add(globals, "_FogInfo", {s.bilinear->fogStartDistance.value(), 0, 0.2f, 0.7f});
        add(globals, "_FirstFogColor", {s.bilinear->firstDistanceColor.value().r, 0.4f, 0.4f, 1});
        add(globals, "_Global_WindDir", {s.wind->windDirection.value().x, 0.5f, 0, 0});
        addF(globals, "_Global_GrassSpeed", s.wind->global_GrassSpeed.value());
        add(globals, "_StormParams", {0, 0, 0, s.wind->global_GrassSpeed.value()});
        add(globals, "_SunDir", {0, s.sun->sunSize.value(), -1, 0});
        addF(material, "_SkyExposure", s.sky->skyExposure.value());
        add(material, "_SkyTint", {s.sky->skyTint.value().r, 0.5f, 0.5f, 1});
        // The three gradient colours take the exposure as their red, 1 or 1.25, so they also
        // differ between the sets.
        for (const char* n : {"_BottomColor", "_MiddleColor", "_TopColor"})
            add(material, n, {s.sky->skyExposure.value(), 0, 0, 1});
        addF(material, "_SunSize", s.sun->sunSize.value());
    }
    // Pass the same set this Floor was built from: the light intensity is read from `s` at call
    // time, while everything else comes from the stored lists.
    void Write(Platform::Material& skybox, Platform::Light& light, const ProfileSet& s) const {
        for (const auto& g : globals)
            g.vector ? ShaderGlobals::SetVector(g.id, g.v) : ShaderGlobals::SetFloat(g.id, g.v.x);
        for (const auto& [id, matrix] : matrices)
            ShaderGlobals::SetMatrix(id, matrix);
        for (const auto& m : material)
            m.vector ? skybox.SetVector(m.id, m.v) : skybox.SetFloat(m.id, m.v.x);
        light.SetIntensity(s.sun->mainLightIntensity.value());
    }
};

// Adds up the write counters of the named globals. The sum includes writes by anyone since
// counting began, so callers take the difference of two calls; a name listed twice would count
// twice.
int TotalWrites(const std::vector<const char*>& names) {
    int total = 0;
    for (const char* n : names)
        total += ShaderGlobals::WriteCount(Platform::Shader::PropertyToID(n));
    return total;
}

// Times the changing profile first, then the unchanged one, with the same controllers. `light` has
// to be the main light that main() registered, so that both sides work on one light.
void ApplyRow(int rounds, Platform::Light& light) {
    auto skybox = std::make_shared<Platform::Material>();
    // The material is installed before the controllers are built, and the floor writes into this
    // same object.
    Platform::RenderSettings::SetSkybox(skybox);
    Controllers controllers;
    const ProfileSet a(0), b(1);
    const Floor floorA(a), floorB(b);
    // Both sets pass through once untimed, which keeps first-use work out of the rounds. Ending on
    // b makes the first timed apply, of a, a real change.
    controllers.Apply(a);
    controllers.Apply(b);
    Pairs changing;
    long allocations = 0;
    for (int r = 0; r < rounds; ++r) {
        changing.AddOurs(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kApplies; ++i)
                controllers.Apply(i % 2 ? b : a);
        }));
        // The same index picks the floor and its set, so the peer alternates a, b, a, b exactly as
        // the controllers do.
        changing.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kApplies; ++i)
                (i % 2 ? floorB : floorA).Write(*skybox, light, i % 2 ? b : a);
        }));
    }
    // Unchanged: the same set over and over, writes counted, allocations of the steady applies counted.
    const std::vector<const char*> names = {"_DayNightLevel", "_IndirectSpecularFactor",
                                            "skylight_SHAr",  "skylight_Role_SHC",
                                            "_LinearFogInfo", "_FogColor",
                                            "_FogInfo",       "_FogInfo2",
                                            "_FirstFogColor", "_Global_WindDir",
                                            "_StormParams",   "_SunDir",
                                            "_SunMatrix",     "_RoleMainLightColor",
                                            "_SunLightColor"};
    // The changing rounds left the controllers on b. This untimed apply brings them to a; without
    // it the first counted apply would be a change and its writes would break the 0 checked below.
    controllers.Apply(a);
    int writes = 0;
    Pairs unchanged;
    for (int r = 0; r < rounds; ++r) {
        // The floor writes the same names, so only the controllers' own rounds are counted.
        const int before = TotalWrites(names);
        unchanged.AddOurs(Vorex::Bench::SecondsOf([&] {
            // The allocation counter runs inside the timer, so the same 2,000 applies give both
            // figures. The total grows over all rounds, and one allocation in any of them fails
            // the check.
            allocations += Vorex::Bench::AllocationsOf([&] {
                for (int i = 0; i < kApplies; ++i)
                    controllers.Apply(a);
            });
        }));
        // Read before the peer's batch starts, and `before` is taken afresh each round, so the
        // floor's writes fall outside both readings.
        writes += TotalWrites(names) - before;
        unchanged.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kApplies; ++i)
                floorA.Write(*skybox, light, a);
        }));
    }
    Check(writes == 0, "an unchanged profile writes no global");
    Check(allocations == 0, "no allocation in a steady apply");
    Check(ShaderGlobals::GetFloat(Platform::Shader::PropertyToID("_DayNightLevel")) == a.env->dayNightLevel.value(),
          "the controllers wrote the profile's level");
    changing.Print("Apply of six controllers, profile changing every call (x2000)", "controllers",
                   "the same values written straight");
    Vorex::Bench::PrintTimeGoal(changing, 1.5, "within 1.5x of the straight writes");
    unchanged.Print("Apply of six controllers, unchanged profile (x2000)", "controllers",
                    "the same values written straight");
    std::printf("  writes of an unchanged profile: %d (0 expected); allocations in steady applies: %ld (0 expected)\n",
                writes, allocations);
    Vorex::Bench::PrintTimeGoal(unchanged, 1.5, "within 1.5x of the straight writes");
}

// The plain double loop: the same overlaps and picks over precomputed boxes (cells: largest x-z overlap;
// renderers: among intersecting probes the first of the two largest by intersection volume, a close stand-in
// for the weights).
std::vector<int> PlainAssignment(const std::vector<Platform::Bounds>& probes,
                                 const std::vector<Platform::Bounds>& meshes, const Platform::Bounds& terrain,
                                 std::vector<std::uint8_t>& cells) {
    const auto min = terrain.Min(), size = terrain.Size();
    // The terrain is cut into 50 by 50 cells in x and z; height plays no part. A side of 480 gives
    // cells of 9.6.
    const float sx = size.x / 50, sz = size.z / 50;
    cells.assign(2500, 0);
    for (int j = 0; j < 2500; ++j) {
        // Cells run along x first, then z: j % 50 is the column and j / 50 the row. Cell 51 is
        // column 1, row 1, with its centre 1.5 * 9.6 = 14.4 from the terrain's minimum on both
        // axes.
        const float cx = min.x + sx * (static_cast<float>(j % 50) + 0.5f),
                    cz = min.z + sz * (static_cast<float>(j / 50) + 0.5f);
        float best = 0;
        // The number of probes doubles as the mark for "no probe", 64 in this benchmark. It has to
        // fit in a byte, so this loop holds for at most 255 probes.
        std::uint8_t value = static_cast<std::uint8_t>(probes.size());
        for (std::size_t l = 0; l < probes.size(); ++l) {
            const auto pmin = probes[l].Min(), pmax = probes[l].Max();
            // Overlap is the smaller right edge minus the larger left edge, negative when the
            // boxes are apart. A cell from 57.6 to 67.2 against a box from -5 to 65 gives 65 -
            // 57.6 = 7.4.
            const float ox = std::min(cx + sx / 2, pmax.x) - std::max(cx - sx / 2, pmin.x);
            const float oz = std::min(cz + sz / 2, pmax.z) - std::max(cz - sz / 2, pmin.z);
            // Each side is tested on its own because two negative overlaps would multiply to a
            // positive area. The strict comparison leaves out boxes that merely touch and lets the
            // lowest index win a tie.
            if (ox >= 0 && oz >= 0 && ox * oz > best) {
                best = ox * oz;
                value = static_cast<std::uint8_t>(l);
            }
        }
        cells[static_cast<std::size_t>(j)] = value;
    }
    // As with the cells, a renderer that meets no probe keeps the probe count as its index.
    std::vector<int> out(meshes.size(), static_cast<int>(probes.size()));
    for (std::size_t r = 0; r < meshes.size(); ++r) {
        const auto mmin = meshes[r].Min(), mmax = meshes[r].Max();
        // Starts below zero, unlike the cells' 0, so a probe that only touches the mesh, with
        // volume 0, can still be picked when nothing overlaps more.
        float best = -1;
        for (std::size_t p = 0; p < probes.size(); ++p) {
            const auto pmin = probes[p].Min(), pmax = probes[p].Max();
            const float ox = std::min(mmax.x, pmax.x) - std::max(mmin.x, pmin.x);
            const float oy = std::min(mmax.y, pmax.y) - std::max(mmin.y, pmin.y);
            const float oz = std::min(mmax.z, pmax.z) - std::max(mmin.z, pmin.z);
            if (ox >= 0 && oy >= 0 && oz >= 0 && ox * oy * oz > best) {
                best = ox * oy * oz;
                out[r] = static_cast<int>(p);
            }
        }
    }
    return out;
}

void AssignmentRow(int rounds) {
    std::vector<std::shared_ptr<Platform::ReflectionProbe>> probes;
    std::vector<Platform::Bounds> probeBoxes;
    // An 8 by 8 grid at a spacing of 60, from 30 to 450 on each axis; probe 9 stands at (90, 0,
    // 90). The size of 70 is wider than the spacing, so neighbours overlap and cells near a seam
    // have more than one candidate to choose from.
    for (int i = 0; i < 64; ++i) {
        auto probe = Platform::SceneObject::Create("probe")->AddComponent<Platform::ReflectionProbe>();
        probe->GetTransform()->SetPosition(
            {static_cast<float>(i % 8) * 60 + 30, 0, static_cast<float>(i / 8) * 60 + 30});
        probe->size = {70, 40, 70};
        probes.push_back(probe);
        // Taken after position and size are set, since the peer works from this copy. It also
        // spares the peer the bounds calls during timing.
        probeBoxes.push_back(probe->WorldBounds());
    }
    std::vector<std::shared_ptr<Platform::Renderer>> renderers;
    std::vector<Platform::Bounds> meshes;
    for (int i = 0; i < 2000; ++i) {
        auto renderer = Platform::SceneObject::Create("mesh")->AddComponent<Platform::MeshRenderer>();
        // The multipliers scatter the meshes over 0 to 479 without a random source, so every run
        // has the same scene: i = 13 gives x = 481 % 480 = 1 and z = 1183 % 480 = 223. Positions
        // repeat after 480 renderers.
        const Platform::Bounds b{{static_cast<float>((i * 37) % 480), 2, static_cast<float>((i * 91) % 480)},
                                 {3, 2, 3}};
        renderer->SetBounds(b);
        renderers.push_back(renderer);
        meshes.push_back(b);
    }
    Platform::Bounds terrain;
    // 480 on a side matches the 8 probes at a spacing of 60, so the probe grid covers the whole
    // terrain.
    terrain.SetMinMax({0, -10, 0}, {480, 10, 480});
    TerrainCellInfo cells;
    std::vector<std::uint8_t> plainCells;
    Pairs p;
    long ourSum = 0, peerSum = 0;
    for (int r = 0; r < rounds; ++r) {
        p.AddOurs(Vorex::Bench::SecondsOf([&] {
            ReflectionProbeManager::CaculateTerrainCellsInfo(terrain, cells, probes);
            const auto indexes = ReflectionProbeManager::GetStaticRenderersCubemapIndexes(renderers);
            // A null result adds 0, so it shows up as unequal sums in the check after the rounds.
            // A full result adds 2,000 per round.
            ourSum += indexes ? static_cast<long>(indexes->size()) : 0;
        }));
        p.AddPeer(Vorex::Bench::SecondsOf([&] {
            const auto indexes = PlainAssignment(probeBoxes, meshes, terrain, plainCells);
            peerSum += static_cast<long>(indexes.size());
        }));
    }
    Check(ourSum == peerSum, "both sides assigned every renderer");
    // Compares the last round's cells one by one, so both sides must agree on cell order, on the
    // choice between equal overlaps and on the mark for no probe. Changing any of these in one
    // side alone fails here.
    Check(cells.specCubeIndexes == plainCells, "the cell assignment agrees with the plain loop");
    p.Print("reflection-probe assignment: 2,500 cells and 2,000 renderers against 64 probes", "probe manager",
            "plain double loop");
    Vorex::Bench::PrintTimeGoal(p, 1.5, "within 1.5x of the plain double loop");
}

} // namespace

int main() {
    const int rounds = Vorex::Bench::PairCount(21);
    Platform::Log::SetConsoleEcho(false);
    // The engine is created before any scene object and, as a local of main, outlives both rows.
    Platform::Engine engine;
    RegisterLightingComponents();
    auto light = Platform::SceneObject::Create("sun")->AddComponent<Platform::Light>();
    // The light set as main here is the one handed to ApplyRow, where the floor writes its
    // intensity directly.
    EnvironmentManager::SetMainLight(light);
    std::printf("load average: %s\n", Vorex::Bench::LoadAverage().c_str());
    ApplyRow(rounds, *light);
    AssignmentRow(rounds);
    // The exit code is 1 after any number of failed checks and 0 otherwise. Returning the raw
    // count could wrap to 0 on systems that keep only the low byte.
    return Vorex::Bench::CheckFailures() != 0;
}
