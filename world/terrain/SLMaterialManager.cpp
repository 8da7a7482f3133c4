/*
 * Keeps one shared terrain material filled with the maps and textures of the blocks last asked
 * for. Init starts the material load; a request made earlier than its arrival waits in
 * incompleteReq. UpdateMatREQ then starts loads for the sources into four maps of proxies, and
 * arrivals check whether the set is complete. Once it is, the sources are copied into the
 * material's atlases and arrays, the shader values are set, the block list is recorded, the
 * callback runs and the proxies are released. The fixed variant only publishes tilings, and the
 * preview does the same from its own list.
 */
#include "world/terrain/SLMaterialManager.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/assets/AssetProxy.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "world/config/BigWorldPaths.h"

namespace Elvora {

namespace {

using ElvoraEngine::AssetProxy;

// The constant exists for its initialiser, which registers the reset hook during static
// initialisation. On reset a fresh plain manager takes the place of the current one.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::World, "SLMaterialManager",
                                     [] { SLMaterialManager::Instance() = std::make_shared<SLMaterialManager>(); });

int Id(std::string_view name) {
    return Platform::Shader::PropertyToID(name);
}

// Releases the proxies explicitly before dropping the pointers. The map is empty afterwards, so a
// second call does nothing.
void ReleaseAll(std::map<std::int32_t, std::shared_ptr<AssetProxy>>& refs) {
    for (auto& [key, proxy] : refs)
        if (proxy)
            proxy->Release();
    refs.clear();
}

// A key that was never requested or holds a null proxy counts as not loaded, so AllLoaded keeps
// waiting instead of reading a missing source.
bool Loaded(const std::map<std::int32_t, std::shared_ptr<AssetProxy>>& refs, std::int32_t key) {
    const auto it = refs.find(key);
    return it != refs.end() && it->second && it->second->IsLoadDone();
}

// Gives null for a missing key, a null proxy and an asset of another type alike; Place turns that
// null into a log entry.
std::shared_ptr<Platform::Texture> TextureOf(const std::map<std::int32_t, std::shared_ptr<AssetProxy>>& refs,
                                             std::int32_t key) {
    const auto it = refs.find(key);
    return it == refs.end() || !it->second ? nullptr
                                           : std::dynamic_pointer_cast<Platform::Texture>(it->second->AssetObject());
}

// A source that is not a texture fits no cell: refused as a cell of another format would be.
void Place(TextureBlockBase* block, const std::shared_ptr<Platform::Texture>& source, int row, int col) {
    // The block is null when the material failed to load or has no texture of the expected kind
    // under that name; the cell is then skipped silently.
    if (!block)
        return;
    if (!source) {
        Platform::Log::Info(TextureBlockBase::kFormatMismatch);
        return;
    }
    block->SetElement(*source, row, col);
}

} // namespace

// Returns a reference to the pointer itself, so assigning to the result changes the current
// manager for the whole process. The local static is built on first use, which makes it
// independent of initialisation order between source files.
std::shared_ptr<SLMaterialManager>& SLMaterialManager::Instance() {
    static std::shared_ptr<SLMaterialManager> instance = std::make_shared<SLMaterialManager>();
    return instance;
}

void SLMaterialManager::Unload() {
    // Replacing the instance may free this manager: nothing of it is touched afterwards.
    Instance() = std::make_shared<SLMaterialManager>();
}

