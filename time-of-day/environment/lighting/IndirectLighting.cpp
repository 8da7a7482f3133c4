/*
 * Supplies a scene's baked indirect lighting by day or night and decides which reflection probe
 * each renderer or terrain cell uses. The baked data comes from a JSON record or through the
 * manager's load function, and its lists are matched to probes and lightmaps by index, so order
 * and gaps must be kept. For renderers, the probes that meet the mesh are gathered, weighted by
 * CalculateWeight and sorted, and the first one gives the index. That path works in class-wide
 * scratch lists which are refilled for each renderer. Terrain uses a row-by-row grid, written by
 * one method and read with the same layout by another.
 */
#include "time-of-day/environment/lighting/IndirectLighting.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/engine/SceneObject.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/LightProbes.h"
#include "platform/render/Shader.h"
#include "platform/text/FormatText.h"

namespace Elvora {

using Platform::Bounds;
using Platform::Vector3;

// ---------------------------------------------------------------------------------------------------------------

std::shared_ptr<IndirectLightingInfo> IndirectLightingInfo::Read(std::string_view text, std::string_view file,
                                                                 const Resolve& resolve, std::string& error) {
    // A text that is refused gives a null result, with the reason left in error for the caller;
    // nothing is logged here.
    auto record = Platform::JsonRecord::FromJsonChecked<IndirectLightingRecord>(text, file, error);
    if (!record)
        return nullptr;
    auto info = std::make_shared<IndirectLightingInfo>();
    // Keeps one entry per name, because later code finds maps by position. An empty name, or a
    // missing resolver, becomes a null entry: "a", "", "c" gives three entries with the middle one
    // null.
    auto objects = [&resolve](const std::vector<std::string>& names) {
        std::vector<std::shared_ptr<Platform::Object>> out;
        out.reserve(names.size());
        for (const auto& name : names)
            out.push_back(name.empty() || !resolve ? nullptr : resolve(name));
        return out;
    };
    info->dayDirLightmaps = objects(record->dayDirLightmaps);
    info->dayColorLightmaps = objects(record->dayColorLightmaps);
    info->nightDirLightmaps = objects(record->nightDirLightmaps);
    info->nightColorLightmaps = objects(record->nightColorLightmaps);
    for (const auto& v : record->hdrDecodeValues)
        info->hdrDecodeValues.push_back({v.x, v.y, v.z, v.w});
    info->dayCubemaps = objects(record->dayCubemaps);
    info->nightCubemaps = objects(record->nightCubemaps);
    const auto& cells = record->terrainCellInfo;
    // Filled by position, so this list has to follow the order in which TerrainCellInfo declares
    // its members. The y of offset and sideLength belongs to the world's z axis.
    info->terrainCellInfo = {{cells.offset.x, cells.offset.y},
                             {cells.sideLength.x, cells.sideLength.y},
                             cells.columnNum,
                             cells.specCubeIndexes};
    return info;
}

// A file that cannot be opened and a text that is refused end the same way: one logged error and a
// null result. The log call sits here so that Read can be used without logging.
std::shared_ptr<IndirectLightingInfo> IndirectLightingInfo::Load(const std::string& path, const Resolve& resolve) {
    std::string error;
    std::ifstream in(path, std::ios::binary);
    std::shared_ptr<IndirectLightingInfo> info;
    if (!in) {
        error = path + ": missing";
    } else {
        std::ostringstream text;
        text << in.rdbuf();
        info = Read(text.str(), path, resolve, error);
    }
    if (!info)
        Platform::Log::Error(Platform::FormatText(kRefused, {error}));
    return info;
}

// ---------------------------------------------------------------------------------------------------------------

namespace {
// Returns a reference to the pointer itself, so that Instance can fill it and the process reset
// can clear it. The pointer owns the manager.
IndirectLightingManager*& LightingManager() {
    static IndirectLightingManager* manager = nullptr;
    return manager;
}
ReflectionProbeManager*& ProbeManager() {
    static ReflectionProbeManager* manager = nullptr;
    return manager;
}
// After this reset, references obtained earlier from either Instance are dangling and must be
// fetched again. The class-wide lists are not part of the deleted objects and still hold the last
// renderer's probes, so they are cleared separately.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::TimeOfDay, "IndirectLighting", [] {
        delete LightingManager();
        LightingManager() = nullptr;
        delete ProbeManager();
        ProbeManager() = nullptr;
        ReflectionProbeManager::effectProbes.clear();
        ReflectionProbeManager::boundsIntersect.clear();
        ReflectionProbeManager::containMeshProbeIndex.clear();
    });
} // namespace

