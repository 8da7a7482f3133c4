/*
 * Turns stored JSON records and template component fields into the world's runtime assets and
 * components. For a data asset, a Stored struct lists its JSON fields, a Make function parses it,
 * checks counts and references, and copies the values into the runtime type. A bad value throws a
 * JsonException that names the field, so no partly filled asset is returned. Template components
 * instead get their values field by field through TC::Apply. WorldRecords::Register connects these
 * makers to the type names they are looked up by.
 */
#include "world/streaming/WorldRecords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/actors/VisibilityItem.h"
#include "platform/bundles/DataAsset.h"
#include "platform/bundles/TemplateComponents.h"
#include "platform/engine/SceneObject.h"
#include "platform/json/JsonRecord.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"
#include "world/config/TerrainBlockData.h"
#include "world/lightmap/EnvironmentBakeInfo.h"
#include "world/lightmap/LightBakeInfo.h"
#include "world/lightmap/LightmapManager.h"
#include "world/lightmap/LightmapResolutionFlag.h"
#include "world/pvs/VisibilityItemComponent.h"
#include "world/streaming/BigWorldManifest.h"
#include "world/streaming/HLODClusterProxy.h"
#include "world/streaming/ObjectsBlock.h"
#include "world/streaming/UseRenderSystemTag.h"
#include "world/terrain/TerrainLODData.h"
#include "world/visibility/PVSTest.h"