// Copies the terrain's tables, resets the state of the slices and starts the material load. The
// manager must already be owned by a shared_ptr, since the load callback reaches it through
// weak_from_this.
void VariableSLMaterialManager::Init(const TerrainBlockData& worldInfo, const TerrainLODData& lodData) {
    rootPath = worldInfo.terrainMaterialPath;
    sceneName = worldInfo.sceneName;
    // Each level doubles the grid side: a difference of 3, if not clamped, gives 1 << 3 = 8, so 8
    // x 8 = 64 blocks.
    const std::int32_t levels = std::clamp(lodData.setting.RootLOD - lodData.setting.MinLOD, 0, kTerrainMaxDepth - 1);
    blockCount = {1 << levels, 1 << levels};
    std::string error;
    if (!DecodeCodedIDs(lodData.codedIDs, std::int64_t{blockCount[0]} * blockCount[1], SL_MAX_TEXTURE_ARRAY_LENGTH,
                        blockTextureID, error)) {
        Platform::Log::Error(error);
        // What could not be decoded uses no texture.
        blockTextureID.resize(static_cast<std::size_t>(blockCount[0]) * static_cast<std::size_t>(blockCount[1]));
    }
    textureNames = lodData.textureNames;
    textureTillings = lodData.tiles;
    tillings.fill({});
    mapIDToSlice.fill(0);
    textureRefs.clear();
    normalRefs.clear();
    mixIDRefs.clear();
    mixWeightRefs.clear();
    textureInArray.clear();
    textureArrayID = Id("_TexArray");
    normalArrayID = Id("_NormalArray");
    idMapID = Id("_IDMap");
    weightMapID = Id("_WeightMap");
    tillingID = Id(BigWorldConst::SLTERRAIN_SHADER_TILLING_PROPERTY);
    idToSliceID = Id(BigWorldConst::SLTERRAIN_SHADER_ID_TO_SLICE_PROPERTY);
    uvOffsetID = Id(BigWorldConst::SLTERRAIN_SHADER_MODEL_UV_OFFSET);

    // Only the material is awaited here, so the count is 1 in place of the member's default of 2.
    // It is set before the load starts, so that an arrival finds the right count to decrement.
    defaulAssetsNum = 1;
    std::weak_ptr<SLMaterialManager> self = weak_from_this();
    defaultProxies.push_back(
        AssetProxy::AssetLoadAsync(MaterialPath(), "Material",
                                   [self](std::shared_ptr<ElvoraEngine::IAssetRef> asset, std::any) {
                                       // The weak pointer lets the manager be freed while the load
                                       // runs; a late arrival then finds nothing and does nothing.
                                       // The static cast holds because the pointer was taken from
                                       // this very class.
                                       if (auto me = std::static_pointer_cast<VariableSLMaterialManager>(self.lock()))
                                           me->OnMaterialArrived(asset ? asset->AssetObject() : nullptr);
                                   },
                                   {}));
}

// Wraps the material's four textures in blocks that later cells are written to, then opens the
// manager for requests. An asset that is not a material is logged, yet initDone is still set:
// requests go on to complete, with nothing placed and ReqMaterial returning null.
void VariableSLMaterialManager::OnMaterialArrived(const std::shared_ptr<Platform::Object>& asset) {
    mat = std::dynamic_pointer_cast<Platform::Material>(asset);
    if (!mat)
        Platform::Log::Error(kNotAMaterial + MaterialPath());
    if (mat) {
        const auto array = [&](const char* name) -> std::unique_ptr<Texture2DArrayBlock> {
            auto texture = std::dynamic_pointer_cast<Platform::Texture2DArray>(mat->GetTexture(name));
            return texture ? std::make_unique<Texture2DArrayBlock>(std::move(texture)) : nullptr;
        };
        const auto atlas = [&](const char* name) -> std::unique_ptr<Texture2DBlock> {
            auto texture = std::dynamic_pointer_cast<Platform::Texture2D>(mat->GetTexture(name));
            return texture ? std::make_unique<Texture2DBlock>(std::move(texture)) : nullptr;
        };
        textureBlock = array("_TexArray");
        normalBlock = array("_NormalArray");
        mixIDBlock = atlas("_IDMap");
        mixWeightBlock = atlas("_WeightMap");
    }
    if (--defaulAssetsNum > 0)
        return;
    initDone = true;
    // The waiting request is taken out of incompleteReq first, so UpdateMatREQ treats it as a new
    // one and not as one already tracked.
    if (auto waiting = std::exchange(incompleteReq, nullptr))
        UpdateMatREQ(waiting);
    // The replayed request is not tracked as in flight any more (its loads still complete it).
    incompleteReq = nullptr;
}

