// world/terrain/SLMaterialManager.h
//
// The splat-layer ("SL") terrain material of a scene and its managers. MatRequest — one request that the shared
// material hold the ID and weight maps of some leaf blocks and their textures, with the callback run when it
// does. SLMaterialManager — the do-nothing manager and the process's current one (Instance), which the terrain
// quadtree replaces when a terrain runtime asset arrives. VariableSLMaterialManager — streams the maps into the
// 4 x 4 ID and weight atlases and the textures into the 16-slice albedo and normal arrays of the one SL material:
// textures still needed keep their slices, new ones take the lowest free slices; the newest request made before
// the material arrived is replayed when it does. A request that needs more than 16 textures, an id the terrain
// has no table entry for, or a block outside the terrain is logged and refused: the material stays as it was
// and the request never completes. UnvariableSLMaterialManager — publishes the first 16 tilings as a global
// array and never hands out a material. SLTerrainPreview (com::vexa::bigWorld) — publishes editor tilings.
// Threads: main thread only; asset arrivals come on the main thread.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/render/Material.h"
#include "world/config/TerrainBlockData.h"
#include "world/terrain/TerrainLODData.h"
#include "world/terrain/TextureBlock.h"

namespace ElvoraEngine {
class AssetProxy;
}

namespace Elvora {

class TerrainQuadBlock;

struct MatRequest {
    using Callback = std::function<void(const std::vector<std::shared_ptr<TerrainQuadBlock>>& blocks)>;

    MatRequest(std::vector<std::int32_t> ids, std::vector<std::shared_ptr<TerrainQuadBlock>> quadBlocks, Callback cb)
        : blockIDs(std::move(ids)), blocks(std::move(quadBlocks)), callback(std::move(cb)) {}
    void Cancel() { valid = false; }

    std::vector<std::int32_t> blockIDs;
    std::vector<std::shared_ptr<TerrainQuadBlock>> blocks;
    Callback callback;
    bool valid = true;
    bool ongoing = false;
};

class SLMaterialManagerBase {
public:
    virtual ~SLMaterialManagerBase() = default;
    virtual void Init(const TerrainBlockData& worldInfo, const TerrainLODData& lodData) = 0;
    virtual void Update(const std::vector<std::int32_t>& newBlocks, const std::function<void()>& callback) = 0;
    virtual void Unload() = 0;
    virtual std::shared_ptr<Platform::Material> ReqMaterial(std::int32_t index) = 0;
    virtual void UpdateMatREQ(const std::shared_ptr<MatRequest>& req) = 0;
};

class SLMaterialManager : public SLMaterialManagerBase, public std::enable_shared_from_this<SLMaterialManager> {
public:
    static constexpr const char* SLMATERIAL = "SLTerrainMat";

    void Init(const TerrainBlockData&, const TerrainLODData&) override {}
    void Update(const std::vector<std::int32_t>&, const std::function<void()>&) override {}
    void Unload() override;
    std::shared_ptr<Platform::Material> ReqMaterial(std::int32_t) override { return nullptr; }
    void UpdateMatREQ(const std::shared_ptr<MatRequest>&) override {}
    virtual std::shared_ptr<Platform::Material> Material() const { return mat; }

    // The current manager; a plain one from the start of the process (and after the process reset).
    static std::shared_ptr<SLMaterialManager>& Instance();

    std::shared_ptr<Platform::Material> mat;
};

class VariableSLMaterialManager : public SLMaterialManager {
public:
    static constexpr std::int32_t SL_TEXTURE_ARRAY_LENGTH = 16;
    static constexpr std::int32_t SL_MAX_TEXTURE_ARRAY_LENGTH = 128;
    static constexpr const char* NORMAL_SUFFIX = "_normal";
    static constexpr const char* TEXTURE_DIRECTORY = "Texture";
    static constexpr const char* NORMAL_DIRECTORY = "Normal";
    static constexpr const char* MIXID_DIRECTORY = "IDMaps";
    static constexpr const char* MIXWEIGHT_DIERCTORY = "WeightMaps";
    static constexpr const char* MIXID_NAME = "MixID";
    static constexpr const char* MIXWEIGHT_NAME = "MixWeight";
    static constexpr const char* kTooManyTextures = "More than 16 textures used in the same time";
    static constexpr const char* kBadTextureId = "VariableSLMaterialManager: texture id outside the terrain's tables: ";
    static constexpr const char* kBadBlock = "VariableSLMaterialManager: block outside the terrain: ";
    static constexpr const char* kNotAMaterial = "VariableSLMaterialManager: the SL material is not a material: ";