namespace Elvora {
namespace {

using Platform::JsonException;
using TC = Platform::TemplateComponents;
using F3 = std::array<float, 3>;
using F2 = std::array<float, 2>;
using I2 = std::array<std::int32_t, 2>;

// Shortens the field lists of the Stored structs, and is undefined again after the last of them.
#define FIELD(Type, member) PLATFORM_JSON_FIELD(Type, member)

// Records hold vectors as plain number arrays in x, y, z order; these helpers convert them to
// engine types.
Platform::Vector3 V3(const F3& v) {
    return {v[0], v[1], v[2]};
}
Platform::Vector2 V2(const F2& v) {
    return {v[0], v[1]};
}
// The second number is the z of the grid, not a y: [4, 7] becomes x = 4, z = 7.
Int2 Grid(const I2& v) {
    return {v[0], v[1]};
}

// Being noreturn, it lets a caller use it as the last word on a bad value without a return after
// it.
[[noreturn]] void Refuse(const std::string& field, const std::string& what) {
    throw JsonException(field + ": " + what);
}

// Both ends are allowed. Value and bound are 64 bits wide, so 32-bit fields and list sizes
// converted to 64 bits compare without wrapping. A value of 6 with a bound of 5 reports "must be 0
// to 5, is 6".
void NotNegative(std::int64_t value, const std::string& field, std::int64_t bound) {
    if (value < 0 || value > bound)
        Refuse(field, "must be 0 to " + std::to_string(bound) + ", is " + std::to_string(value));
}

// ---- the world configuration

struct StoredTerrainBlockData {
    // The initialisers in the Stored structs are the values used for fields a record leaves out,
    // so changing one changes how existing records without that field are read.
    std::string sceneName;
    std::int32_t blockCountX = 0, blockCountZ = 0;
    F3 worldSize{0, 0, 0};
    I2 blockSize{0, 0};
    F3 offset{0, 0, 0};
    // A record without lightmap counts describes a single tile, 1 x 1.
    std::int32_t lightmapCountX = 1, lightmapCountZ = 1;
    std::string assetsPathRoot, terrainMaterialPath;
    bool enableFoliage = false;
    std::int32_t foliageViewDistance = 80;
    bool enablePVS = false;
    static constexpr auto Fields() {
        using S = StoredTerrainBlockData;
        // A member missing from this list isn't read from the JSON and keeps its initialiser, so a
        // new member has to be added here and in the copy of the Make function.
        return std::make_tuple(FIELD(S, sceneName), FIELD(S, blockCountX), FIELD(S, blockCountZ), FIELD(S, worldSize),
                               FIELD(S, blockSize), FIELD(S, offset), FIELD(S, lightmapCountX),
                               FIELD(S, lightmapCountZ), FIELD(S, assetsPathRoot), FIELD(S, terrainMaterialPath),
                               FIELD(S, enableFoliage), FIELD(S, foliageViewDistance), FIELD(S, enablePVS));
    }
};

// Shared by the world configuration and the lightmap table, so both accept the same grids. A zero
// count passes.
void CheckLightmapGrid(std::int32_t x, std::int32_t z) {
    NotNegative(x, "lightmapCountX", LightmapManager::kMaxTiles);
    NotNegative(z, "lightmapCountZ", LightmapManager::kMaxTiles);
    // Each axis can be within the limit while the grid is not: with a limit of 100, 20 x 10 passes
    // both axis checks and is refused here at 200 tiles. The cast makes the product 64 bits wide,
    // so it can't overflow.
    if (static_cast<std::int64_t>(x) * z > LightmapManager::kMaxTiles)
        Refuse("lightmapCountX", "the lightmap grid is past " + std::to_string(LightmapManager::kMaxTiles) + " tiles");
}

// The resolver is unnamed because this record refers to other assets by path strings and resolves
// none of them here.
std::shared_ptr<Platform::Object> MakeTerrainBlockData(const std::string& name, std::string_view json,
                                                       const TC::AssetResolver&) {
    const auto s = Platform::JsonRecord::FromJson<StoredTerrainBlockData>(json);
    // Limits each axis separately. Whether the whole grid can have block roots is decided later,
    // by GridFits in ObjectsBlockManager::OnLoadScene.
    NotNegative(s.blockCountX, "blockCountX", WorldRecords::kMaxBlocksPerAxis);
    NotNegative(s.blockCountZ, "blockCountZ", WorldRecords::kMaxBlocksPerAxis);
    CheckLightmapGrid(s.lightmapCountX, s.lightmapCountZ);
    TerrainBlockData d;
    d.sceneName = s.sceneName;
    d.blockCountX = s.blockCountX;
    d.blockCountZ = s.blockCountZ;
    d.worldSize = V3(s.worldSize);
    d.blockSize = Grid(s.blockSize);
    d.offset = V3(s.offset);
    d.lightmapCountX = s.lightmapCountX;
    d.lightmapCountZ = s.lightmapCountZ;
    d.assetsPathRoot = s.assetsPathRoot;
    d.terrainMaterialPath = s.terrainMaterialPath;
    d.enableFoliage = s.enableFoliage;
    d.foliageViewDistance = s.foliageViewDistance;
    d.enablePVS = s.enablePVS;
    // TerrainBlockData is wrapped in a RecordAsset to be handed out as a Platform::Object, unlike
    // the block and cluster types, which are created as objects directly.
    return std::make_shared<Platform::RecordAsset<TerrainBlockData>>(name, WorldRecords::kTerrainBlockData,
                                                                     std::move(d));
}

// ---- object blocks and HLOD trees

struct StoredObject {
    // Used for the objects of a block, the objects of a cluster and a cluster's proxy mesh, so a
    // field added here applies to all three.
    std::string assetPath;
    std::vector<std::string> assetPaths;
    F3 position{0, 0, 0};
    // Without a stored rotation or scale the object gets the identity quaternion (0, 0, 0, 1) and
    // unit scale.
    std::array<float, 4> rotation{0, 0, 0, 1};
    F3 scale{1, 1, 1};
    F3 boundsCenterPos{0, 0, 0};
    float cullDistance = 0;
    std::int32_t lightmapUnitIndex = -1;
    std::vector<std::int16_t> lightmapIndex;
    std::vector<std::array<float, 4>> lightmapScaleOffset;
    std::uint32_t manifestId = 0;
    std::int32_t visibilityID = 0;
    static constexpr auto Fields() {
        using S = StoredObject;
        return std::make_tuple(FIELD(S, assetPath), FIELD(S, assetPaths), FIELD(S, position), FIELD(S, rotation),
                               FIELD(S, scale), FIELD(S, boundsCenterPos), FIELD(S, cullDistance),
                               FIELD(S, lightmapUnitIndex), FIELD(S, lightmapIndex), FIELD(S, lightmapScaleOffset),
                               FIELD(S, manifestId), FIELD(S, visibilityID));
    }
};

// The field argument is the path of this object inside the record, ending in a dot, so an error
// reads like "objects[3].assetPaths: ...".
BlockObjectData Object(const StoredObject& s, const std::string& field) {
    BlockObjectData o;
    o.assetPath = s.assetPath;
    // The target has a fixed number of entries, so the size has to be checked before the copy,
    // which would otherwise write past its end. A shorter list leaves the remaining entries at
    // their defaults.
    if (s.assetPaths.size() > o.assetPaths.size())
        Refuse(field + "assetPaths", "more than " + std::to_string(o.assetPaths.size()) + " per-quality paths");
    std::copy(s.assetPaths.begin(), s.assetPaths.end(), o.assetPaths.begin());
    o.position = V3(s.position);
    o.rotation = {s.rotation[0], s.rotation[1], s.rotation[2], s.rotation[3]};
    o.scale = V3(s.scale);
    o.boundsCenterPos = V3(s.boundsCenterPos);
    o.cullDistance = s.cullDistance;
    o.lightmapUnitIndex = s.lightmapUnitIndex;
    o.lightmapIndex = s.lightmapIndex;
    for (const auto& v : s.lightmapScaleOffset)
        o.lightmapScaleOffset.push_back({v[0], v[1], v[2], v[3]});
    o.manifestId = s.manifestId;
    o.visibilityID = s.visibilityID;
    // A record written without the per-level names gets them from its asset path, as the build converts it.
    if (s.assetPaths.empty())
        o.UpdateOptimizePath();
    return o;
}

// Keeps the stored order and skips nothing, so an object's position in the record is also its
// index at run time. ObjectsBlock relies on such indices to find an object from its slot.
std::vector<BlockObjectData> Objects(const std::vector<StoredObject>& stored, const std::string& at) {
    std::vector<BlockObjectData> objects;
    objects.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        objects.push_back(Object(stored[i], at + "[" + std::to_string(i) + "]."));
    return objects;
}

struct StoredSubBlock {
    std::int32_t blockId = 0;
    F2 centerPos{0, 0};
    I2 coord{0, 0};
    // An absent distance means 0 here, which ObjectsBlock::Make treats as an active record, while
    // the -1 of StoredClusterRef makes an inactive one.
    float cullDistance = 0;
    std::string assetPath;
    static constexpr auto Fields() {
        using S = StoredSubBlock;
        return std::make_tuple(FIELD(S, blockId), FIELD(S, centerPos), FIELD(S, coord), FIELD(S, cullDistance),
                               FIELD(S, assetPath));
    }
};

// Only a reference: the path of the cluster tree plus what is needed to stream it by distance. The
// tree itself is a separate record, read by MakeClusters.
struct StoredClusterRef {
    std::string clusterPath;
    F3 boundsCenterPos{0, 0, 0};
    float cullDistance = -1;
    static constexpr auto Fields() {
        using S = StoredClusterRef;
        return std::make_tuple(FIELD(S, clusterPath), FIELD(S, boundsCenterPos), FIELD(S, cullDistance));
    }
};

struct StoredObjectsBlock {
    std::int32_t level = 0, blockId = 0;
    F2 centerPos{0, 0};
    I2 coord{0, 0};
    // Without a stored distance the block record is inactive in ObjectsBlock, so the block isn't
    // dropped for being too far away.
    float cullDistance = -1;
    std::vector<StoredSubBlock> subBlockInfos;
    std::vector<StoredObject> objects;
    std::vector<StoredClusterRef> clusterDatas;
    F3 worldOffset{0, 0, 0};
    std::string assetPath;
    std::int32_t objectCount = -1; // absent: the objects listed
    static constexpr auto Fields() {
        using S = StoredObjectsBlock;
        return std::make_tuple(FIELD(S, level), FIELD(S, blockId), FIELD(S, centerPos), FIELD(S, coord),
                               FIELD(S, cullDistance), FIELD(S, subBlockInfos), FIELD(S, objects),
                               FIELD(S, clusterDatas), FIELD(S, worldOffset), FIELD(S, assetPath),
                               FIELD(S, objectCount));
    }
};

// Builds the asset that ObjectsBlock::OnDataArrived casts to. Centres are copied as stored; the
// world offset is added there, not here.
std::shared_ptr<Platform::Object> MakeObjectsBlock(const std::string& name, std::string_view json,
                                                   const TC::AssetResolver&) {
    const auto s = Platform::JsonRecord::FromJson<StoredObjectsBlock>(json);
    auto d = std::make_shared<BigWorldObjectsBlockData>(name);
    d->level = s.level;
    d->blockId = s.blockId;
    d->centerPos = V2(s.centerPos);
    d->coord = Grid(s.coord);
    d->cullDistance = s.cullDistance;
    // Positional initialisation: the order has to match the members of
    // BigWorldObjectsSubBlockInfo, so reordering that struct would mix up values here.
    for (const auto& b : s.subBlockInfos)
        d->subBlockInfos.push_back({b.blockId, V2(b.centerPos), Grid(b.coord), b.cullDistance, b.assetPath});
    d->objects = Objects(s.objects, "objects");
    for (const auto& c : s.clusterDatas)
        d->clusterDatas.push_back({c.clusterPath, V3(c.boundsCenterPos), c.cullDistance});
    d->worldOffset = V3(s.worldOffset);
    d->assetPath = s.assetPath;
    const auto listed = static_cast<std::int64_t>(s.objects.size());
    // -1 stands for an absent count and skips the check. With 5 objects listed, an absent count
    // becomes 5, a stored 3 stays 3, and 6 or -2 is refused.
    if (s.objectCount != -1)
        NotNegative(s.objectCount, "objectCount", listed);
    d->objectCount = s.objectCount == -1 ? static_cast<std::int32_t>(listed) : s.objectCount;
    return d;
}

struct StoredBounds {
    F3 center{0, 0, 0};
    F3 extents{0, 0, 0};
    static constexpr auto Fields() {
        return std::make_tuple(FIELD(StoredBounds, center), FIELD(StoredBounds, extents));
    }
};

// The children are positions in the clusters list of the record, not values of the index member,
// which is copied without being compared to anything.
struct StoredCluster {
    std::int32_t index = 0;
    std::vector<std::int32_t> children;
    StoredObject proxyMesh;
    std::vector<StoredObject> objects;
    StoredBounds bounds;
    float sqrProxyDistance = 0;
    static constexpr auto Fields() {
        using S = StoredCluster;
        return std::make_tuple(FIELD(S, index), FIELD(S, children), FIELD(S, proxyMesh), FIELD(S, objects),
                               FIELD(S, bounds), FIELD(S, sqrProxyDistance));
    }
};

// The order of clusters carries meaning: the last one is the root, and child numbers refer to
// places in this list.
struct StoredClusters {
    std::vector<StoredCluster> clusters;
    StoredBounds bounds;
    float cullDistance = 0, sqrVisibleDistance = 0;
    std::string clusterName, savePath;
    I2 coord{0, 0};
    static constexpr auto Fields() {
        using S = StoredClusters;
        return std::make_tuple(FIELD(S, clusters), FIELD(S, bounds), FIELD(S, cullDistance),
                               FIELD(S, sqrVisibleDistance), FIELD(S, clusterName), FIELD(S, savePath),
                               FIELD(S, coord));
    }
};

// Centre and extents are passed on unchanged, with no conversion between half and full size.
HLODBounds Bounds(const StoredBounds& b) {
    return {V3(b.center), V3(b.extents)};
}

std::shared_ptr<Platform::Object> MakeClusters(const std::string& name, std::string_view json,
                                               const TC::AssetResolver&) {
    const auto s = Platform::JsonRecord::FromJson<StoredClusters>(json);
    auto d = std::make_shared<HLODClustersData>(name);
    // A tree below the root (the last cluster): every child index inside the list and never the root, each cluster
    // the child of one parent at most (a cluster named twice would be made twice, and a ring would never end).
    std::vector<bool> named(s.clusters.size(), false);
    // With 4 clusters the root is 3 and valid children are 0 to 2. Signed 64-bit arithmetic gives
    // -1 for an empty list instead of a huge unsigned number, and the loop below then has nothing
    // to check.
    const auto root = static_cast<std::int64_t>(s.clusters.size()) - 1;
    for (std::size_t i = 0; i < s.clusters.size(); ++i) {
        const std::string at = "clusters[" + std::to_string(i) + "].";
        const auto& c = s.clusters[i];
        for (std::size_t k = 0; k < c.children.size(); ++k) {
            // The field name is built per child, so the error points at the exact entry, such as
            // "clusters[3].children[1]".
            const std::int32_t child = c.children[k];
            const std::string field = at + "children[" + std::to_string(k) + "]";
            // Must come before named is indexed, since child is used as a subscript right after.
            // Refusing the root as a child also keeps the root without a parent.
            if (child < 0 || child >= root)
                Refuse(field, "no cluster " + std::to_string(child) + " below the root");
            if (named[static_cast<std::size_t>(child)])
                Refuse(field, "cluster " + std::to_string(child) + " has two parents");
            // The marks are kept across all clusters, so a second parent is found wherever it
            // appears. Clusters 0 and 1 naming each other pass, but each has then used up its one
            // parent, so a walk down from the root can't enter that ring.
            named[static_cast<std::size_t>(child)] = true;
        }
        // Clusters are appended in stored order, which keeps the child positions checked above
        // valid in the runtime list.
        d->clusters.push_back({c.index, c.children, Object(c.proxyMesh, at + "proxyMesh."),
                               Objects(c.objects, at + "objects"), Bounds(c.bounds), c.sqrProxyDistance});
    }
    d->bounds = Bounds(s.bounds);
    d->cullDistance = s.cullDistance;
    d->sqrVisibleDistance = s.sqrVisibleDistance;
    d->clusterName = s.clusterName;
    d->savePath = s.savePath;
    d->coord = Grid(s.coord);
    return d;
}

// ---- lightmaps

struct StoredLightmapTable {
    // Describes the lightmap grid of a whole scene; the textures of a tile are in a separate
    // record, StoredLightmapTile.
    std::string sceneName;
    std::vector<std::int32_t> lightmapInfo;
    std::int32_t lightmapCountX = 1, lightmapCountZ = 1;
    std::vector<std::string> lightProbeScenePaths;
    static constexpr auto Fields() {
        using S = StoredLightmapTable;
        return std::make_tuple(FIELD(S, sceneName), FIELD(S, lightmapInfo), FIELD(S, lightmapCountX),
                               FIELD(S, lightmapCountZ), FIELD(S, lightProbeScenePaths));
    }
};

std::shared_ptr<Platform::Object> MakeLightmapTable(const std::string& name, std::string_view json,
                                                    const TC::AssetResolver&) {
    const auto s = Platform::JsonRecord::FromJson<StoredLightmapTable>(json);
    // Checked before the asset is created, so a grid that is too large leaves nothing behind.
    CheckLightmapGrid(s.lightmapCountX, s.lightmapCountZ);
    auto d = std::make_shared<LightmapBlockData>(name);
    d->sceneName = s.sceneName;
    d->lightmapInfo = s.lightmapInfo;
    d->lightmapCountX = s.lightmapCountX;
    d->lightmapCountZ = s.lightmapCountZ;
    d->lightProbeScenePaths = s.lightProbeScenePaths;
    return d;
}

// The three members are texture names, turned into objects by MakeLightmapTile.
struct StoredLightmap {
    std::string lightmapColor, lightmapDir, shadowMask;
    static constexpr auto Fields() {
        using S = StoredLightmap;
        return std::make_tuple(FIELD(S, lightmapColor), FIELD(S, lightmapDir), FIELD(S, shadowMask));
    }
};

struct StoredLightmapTile {
    std::vector<StoredLightmap> lightmapList;
    static constexpr auto Fields() { return std::make_tuple(FIELD(StoredLightmapTile, lightmapList)); }
};

// The one JSON maker in these records that uses the resolver: its textures have to be found in the
// bundle while the record is being read.
std::shared_ptr<Platform::Object> MakeLightmapTile(const std::string& name, std::string_view json,
                                                   const TC::AssetResolver& resolver) {
    const auto s = Platform::JsonRecord::FromJson<StoredLightmapTile>(json);
    auto d = std::make_shared<BlockLightmapData>(name);
    // An empty name is a missing map (the manager logs it and still adds the entry); a name the bundle lacks is
    // a damaged tile.
    const auto texture = [&](const std::string& textureName,
                             const std::string& field) -> std::shared_ptr<Platform::Object> {
        // Returned before the resolver is asked, so an empty name gives a null texture and no
        // error.
        if (textureName.empty())
            return nullptr;
        // Without a resolver the object stays null, so a non-empty name is refused just like one
        // the bundle doesn't hold.
        auto object = resolver ? resolver(textureName, typeid(Platform::Texture2D)) : nullptr;
        if (!object)
            Refuse(field, "texture '" + textureName + "' not in the bundle");
        return object;
    };
    for (std::size_t i = 0; i < s.lightmapList.size(); ++i) {
        const std::string at = "lightmapList[" + std::to_string(i) + "].";
        const auto& l = s.lightmapList[i];
        // One entry is added per stored item even when its textures are null, so later entries
        // keep their positions. Braced initialisers are evaluated left to right, so with several
        // bad names the colour map is the one reported.
        d->lightmapList.push_back({texture(l.lightmapColor, at + "lightmapColor"),
                                   texture(l.lightmapDir, at + "lightmapDir"),
                                   texture(l.shadowMask, at + "shadowMask")});
    }
    return d;
}

#undef FIELD

// ---- template components

std::optional<Platform::Color> ColorOf(std::string_view text) {
    // Needs four numbers, in the order of the Color members; text that can't be read that way
    // gives no value instead of a partly filled colour.
    const auto v = TC::ParseFloats(text, 4);
    if (!v)
        return std::nullopt;
    return Platform::Color{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
}

// An enumeration stored as its number, one of `allowed`.
template <class E, std::size_t N> auto EnumOf(const std::array<int, N>& allowed) {
    // The lambda holds its own copy of the allowed numbers, because it is used after EnumOf has
    // returned and the caller's temporary array may be gone.
    return [allowed](std::string_view text) -> std::optional<E> {
        const auto value = TC::ParseNumber<int>(text);
        // The number is checked before the cast, since static_cast would accept numbers that
        // aren't in the list. With 0, 1, 3 and 4 allowed, "2" gives no value, and neither does
        // text that isn't a number.
        if (!value || std::find(allowed.begin(), allowed.end(), *value) == allowed.end())
            return std::nullopt;
        return static_cast<E>(*value);
    };
}

// Adds the component first and then fills it in place. References to assets are resolved here, the
// light reference is deferred, and the plain values go through the small helpers below.
void MakeEnvironmentBakeInfo(Platform::SceneObject& object, const TC::Fields& fields, Platform::SceneObject& root) {
    auto info = object.AddComponent<EnvironmentBakeInfo>();
    const std::string& owner = object.GetName();
    // Find returns null when the field is absent, and the member then keeps what the component was
    // constructed with.
    if (const std::string* skybox = TC::Find(fields, "skybox"))
        info->skybox = TC::ResolveAsset<Platform::Material>(*skybox);
    if (const std::string* reflection = TC::Find(fields, "customReflection"))
        info->customReflection = TC::ResolveAsset(*reflection, typeid(Platform::Object));
    // Handed to TC::Defer so that the lookup doesn't depend on the light's object existing
    // already. The lambda copies the path and holds the root by shared_ptr, so both are still
    // valid when it runs.
    if (const std::string* sun = TC::Find(fields, "sun")) // a light of the record, by path from its root
        TC::Defer([info, path = *sun, self = std::static_pointer_cast<Platform::SceneObject>(root.shared_from_this())] {
            // An empty path means the root itself, and is handled apart from the search among its
            // children.
            auto at = path.empty() ? self->GetTransform() : self->GetTransform()->Find(path);
            // An object that isn't found and one without a light both end as a null sun, which is
            // logged below and doesn't throw.
            info->sun = at ? at->GetSceneObject()->GetComponent<Platform::Light>() : nullptr;
            if (!info->sun)
                TC::LogBadField("sun", path, self->GetName());
        });
    // These helpers tie a key to a member: the parser given to TC::Apply decides what text is
    // valid, and the setter stores the parsed value. They capture by reference and are used only
    // within this function.
    const auto color = [&](const char* key, Platform::Color& member) {
        TC::Apply(fields, key, owner, ColorOf, [&](Platform::Color c) { member = c; });
    };
    const auto number = [&](const char* key, float& member) {
        TC::Apply(fields, key, owner, TC::ParseNumber<float>, [&](float v) { member = v; });
    };
    const auto integer = [&](const char* key, std::int32_t& member) {
        TC::Apply(fields, key, owner, TC::ParseNumber<std::int32_t>, [&](std::int32_t v) { member = v; });
    };
    color("realtimeShadowColor", info->realtimeShadowColor);
    // The accepted numbers have a gap: 2 is rejected, so this can't be replaced by a simple range
    // check.
    TC::Apply(fields, "ambientMode", owner, EnumOf<Platform::AmbientMode>(std::array{0, 1, 3, 4}),
              [&](Platform::AmbientMode m) { info->ambientMode = m; });
    number("ambientIntensity", info->ambientIntensity);
    color("ambientSkyColor", info->ambientSkyColor);
    color("ambientEquatorColor", info->ambientEquatorColor);
    color("ambientGroundColor", info->ambientGroundColor);
    TC::Apply(fields, "reflectionMode", owner, EnumOf<Platform::DefaultReflectionMode>(std::array{0, 1}),
              [&](Platform::DefaultReflectionMode m) { info->reflectionMode = m; });
    integer("defaultReflectionResolution", info->defaultReflectionResolution);
    number("reflectionIntensity", info->reflectionIntensity);
    integer("reflectionBounces", info->reflectionBounces);
    TC::Apply(fields, "fog", owner, TC::ParseFlag, [&](bool on) { info->fog = on; });
    color("fogColor", info->fogColor);
    // Starts at 1, so a stored 0 is rejected here, unlike in the two mode fields above.
    TC::Apply(fields, "fogMode", owner, EnumOf<Platform::FogMode>(std::array{1, 2, 3}),
              [&](Platform::FogMode m) { info->fogMode = m; });
    number("fogDensity", info->fogDensity);
    number("fogLinearStart", info->fogLinearStart);
    number("fogLinearEnd", info->fogLinearEnd);
    number("haloStrength", info->haloStrength);
    number("flareFadeSpeed", info->flareFadeSpeed);
    number("flareStrength", info->flareStrength);
}

// Works like the environment maker but needs neither assets nor the root, since its fields are
// numbers, flags and enumerations.
void MakeLightBakeInfo(Platform::SceneObject& object, const TC::Fields& fields, Platform::SceneObject&) {
    auto info = object.AddComponent<LightBakeInfo>();
    const std::string& owner = object.GetName();
    TC::Apply(fields, "probeOcclusionLightIndex", owner, TC::ParseNumber<std::int32_t>,
              [&](std::int32_t v) { info->probeOcclusionLightIndex = v; });
    TC::Apply(fields, "occlusionMaskChannel", owner, TC::ParseNumber<std::int32_t>,
              [&](std::int32_t v) { info->occlusionMaskChannel = v; });
    TC::Apply(fields, "isBaked", owner, TC::ParseFlag, [&](bool on) { info->isBaked = on; });
    // Accepts 1, 2 and 4 but not 3, so a number between two valid ones is still rejected.
    TC::Apply(fields, "lightmapBakeType", owner, EnumOf<Platform::LightmapBakeType>(std::array{1, 2, 4}),
              [&](Platform::LightmapBakeType t) { info->lightmapBakeType = t; });
    TC::Apply(fields, "mixedLightingMode", owner, EnumOf<Platform::MixedLightingMode>(std::array{0, 1, 2}),
              [&](Platform::MixedLightingMode m) { info->mixedLightingMode = m; });
    TC::Apply(fields, "lightmapsMode", owner, EnumOf<Platform::LightmapsMode>(std::array{0, 1}),
              [&](Platform::LightmapsMode m) { info->lightmapsMode = m; });
}

// For components whose presence is the whole information: the maker adds T and ignores the fields.
// The type string is what templates are matched by, so it must stay equal to the stored name even
// if the class is renamed.
template <class T> void Marker(const char* type) {
    TC::Register(type, [](Platform::SceneObject& object, const TC::Fields&, Platform::SceneObject&) {
        object.AddComponent<T>();
    });
}

} // namespace

// Fills two registries: DataAssetTypes for assets read from JSON, and TemplateComponents for
// components built from text fields. It has to run before assets or templates of these types are
// loaded, as their makers are looked up by these names.
void WorldRecords::Register() {
    Platform::DataAssetTypes::Register(kTerrainBlockData, MakeTerrainBlockData);
    Platform::DataAssetTypes::Register(kObjectsBlockData, MakeObjectsBlock);
    Platform::DataAssetTypes::Register(kHLODClustersData, MakeClusters);
    // The next two names are easily swapped: LightmapBlockData is the table of the scene,
    // BlockLightmapData the textures of one tile.
    Platform::DataAssetTypes::Register(kLightmapBlockData, MakeLightmapTable);
    Platform::DataAssetTypes::Register(kBlockLightmapData, MakeLightmapTile);
    // Registered as a plain record, with no maker of its own in these functions, so none of the
    // checks above apply to it.
    Platform::DataAssetTypes::RegisterRecord<LightProbeSceneData>(kLightProbeSceneData);
    // The terrain's runtime asset keeps its one reader, which checks the shape and names the field.
    Platform::DataAssetTypes::Register(
        kTerrainLODData, [](const std::string& assetName, std::string_view json, const TC::AssetResolver&) {
            // The reader reports failure through its result and not by throwing, so the error text
            // is rethrown as a JsonException, the form in which the other makers here fail.
            TerrainLODDataRead read = TerrainLODDataFromJson(json, assetName);
            if (!read.data)
                throw JsonException(read.error);
            return std::shared_ptr<Platform::Object>(std::move(read.data));
        });

    // These names select the maker for a component stored in a template; the lambdas further down
    // follow the same pattern for components with one or two fields.
    TC::Register("EnvironmentBakeInfo", MakeEnvironmentBakeInfo);
    TC::Register("LightBakeInfo", MakeLightBakeInfo);
    Marker<BigWorldManifest>("BigWorldManifest");
    Marker<UseRenderSystemTag>("UseRenderSystemTag");
    TC::Register("PVSTest", [](Platform::SceneObject& object, const TC::Fields& fields, Platform::SceneObject&) {
        auto test = object.AddComponent<PVSTest>();
        TC::Apply(fields, "ShowCell", object.GetName(), TC::ParseFlag, [&](bool on) { test->ShowCell = on; });
        TC::Apply(fields, "ShowCulledList", object.GetName(), TC::ParseFlag,
                  [&](bool on) { test->ShowCulledList = on; });
    });
    TC::Register("LightmapResolutionFlag",
                 [](Platform::SceneObject& object, const TC::Fields& fields, Platform::SceneObject&) {
                     auto flag = object.AddComponent<LightmapResolutionFlag>();
                     TC::Apply(fields, "Resolution", object.GetName(), TC::ParseNumber<float>,
                               [&](float r) { flag->Resolution = r; });
                 });
    TC::Register("VisibilityItemComponent",
                 [](Platform::SceneObject& object, const TC::Fields& fields, Platform::SceneObject&) {
                     // Two classes share this name in different namespaces, and the object gets
                     // both. The manifest id below is set on the PVS one, not on the engine's.
                     auto item = object.AddComponent<PVS::VisibilityItemComponent>();
                     // The engine's item is what the actor generator numbers and hands to the PVS registry.
                     object.AddComponent<ElvoraEngine::VisibilityItemComponent>();
                     // Parsed as a 64-bit number, so ids beyond the 32-bit range are read without
                     // loss.
                     TC::Apply(fields, "m_ManifestId", object.GetName(), TC::ParseNumber<std::int64_t>,
                               [&](std::int64_t id) { item->m_ManifestId = id; });
                 });
}

} // namespace Elvora