std::string VariableSLMaterialManager::MaterialPath() const {
    return rootPath + "/" + sceneName + "_" + SLMATERIAL + ".mat";
}

// For block 19 in a grid 8 wide, x = 19 % 8 = 3 and y = 19 / 8 = 2, so the ID map path ends in
// "IDMaps/MixID_3_2".
std::string VariableSLMaterialManager::MapPath(const char* directory, const char* name, std::int32_t x,
                                               std::int32_t y) const {
    return rootPath + "/" + directory + "/" + name + "_" + std::to_string(x) + "_" + std::to_string(y);
}

// Indexes the name table without a check; the ids that UpdateMatREQ passes here and to NormalPath
// were range-checked by UnionID.
std::string VariableSLMaterialManager::AlbedoPath(std::int32_t id) const {
    return rootPath + "/" + TEXTURE_DIRECTORY + "/" + textureNames[static_cast<std::size_t>(id)];
}

std::string VariableSLMaterialManager::NormalPath(std::int32_t id) const {
    return rootPath + "/" + NORMAL_DIRECTORY + "/" + textureNames[static_cast<std::size_t>(id)] + NORMAL_SUFFIX;
}

// Collects the ids in a set, which removes duplicates and sorts them. The output is assigned only
// on success, so after a refusal the caller's list is unchanged.
bool VariableSLMaterialManager::UnionID(const std::vector<std::int32_t>& indexList,
                                        std::vector<std::int32_t>& ids) const {
    std::set<std::int32_t> distinct;
    for (const std::int32_t block : indexList) {
        if (block < 0 || static_cast<std::size_t>(block) >= blockTextureID.size()) {
            Platform::Log::Error(kBadBlock + std::to_string(block));
            return false;
        }
        for (const std::int32_t id : blockTextureID[static_cast<std::size_t>(block)]) {
            // Every id indexes the slice table, the names and the tilings.
            if (id < 0 || id >= SL_MAX_TEXTURE_ARRAY_LENGTH || static_cast<std::size_t>(id) >= textureNames.size() ||
                static_cast<std::size_t>(id) >= textureTillings.size()) {
                Platform::Log::Error(kBadTextureId + std::to_string(id));
                return false;
            }
            distinct.insert(id);
        }
    }
    // The limit applies to distinct ids over all listed blocks: four blocks that share the same 10
    // textures count as 10, not 40.
    if (distinct.size() > static_cast<std::size_t>(SL_TEXTURE_ARRAY_LENGTH)) {
        Platform::Log::Error(kTooManyTextures);
        return false;
    }
    ids.assign(distinct.begin(), distinct.end());
    return true;
}

bool VariableSLMaterialManager::UnionID(const std::vector<std::int32_t>& indexListA,
                                        const std::vector<std::int32_t>& indexListB,
                                        std::vector<std::int32_t>& ids) const {
    std::vector<std::int32_t> both = indexListA;
    both.insert(both.end(), indexListB.begin(), indexListB.end());
    return UnionID(both, ids);
}

// Order is ignored, so {3, 5} equals {5, 3}: the same blocks listed in another order do not cause
// a reload.
bool VariableSLMaterialManager::CompareListsEqual(const std::vector<std::int32_t>& a,
                                                  const std::vector<std::int32_t>& b) {
    if (a.size() != b.size())
        return false;
    return std::all_of(a.begin(), a.end(), [&](std::int32_t v) { return std::find(b.begin(), b.end(), v) != b.end(); });
}

// Tests the list of the last completed request, not the one being loaded, so blocks already shown
// keep their material until the switch and new ones get null until then.
std::shared_ptr<Platform::Material> VariableSLMaterialManager::ReqMaterial(std::int32_t index) {
    return std::find(blocks.begin(), blocks.end(), index) != blocks.end() ? mat : nullptr;
}