IndirectLightingManager& IndirectLightingManager::Instance() {
    if (!LightingManager())
        LightingManager() = new IndirectLightingManager();
    return *LightingManager();
}

// All three assets share the scene's base path; for a scene "Town" the names end in Town,
// TownDayLightProbes and TownNightLightProbes. Each field is overwritten even when loading fails,
// so data from the previous scene cannot linger. Without a load function, or when the main asset
// has another type, the result is null.
void IndirectLightingManager::InitData(const std::string& sceneName) {
    const std::string base = std::string(assetDirPath) + sceneName;
    auto load = [this](const std::string& path) { return _load ? _load(path) : nullptr; };
    _indirectInfo = std::dynamic_pointer_cast<IndirectLightingInfo>(load(base));
    _dayLightProbes = load(base + "DayLightProbes");
    _nightLightProbes = load(base + "NightLightProbes");
}

std::optional<std::vector<Platform::LightmapData>> IndirectLightingManager::GetLightmapDatas(bool day) const {
    if (!_indirectInfo)
        return std::nullopt;
    const auto& colours = day ? _indirectInfo->dayColorLightmaps : _indirectInfo->nightColorLightmaps;
    const auto& dirs = day ? _indirectInfo->dayDirLightmaps : _indirectInfo->nightDirLightmaps;
    // The longer list decides the count, so no map is dropped. Three colour maps and two direction
    // maps give three entries, the last without a direction map;
    // EnvironmentController::SetLightmapDatas can fill such gaps. Two empty lists count as no
    // data.
    const std::size_t n = std::max(colours.size(), dirs.size());
    if (n == 0)
        return std::nullopt;
    std::vector<Platform::LightmapData> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i < colours.size())
            out[i].lightmapColor = colours[i];
        if (i < dirs.size())
            out[i].lightmapDir = dirs[i];
    }
    return out;
}

void IndirectLightingManager::SetReflectionProbesBakeTexture(
    const std::vector<std::shared_ptr<Platform::ReflectionProbe>>& probes, bool day) const {
    if (probes.empty() || !_indirectInfo)
        return;
    const auto& cubemaps = day ? _indirectInfo->dayCubemaps : _indirectInfo->nightCubemaps;
    // Probe i receives cubemap i, so the caller must pass the probes in the order of the baked
    // list. Surplus probes keep their texture and surplus cubemaps are ignored, but a null cubemap
    // within range is assigned and clears the probe's texture.
    for (std::size_t i = 0; i < probes.size() && i < cubemaps.size(); ++i)
        if (probes[i])
            probes[i]->bakedTexture = cubemaps[i];
}

void IndirectLightingManager::ChangeLightProbes(bool day) {
    // Only a switch between day and night starts the work. The new state is recorded as soon as
    // the asynchronous request is made, without waiting for it to finish.
    if (day == _lastStateIsDay)
        return;
    Platform::LightProbes::TetrahedralizeAsync();
    _lastStateIsDay = day;
}

// ---------------------------------------------------------------------------------------------------------------

std::vector<ReflectionProbeManager::BlendEntry> ReflectionProbeManager::effectProbes;
std::vector<Bounds> ReflectionProbeManager::boundsIntersect;
std::vector<int> ReflectionProbeManager::containMeshProbeIndex;

int ReflectionProbeManager::SpecCubeIndexID() {
    static const int id = Platform::Shader::PropertyToID(SpecCubeIndexName);
    return id;
}

ReflectionProbeManager& ReflectionProbeManager::Instance() {
    if (!ProbeManager())
        ProbeManager() = new ReflectionProbeManager();
    return *ProbeManager();
}