    void Init(const TerrainBlockData& worldInfo, const TerrainLODData& lodData) override;
    void Unload() override;
    std::shared_ptr<Platform::Material> ReqMaterial(std::int32_t index) override;
    void UpdateMatREQ(const std::shared_ptr<MatRequest>& req) override;

    // The distinct texture ids of the listed blocks, ascending; false (logged) when more than 16 or a block or id
    // has no entry in the terrain's tables.
    bool UnionID(const std::vector<std::int32_t>& indexList, std::vector<std::int32_t>& ids) const;
    bool UnionID(const std::vector<std::int32_t>& indexListA, const std::vector<std::int32_t>& indexListB,
                 std::vector<std::int32_t>& ids) const;
    static bool CompareListsEqual(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b);

    // Paths of the source assets.
    std::string MaterialPath() const;
    std::string MapPath(const char* directory, const char* name, std::int32_t x, std::int32_t y) const;
    std::string AlbedoPath(std::int32_t id) const;
    std::string NormalPath(std::int32_t id) const;

    std::array<std::int32_t, 2> blockCount{1, 1};
    std::string rootPath;
    std::string sceneName;
    std::vector<std::vector<std::int32_t>> blockTextureID;
    std::vector<std::string> textureNames;
    std::vector<Platform::Vector4> textureTillings;
    std::vector<std::int32_t> blocks;
    int textureArrayID = 0, normalArrayID = 0, idMapID = 0, weightMapID = 0, tillingID = 0, idToSliceID = 0,
        uvOffsetID = 0;
    std::unique_ptr<Texture2DArrayBlock> textureBlock, normalBlock;
    std::unique_ptr<Texture2DBlock> mixIDBlock, mixWeightBlock;
    std::array<Platform::Vector4, SL_TEXTURE_ARRAY_LENGTH> tillings{};
    std::array<float, SL_MAX_TEXTURE_ARRAY_LENGTH> mapIDToSlice{};
    std::map<std::int32_t, std::shared_ptr<ElvoraEngine::AssetProxy>> textureRefs, normalRefs, mixIDRefs, mixWeightRefs;
    std::map<std::int32_t, std::int32_t> textureInArray;
    std::vector<std::int32_t> newBlocks, newIDs;
    std::vector<std::shared_ptr<ElvoraEngine::AssetProxy>> defaultProxies;
    bool initDone = false;
    std::shared_ptr<MatRequest> incompleteReq;
    std::int32_t defaulAssetsNum = 2;

private:
    void OnMaterialArrived(const std::shared_ptr<Platform::Object>& asset);
    void LoadResourceSync(std::map<std::int32_t, std::shared_ptr<ElvoraEngine::AssetProxy>>& refs, std::int32_t key,
                          const std::string& path, const char* type, const std::shared_ptr<MatRequest>& req);
    void OnSourceArrived(const std::shared_ptr<MatRequest>& req);
    bool AllLoaded() const;
    void UpdateMaterial(const std::shared_ptr<MatRequest>& req);
    void UpdateMixMap();
    void UpdateTextures();
    void CancelIncompleteReq();
};

class UnvariableSLMaterialManager : public SLMaterialManager {
public:
    void Init(const TerrainBlockData& worldInfo, const TerrainLODData& lodData) override;
    void Unload() override;

    std::string rootPath;
    std::vector<Platform::Vector4> textureTillings;
    int tillingID = 0, idToSliceID = 0, uvOffsetID = 0;
    std::vector<float> mapIDToSlice;
    std::shared_ptr<ElvoraEngine::AssetProxy> matProxy;
};

} // namespace Elvora

namespace com::vexa::bigWorld {

class SLTerrainPreview : public Platform::Behaviour {
public:
    void OnEnable() override;
    std::vector<float> tillings;
};

} // namespace com::vexa::bigWorld