void VariableSLMaterialManager::UpdateMatREQ(const std::shared_ptr<MatRequest>& req) {
    if (!req)
        return;
    // Without the material there is nothing to fill, so the request is parked. A later one
    // overwrites it, and the overwritten request gets no callback.
    if (!initDone) {
        incompleteReq = req;
        return;
    }
    // The material already holds these blocks, so a different request still loading is cancelled
    // and the callback runs at once.
    if (CompareListsEqual(req->blockIDs, blocks)) {
        CancelIncompleteReq();
        if (req->callback)
            req->callback(req->blocks);
        return;
    }
    // Checked before anything changes, so a refused request leaves the material and the request in flight alone.
    std::vector<std::int32_t> ids;
    if (!UnionID(req->blockIDs, ids))
        return;
    if (!incompleteReq) {
        // With no request tracked, the maps may still hold proxies from earlier loads; they are
        // released so the new request starts from empty maps.
        CancelIncompleteReq();
    } else if (incompleteReq->ongoing && CompareListsEqual(incompleteReq->blockIDs, req->blockIDs)) {
        // The same blocks are already loading: only the callback is replaced, and it will receive
        // the block list of the request in flight.
        incompleteReq->callback = req->callback;
        return;
    }
    incompleteReq = req;
    req->ongoing = true;
    newBlocks = req->blockIDs;
    // Textures that already have a slice are not loaded again: with 3 and 7 in the array, a
    // request for 3, 7 and 9 loads only 9. The maps, in contrast, are loaded for every requested
    // block, because their atlas cells shift with the request.
    newIDs.clear();
    for (const std::int32_t id : ids)
        if (!textureInArray.contains(id))
            newIDs.push_back(id);
    for (const std::int32_t k : newBlocks) {
        const std::int32_t x = k % blockCount[0], y = k / blockCount[0];
        LoadResourceSync(mixIDRefs, k, MapPath(MIXID_DIRECTORY, MIXID_NAME, x, y), "Texture2D", req);
        LoadResourceSync(mixWeightRefs, k, MapPath(MIXWEIGHT_DIERCTORY, MIXWEIGHT_NAME, x, y), "Texture2D", req);
    }
    for (const std::int32_t t : newIDs) {
        LoadResourceSync(textureRefs, t, AlbedoPath(t), "Texture2DArray", req);
        LoadResourceSync(normalRefs, t, NormalPath(t), "Texture2DArray", req);
    }
    // An empty request starts no load, so no arrival could complete it; it is finished here
    // instead, and the block list keeps its previous content.
    if (newIDs.empty() && newBlocks.empty()) {
        if (req->callback)
            req->callback(req->blocks);
        CancelIncompleteReq();
    }
}

// Starts a load and returns without waiting for it; completion is reported through
// OnSourceArrived. A key already in the map is not loaded a second time.
void VariableSLMaterialManager::LoadResourceSync(std::map<std::int32_t, std::shared_ptr<AssetProxy>>& refs,
                                                 std::int32_t key, const std::string& path, const char* type,
                                                 const std::shared_ptr<MatRequest>& req) {
    if (refs.contains(key))
        return;
    std::weak_ptr<SLMaterialManager> self = weak_from_this();
    // The load holds its request: a replayed request is tracked by nothing else.
    refs[key] =
        AssetProxy::AssetLoadAsync(path, type,
                                   [self, req](std::shared_ptr<ElvoraEngine::IAssetRef>, std::any) {
                                       if (auto me = std::static_pointer_cast<VariableSLMaterialManager>(self.lock()))
                                           me->OnSourceArrived(req);
                                   },
                                   {});
}

// Checks both maps of each new block and both textures of each new id, since an arrival says
// nothing about the others.
bool VariableSLMaterialManager::AllLoaded() const {
    for (const std::int32_t k : newBlocks)
        if (!Loaded(mixIDRefs, k) || !Loaded(mixWeightRefs, k))
            return false;
    for (const std::int32_t t : newIDs)
        if (!Loaded(textureRefs, t) || !Loaded(normalRefs, t))
            return false;
    return true;
}