void ReflectionProbeManager::SetCubmapArrays(const std::shared_ptr<Platform::Object>&,
                                             const std::shared_ptr<Platform::Object>&) {
    Platform::Log::Error(kNoCubemapArrays);
}

// The manager outlives the scene, so it drops its references here to avoid holding the old scene's
// objects. Until new cell data is set, GetCubemapIndex answers 0 for every position.
void ReflectionProbeManager::OnSceneExit() {
    probesInScene.clear();
    dayCubemapArray.reset();
    nightCubemapArray.reset();
    terrainCellInfo.reset();
}

void ReflectionProbeManager::SetProbesActive(const std::vector<std::shared_ptr<Platform::ReflectionProbe>>& probes,
                                             bool active) {
    for (const auto& probe : probes)
        if (Platform::IsAlive(probe))
            if (auto object = probe->GetSceneObject())
                object->SetActive(active);
}

// An empty list leaves the global values from an earlier call in force.
void ReflectionProbeManager::SetProbesHDR(const std::vector<Platform::Vector4>& hdrDecodeValues) {
    if (!hdrDecodeValues.empty())
        Platform::ReflectionProbe::SetGlobalHDRDecodeValues(hdrDecodeValues);
}

void ReflectionProbeManager::SetRenderersCubemapIndex(const std::vector<std::shared_ptr<Platform::Renderer>>& renderers,
                                                      int cubemapIndex) {
    // The block is reused between calls, so it is cleared first to keep older properties out of
    // it. With cubemaps disabled every renderer gets -1, whatever index was asked for.
    block.Clear();
    block.SetFloat(SpecCubeIndexID(), static_cast<float>(enableCubeMap ? cubemapIndex : -1));
    for (const auto& renderer : renderers)
        if (Platform::IsAlive(renderer))
            renderer->SetPropertyBlock(block);
}

// Finds the terrain cell under a position and returns its stored probe index. Without cell data
// the answer is 0, which differs from the -1 for a position outside the grid.
int ReflectionProbeManager::GetCubemapIndex(Vector3 position) const {
    if (!terrainCellInfo || terrainCellInfo->specCubeIndexes.empty())
        return 0;
    const auto& cells = *terrainCellInfo;
    // Floor, not truncation: a position half a cell before the grid gives -1 and is rejected,
    // where truncation would give column 0. The values stay floating point until the range check
    // has passed, so a huge or NaN result is never converted to an integer.
    const double cx = std::floor((position.x - cells.offset.x) / cells.sideLength.x);
    const double cz = std::floor((position.z - cells.offset.y) / cells.sideLength.y);
    // A column or row outside the grid is outside, whatever the combined index says: it would wrap into the
    // neighbouring row.
    if (!(cx >= 0 && cx < cells.columnNum && cz >= 0 && cz < ROW_NUM))
        return -1;
    // Cells are stored row by row along x. With offset 0, cells of 10 by 10 and 8 columns,
    // position x 25, z 13 is column 2, row 1, and so index 2 + 1 * 8 = 10.
    const auto i =
        static_cast<std::size_t>(cx) + static_cast<std::size_t>(cz) * static_cast<std::size_t>(cells.columnNum);
    // The grid size and the list come from data and need not agree, so a list shorter than the
    // grid answers -1 for the cells it lacks.
    return i < cells.specCubeIndexes.size() ? cells.specCubeIndexes[i] : -1;
}