// Runs once per finished load, so all but the last normally find the set incomplete. A cancelled
// request is ignored here, even though its callbacks still hold it.
void VariableSLMaterialManager::OnSourceArrived(const std::shared_ptr<MatRequest>& req) {
    if (req->valid && AllLoaded())
        UpdateMaterial(req);
}

// The order matters: both update steps read newBlocks, newIDs and the proxies, which
// CancelIncompleteReq clears at the end. The block list is set before the callback, so ReqMaterial
// already hands out the material inside it.
void VariableSLMaterialManager::UpdateMaterial(const std::shared_ptr<MatRequest>& req) {
    UpdateMixMap();
    UpdateTextures();
    blocks = newBlocks;
    if (req->callback)
        req->callback(req->blocks);
    CancelIncompleteReq();
}

// Packs the requested blocks into the atlases relative to their lowest column and row. In a grid 8
// wide, blocks 18, 19, 26 and 27 have their minimum at column 2, row 2, so block 27 goes to row 1,
// column 1.
void VariableSLMaterialManager::UpdateMixMap() {
    std::int32_t mx = blockCount[0] - 1, my = blockCount[1] - 1;
    for (const std::int32_t k : newBlocks) {
        mx = std::min(mx, k % blockCount[0]);
        my = std::min(my, k / blockCount[0]);
    }
    for (const std::int32_t k : newBlocks) {
        const int row = k / blockCount[0] - my, col = k % blockCount[0] - mx;
        Place(mixIDBlock.get(), TextureOf(mixIDRefs, k), row, col);
        Place(mixWeightBlock.get(), TextureOf(mixWeightRefs, k), row, col);
    }
    if (!mat || !mixIDBlock)
        return;
    const auto cols = static_cast<float>(mixIDBlock->Col()), rows = static_cast<float>(mixIDBlock->Row());
    // Scale in the first two values, offset in the last two, turning terrain coordinates into
    // atlas ones. With 8 blocks, 4 atlas columns and mx = 2 they are 2 and -0.5: the left edge of
    // column 2, at 0.25, maps to 0.25 * 2 - 0.5 = 0.
    mat->SetVector(uvOffsetID, {static_cast<float>(blockCount[0]) / cols, static_cast<float>(blockCount[1]) / rows,
                                -static_cast<float>(mx) / cols, -static_cast<float>(my) / rows});
}

void VariableSLMaterialManager::UpdateTextures() {
    std::vector<std::int32_t> ids;
    if (!UnionID(newBlocks, ids))
        return;
    // Each slot holds a texture id, or -1 when free. Ids still needed are entered first, so the
    // new ones cannot take their slices; slices of textures no longer needed count as free.
    std::array<std::int32_t, SL_TEXTURE_ARRAY_LENGTH> slots;
    slots.fill(-1);
    for (const std::int32_t id : ids)
        if (const auto it = textureInArray.find(id); it != textureInArray.end())
            slots[static_cast<std::size_t>(it->second)] = id;
    std::size_t slot = 0;
    for (const std::int32_t id : newIDs) {
        while (slot < slots.size() && slots[slot] != -1)
            ++slot;
        if (slot == slots.size())
            break; // cannot happen: UnionID allows at most as many ids as slots
        slots[slot] = id;
        // Slices are addressed as a grid of 4 columns: slot 6 becomes row 1, column 2.
        const int row = static_cast<int>(slot) / 4, col = static_cast<int>(slot) % 4;
        Place(textureBlock.get(), TextureOf(textureRefs, id), row, col);
        Place(normalBlock.get(), TextureOf(normalRefs, id), row, col);
        mapIDToSlice[static_cast<std::size_t>(id)] = static_cast<float>(slot);
    }
    // Tilings are stored per slice, not per id, so they are looked up through the slot table for
    // kept and new textures alike.
    for (std::size_t j = 0; j < slots.size(); ++j)
        if (slots[j] >= 0)
            tillings[j] = textureTillings[static_cast<std::size_t>(slots[j])];
    if (mat) {
        mat->SetFloatArray(idToSliceID, {mapIDToSlice.begin(), mapIDToSlice.end()});
        mat->SetVectorArray(tillingID, {tillings.begin(), tillings.end()});
    }
    // Rebuilt from the slots, so ids that lost their slice disappear and will be loaded again when
    // next needed.
    textureInArray.clear();
    for (std::size_t j = 0; j < slots.size(); ++j)
        if (slots[j] >= 0)
            textureInArray[slots[j]] = static_cast<std::int32_t>(j);
}