namespace {
// Overlap of two closed intervals (touching counts): its length, or a negative number when apart.
float Overlap(float aMin, float aMax, float bMin, float bMax) {
    return std::min(aMax, bMax) - std::max(aMin, bMin);
}
// Boxes that merely touch count as intersecting, so an intersection may have no volume.
bool Intersects(const Bounds& a, const Bounds& b) {
    const Vector3 amin = a.Min(), amax = a.Max(), bmin = b.Min(), bmax = b.Max();
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z &&
           amax.z >= bmin.z;
}
// Expects boxes that intersect. For boxes that are apart, the minimum would lie beyond the maximum
// on some axis.
Bounds Intersection(const Bounds& a, const Bounds& b) {
    const Vector3 amin = a.Min(), amax = a.Max(), bmin = b.Min(), bmax = b.Max();
    Bounds out;
    out.SetMinMax({std::max(amin.x, bmin.x), std::max(amin.y, bmin.y), std::max(amin.z, bmin.z)},
                  {std::min(amax.x, bmax.x), std::min(amax.y, bmax.y), std::min(amax.z, bmax.z)});
    return out;
}
float Volume(const Bounds& b) {
    const Vector3 s = b.Size();
    return s.x * s.y * s.z;
}
// All six faces of `inner` strictly inside `outer`.
bool StrictlyInside(const Bounds& inner, const Bounds& outer) {
    const Vector3 imin = inner.Min(), imax = inner.Max(), omin = outer.Min(), omax = outer.Max();
    return imin.x > omin.x && imin.y > omin.y && imin.z > omin.z && imax.x < omax.x && imax.y < omax.y &&
           imax.z < omax.z;
}
// Unlike StrictlyInside, shared faces are allowed, so two equal boxes are inside each other.
bool Inside(const Bounds& inner, const Bounds& outer) {
    const Vector3 imin = inner.Min(), imax = inner.Max(), omin = outer.Min(), omax = outer.Max();
    return imin.x >= omin.x && imin.y >= omin.y && imin.z >= omin.z && imax.x <= omax.x && imax.y <= omax.y &&
           imax.z <= omax.z;
}
} // namespace

// Divides the bounds into a grid on the x-z plane and gives each cell the index of the probe whose
// box covers the largest part of it. A cell that no probe covers gets the number of probes, one
// past the last valid index.
void ReflectionProbeManager::CaculateTerrainCellsInfo(
    const Bounds& bounds, TerrainCellInfo& cellInfo,
    const std::vector<std::shared_ptr<Platform::ReflectionProbe>>& probes) {
    const Vector3 min = bounds.Min(), size = bounds.Size();
    cellInfo.offset = {min.x, min.z};
    cellInfo.sideLength = {size.x / COLUMN_NUM, size.z / ROW_NUM};
    cellInfo.columnNum = COLUMN_NUM;
    constexpr std::size_t kCells = static_cast<std::size_t>(ROW_NUM) * COLUMN_NUM;
    // A list that already has the right size is reused, since the loop below overwrites every
    // cell.
    if (cellInfo.specCubeIndexes.size() != kCells)
        cellInfo.specCubeIndexes.assign(kCells, 0);
    std::vector<Bounds> boxes;
    boxes.reserve(probes.size());
    // A null probe still takes a place in the list, because the position l is what gets stored as
    // the probe index.
    for (const auto& probe : probes)
        boxes.push_back(probe ? probe->WorldBounds() : Bounds{});
    // Indexes and the "none" mark are stored in one byte each, so they stay distinct for up to 255
    // probes.
    const auto none = static_cast<std::uint8_t>(probes.size());
    for (std::size_t j = 0; j < kCells; ++j) {
        const auto r = static_cast<float>(j / COLUMN_NUM), c = static_cast<float>(j % COLUMN_NUM);
        const float cx = cellInfo.offset.x + cellInfo.sideLength.x * (c + 0.5f);
        const float cz = cellInfo.offset.y + (r + 0.5f) * cellInfo.sideLength.y;
        const float hx = cellInfo.sideLength.x / 2, hz = cellInfo.sideLength.y / 2;
        std::uint8_t value = none;
        // Starting at 0 with a strict comparison means a probe that only touches the cell never
        // claims it, and of two probes with equal area the earlier one stays.
        float best = 0;
        for (std::size_t l = 0; l < boxes.size(); ++l) {
            const Vector3 pmin = boxes[l].Min(), pmax = boxes[l].Max();
            const float ox = Overlap(cx - hx, cx + hx, pmin.x, pmax.x);
            const float oz = Overlap(cz - hz, cz + hz, pmin.z, pmax.z);
            // Must come before the multiplication: a probe apart on both axes has two negative
            // overlaps, and -2 * -3 would pass for an area of 6.
            if (ox < 0 || oz < 0)
                continue;
            if (const float area = ox * oz; area > best) {
                best = area;
                value = static_cast<std::uint8_t>(l);
            }
        }
        cellInfo.specCubeIndexes[j] = value;
    }
}

// Sets the blend weights for one mesh. entries[i] and boxes[i] belong together, the box being the
// part of the mesh inside that probe. Only the first two entries are weighed by volume; later ones
// keep the weight they came with unless one of the containing cases below rewrites the list.
void ReflectionProbeManager::CalculateWeight(std::vector<BlendEntry>& entries, const std::vector<Bounds>& boxes,
                                             const Bounds& mesh) {
    const std::size_t k = std::min<std::size_t>(std::min(boxes.size(), entries.size()), 2);
    float total = 0;
    for (std::size_t i = 0; i < k; ++i)
        total += Volume(boxes[i]);
    containMeshProbeIndex.clear();
    for (std::size_t i = 0; i < k; ++i) {
        if (StrictlyInside(mesh, entries[i].probe->WorldBounds()))
            containMeshProbeIndex.push_back(static_cast<int>(i));
        // The weight is the share of the overlapping volume: boxes of 6 and 2 give 0.75 and 0.25.
        // A flat mesh can have a total of 0, in which case both weights are 0 and no division
        // takes place.
        entries[i].weight = total > 0 ? Volume(boxes[i]) / total : 0;
    }
    // When no probe fully contains the mesh, or there is just one entry, the volume shares are
    // final.
    if (containMeshProbeIndex.empty() || entries.size() < 2)
        return;
    const Vector3 meshMax = mesh.Max();
    // c becomes the containing entry whose maximum corner is nearest to the mesh's, and m the
    // heaviest entry that does not contain it. For nested containing probes, c is therefore the
    // inner one.
    int c = -1, m = -1;
    float nearest = 0;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const bool contains =
            std::find(containMeshProbeIndex.begin(), containMeshProbeIndex.end(), i) != containMeshProbeIndex.end();
        const auto& entry = entries[static_cast<std::size_t>(i)];
        if (contains) {
            const float d = (entry.probe->WorldBounds().Max() - meshMax).Magnitude();
            if (c < 0 || d < nearest) {
                c = i;
                nearest = d;
            }
        } else if (m < 0 || entry.weight > entries[static_cast<std::size_t>(m)].weight) {
            m = i;
        }
    }
    // Both weighed probes contain the mesh, so their overlaps are equal and the volume shares say
    // nothing. If one probe lies inside the other, the inner one takes the full weight; otherwise
    // the weights become 0.5.
    if (containMeshProbeIndex.size() == 2) {
        const Bounds a = entries[static_cast<std::size_t>(containMeshProbeIndex[0])].probe->WorldBounds();
        const Bounds b = entries[static_cast<std::size_t>(containMeshProbeIndex[1])].probe->WorldBounds();
        const bool nested = StrictlyInside(a, b) || StrictlyInside(b, a);
        for (int i = 0; i < static_cast<int>(entries.size()); ++i)
            entries[static_cast<std::size_t>(i)].weight = nested ? (i == c ? 1.0f : 0.0f) : 0.5f;
        return;
    }
    const Bounds p0 = entries[0].probe->WorldBounds(), p1 = entries[1].probe->WorldBounds();
    // From here exactly one probe contains the mesh. The special blend applies only when one of
    // the first two probes lies within the other; for partly overlapping probes the volume shares
    // stand.
    if (!Inside(p0, p1) && !Inside(p1, p0))
        return;
    if (m < 0)
        return;
    const float wm = entries[static_cast<std::size_t>(m)].weight;
    // A weight above 0 also ensures that m has a box and that the mesh has volume, which the next
    // step divides by.
    if (!(wm > 0 && wm < 1))
        return;
    // v is the part of the mesh inside the probe that does not contain it. For a mesh of volume 8
    // with 2 of it in that probe, v is 0.25 and the containing probe gets 0.75, where the plain
    // volume shares would have been 0.2 and 0.8.
    const float v = Volume(boxes[static_cast<std::size_t>(m)]) / Volume(mesh);
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        entries[static_cast<std::size_t>(i)].weight = i == c ? 1 - v : i == m ? v : 0;
}