// Serves both to abandon a request and to clean up after a completed one. Clearing valid stops
// callbacks still under way from updating the material; the contents of the material and the block
// list are left alone.
void VariableSLMaterialManager::CancelIncompleteReq() {
    if (incompleteReq) {
        incompleteReq->valid = false;
        incompleteReq = nullptr;
    }
    ReleaseAll(mixIDRefs);
    ReleaseAll(mixWeightRefs);
    ReleaseAll(textureRefs);
    ReleaseAll(normalRefs);
    newBlocks.clear();
    newIDs.clear();
}

// The base call must stay last: it replaces the current instance, which may destroy this manager.
// Load callbacks that arrive after that fail to lock their weak pointer.
void VariableSLMaterialManager::Unload() {
    CancelIncompleteReq();
    blocks.clear();
    for (const auto& proxy : defaultProxies)
        if (proxy)
            proxy->Release();
    defaultProxies.clear();
    initDone = false;
    SLMaterialManager::Unload();
}

// The published array has 16 entries whatever the terrain supplies: with 10 tiles the last 6 keep
// their default value, and tiles past the 16th are dropped.
void UnvariableSLMaterialManager::Init(const TerrainBlockData& worldInfo, const TerrainLODData& lodData) {
    rootPath = worldInfo.terrainMaterialPath;
    textureTillings.assign(VariableSLMaterialManager::SL_TEXTURE_ARRAY_LENGTH, {});
    for (std::size_t i = 0; i < textureTillings.size() && i < lodData.tiles.size(); ++i)
        textureTillings[i] = lodData.tiles[i];
    tillingID = Id(BigWorldConst::SLTERRAIN_SHADER_TILLING_PROPERTY);
    Platform::ShaderGlobals::SetVectorArray(tillingID, textureTillings);
}

void UnvariableSLMaterialManager::Unload() {
    if (matProxy)
        matProxy->Release();
    matProxy = nullptr;
    mat = nullptr;
    textureTillings.clear();
    // Last for the same reason as in the variable manager: this object may be gone once the call
    // returns.
    SLMaterialManager::Unload();
}

} // namespace Elvora

namespace com::vexa::bigWorld {

void SLTerrainPreview::OnEnable() {
    // An empty list publishes nothing, leaving the global array as it was.
    if (tillings.empty())
        return;
    std::vector<Platform::Vector4> values(Elvora::VariableSLMaterialManager::SL_TEXTURE_ARRAY_LENGTH);
    // Besides the tiling, each entry carries the column and row of its cell in a grid 4 wide:
    // index 6 gives 6 & 3 = 2 and floor(1.5) = 1. Entries past the end of the list keep their
    // default value.
    for (std::size_t i = 0; i < values.size() && i < tillings.size(); ++i)
        values[i] = {tillings[i], 0, static_cast<float>(i & 3), std::floor(static_cast<float>(i) * 0.25f)};
    Platform::ShaderGlobals::SetVectorArray(
        Platform::Shader::PropertyToID(Elvora::BigWorldConst::SLTERRAIN_SHADER_TILLING_PROPERTY), values);
}

} // namespace com::vexa::bigWorld