// Returns one probe index per renderer, in the order of the input. Without any probes there is no
// result at all; a renderer that is dead or meets no probe gets the number of probes as its index.
std::optional<std::vector<int>> ReflectionProbeManager::GetStaticRenderersCubemapIndexes(
    const std::vector<std::shared_ptr<Platform::Renderer>>& renderers) {
    const auto probes = Platform::ReflectionProbe::AllProbes();
    if (probes.empty())
        return std::nullopt;
    std::vector<Bounds> probeBoxes;
    probeBoxes.reserve(probes.size());
    for (const auto& probe : probes)
        probeBoxes.push_back(probe->WorldBounds());
    std::vector<int> out(renderers.size(), static_cast<int>(probes.size()));
    for (std::size_t r = 0; r < renderers.size(); ++r) {
        if (!Platform::IsAlive(renderers[r]))
            continue;
        const Bounds mesh = renderers[r]->GetBounds();
        // The scratch lists are class-wide, so they are emptied for each renderer; otherwise
        // probes met by the previous mesh would be weighed again.
        effectProbes.clear();
        boundsIntersect.clear();
        for (std::size_t p = 0; p < probes.size(); ++p) {
            if (!Intersects(probeBoxes[p], mesh))
                continue;
            // The two lists grow together to stay parallel, as CalculateWeight requires. Probes
            // are added in scene-list order, which decides which two are weighed.
            boundsIntersect.push_back(Intersection(probeBoxes[p], mesh));
            effectProbes.push_back({probes[p], 0});
        }
        if (effectProbes.empty())
            continue;
        CalculateWeight(effectProbes, boundsIntersect, mesh);
        // Sorting comes after the weighting because it reorders effectProbes only and so ends the
        // pairing with boundsIntersect. The sort is stable, so equal weights keep the order of the
        // probe list.
        if (effectProbes.size() >= 2)
            std::stable_sort(effectProbes.begin(), effectProbes.end(), [](const BlendEntry& a, const BlendEntry& b) {
                // Ascending, with zero weights last.
                if (a.weight == 0 || b.weight == 0)
                    return a.weight > b.weight;
                // The smallest non-zero weight comes to the front: 0.75 and 0.25 put the 0.25
                // entry first, while 0 and 1 put the 1 first.
                return a.weight < b.weight;
            });
        // Turns the front entry back into its position in the full probe list. The search succeeds
        // because the entries were taken from that list.
        const auto found = std::find(probes.begin(), probes.end(), effectProbes.front().probe);
        out[r] = static_cast<int>(found - probes.begin());
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------------

void LightmapConfig::OnBeforeSerialize() {
    // Each entry becomes three consecutive objects: colour, direction, shadow mask. Missing maps
    // are written as null to keep the step of three that OnAfterDeserialize relies on.
    auto flatten = [](const std::vector<Platform::LightmapData>& entries) {
        std::vector<std::shared_ptr<Platform::Object>> out;
        out.reserve(entries.size() * 3);
        for (const auto& e : entries) {
            out.push_back(e.lightmapColor);
            out.push_back(e.lightmapDir);
            out.push_back(e.shadowMask);
        }
        return out;
    };
    _daytimeTextures = flatten(DaytimeLightmapDataList);
    _nightTextures = flatten(NightLightmapDataList);
}

void LightmapConfig::OnAfterDeserialize() {
    auto entries = [](const std::vector<std::shared_ptr<Platform::Object>>& flat,
                      std::vector<Platform::LightmapData>& out) {
        // Only complete groups of three are read, so seven objects give two entries and the last
        // object is ignored. Adding 2 to i, not subtracting it from the unsigned size, keeps the
        // test correct for an empty list.
        for (std::size_t i = 0; i + 2 < flat.size(); i += 3)
            out.push_back({flat[i], flat[i + 1], flat[i + 2]});
    };
    entries(_daytimeTextures, DaytimeLightmapDataList);
    entries(_nightTextures, NightLightmapDataList);
    _isDirty = true;
}

} // namespace Elvora
