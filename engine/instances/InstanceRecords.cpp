/*
 * Turns bundle text into engine objects. Two makers parse JSON into plain stored structs and then
 * build data assets, resolving mesh and material names as they go; two others add a component to a
 * scene object and fill it from a map of text fields. The asset makers throw on a bad name or
 * mode, so no half-built asset is returned, while the component makers log a missing object or
 * component and carry on. Links to other components or child objects are deferred, because their
 * targets may not exist yet when the maker runs.
 */
#include "engine/instances/InstanceRecords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/instances/Manifest.h"
#include "platform/bundles/DataAsset.h"
#include "platform/bundles/TemplateComponents.h"
#include "platform/engine/SceneObject.h"
#include "platform/json/JsonRecord.h"

namespace ElvoraEngine {
namespace {

using Platform::TemplateComponents;
using TC = Platform::TemplateComponents;

// The stored forms: assets by name, vectors as number arrays.
struct StoredRenderInfo {
    // An empty name means no mesh. Materials have no such exemption: each stored name must
    // resolve.
    std::string mesh;
    std::vector<std::string> materials;
    std::array<float, 3> position{0, 0, 0};
    // Stored as x, y, z, w, so this initial value is the identity rotation.
    std::array<float, 4> rotation{0, 0, 0, 1};
    std::array<float, 3> scale{1, 1, 1};
    bool isReceiveShadows = true;
    std::int32_t shadowCastingMode = 1;
    std::int32_t lightProbeUsage = 1;
    // The JSON reader learns the members from this list, so a new member needs an entry here as
    // well as its declaration.
    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(StoredRenderInfo, mesh), PLATFORM_JSON_FIELD(StoredRenderInfo, materials),
            PLATFORM_JSON_FIELD(StoredRenderInfo, position), PLATFORM_JSON_FIELD(StoredRenderInfo, rotation),
            PLATFORM_JSON_FIELD(StoredRenderInfo, scale), PLATFORM_JSON_FIELD(StoredRenderInfo, isReceiveShadows),
            PLATFORM_JSON_FIELD(StoredRenderInfo, shadowCastingMode),
            PLATFORM_JSON_FIELD(StoredRenderInfo, lightProbeUsage));
    }
};

struct StoredGroupAsset {
    std::vector<StoredRenderInfo> renderInfos;
    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(StoredGroupAsset, renderInfos)); }
};

struct StoredGroup {
    std::vector<StoredRenderInfo> renderInfos;
    std::vector<std::uint8_t> renderCounts;
    std::string assetPath;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(StoredGroup, renderInfos),
                               PLATFORM_JSON_FIELD(StoredGroup, renderCounts),
                               PLATFORM_JSON_FIELD(StoredGroup, assetPath));
    }
};

struct StoredEntityAsset {
    std::vector<StoredGroup> renderInfoGroups;
    // A pointer, so that null in the record stays distinct from a group with empty lists;
    // MakeEntityAsset then leaves the optional shadow group unset.
    std::shared_ptr<StoredGroup> shadowRenderInfo;
    std::array<float, 6> AABB{0, 0, 0, 0, 0, 0};
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(StoredEntityAsset, renderInfoGroups),
                               PLATFORM_JSON_FIELD(StoredEntityAsset, shadowRenderInfo),
                               PLATFORM_JSON_FIELD(StoredEntityAsset, AABB));
    }
};

// Looks up a name and checks its type in one step. An empty resolver, an unknown name and an asset
// of another type all end in the same exception, so the message "not in the bundle" can also mean
// that the name belongs to a different kind of asset.
template <class T>
std::shared_ptr<T> Resolve(const TC::AssetResolver& resolver, const std::string& name, const std::string& field) {
    auto object = resolver ? std::dynamic_pointer_cast<T>(resolver(name, typeid(T))) : nullptr;
    if (!object)
        throw Platform::JsonException(field + ": asset '" + name + "' not in the bundle");
    return object;
}

// Converts stored render infos in order, one result per entry. The prefix in at locates the list
// within the record: with "renderInfoGroups[1]." and i = 0, a bad mesh is reported as
// "renderInfoGroups[1].renderInfos[0].mesh". A prefix must therefore end in a dot or be empty.
std::vector<RenderInfo> Infos(const std::vector<StoredRenderInfo>& stored, const std::string& at,
                              const TC::AssetResolver& resolver) {
    std::vector<RenderInfo> infos;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto& s = stored[i];
        const std::string field = at + "renderInfos[" + std::to_string(i) + "].";
        RenderInfo info;
        if (!s.mesh.empty())
            info.mesh = Resolve<Platform::Mesh>(resolver, s.mesh, field + "mesh");
        // Order matters here: a material's index is also its sub-mesh, so entries are neither
        // skipped nor merged.
        for (std::size_t m = 0; m < s.materials.size(); ++m)
            info.materials.push_back(
                Resolve<Platform::Material>(resolver, s.materials[m], field + "materials[" + std::to_string(m) + "]"));
        info.position = {s.position[0], s.position[1], s.position[2]};
        info.rotation = {s.rotation[0], s.rotation[1], s.rotation[2], s.rotation[3]};
        info.scale = {s.scale[0], s.scale[1], s.scale[2]};
        info.isReceiveShadows = s.isReceiveShadows;
        // Checked before the cast, since casting an integer to the enum would accept an unknown
        // number without complaint.
        if (s.shadowCastingMode < 0 || s.shadowCastingMode > 3)
            throw Platform::JsonException(field + "shadowCastingMode: must be 0 to 3");
        info.shadowCastingMode = static_cast<Platform::ShadowCastingMode>(s.shadowCastingMode);
        // The accepted values have a gap at 3, so a plain range test like the one above would not
        // do.
        const int usage = s.lightProbeUsage;
        if (usage != 0 && usage != 1 && usage != 2 && usage != 4)
            throw Platform::JsonException(field + "lightProbeUsage: must be 0, 1, 2 or 4");
        info.lightProbeUsage = static_cast<Platform::LightProbeUsage>(usage);
        infos.push_back(std::move(info));
    }
    return infos;
}

// Inline parts, counts and path are copied side by side without being compared with each other.
RenderInfoGroup Group(const StoredGroup& stored, const std::string& at, const TC::AssetResolver& resolver) {
    return {Infos(stored.renderInfos, at, resolver), stored.renderCounts, stored.assetPath};
}

std::shared_ptr<Platform::Object> MakeGroupAsset(const std::string& name, std::string_view json,
                                                 const TC::AssetResolver& resolver) {
    const auto stored = Platform::JsonRecord::FromJson<StoredGroupAsset>(json);
    auto asset = std::make_shared<RenderInfoGroupAsset>(name);
    // The list sits at the top level of this record, so its field names need no prefix.
    asset->renderInfos = Infos(stored.renderInfos, "", resolver);
    return asset;
}

std::shared_ptr<Platform::Object> MakeEntityAsset(const std::string& name, std::string_view json,
                                                  const TC::AssetResolver& resolver) {
    const auto stored = Platform::JsonRecord::FromJson<StoredEntityAsset>(json);
    auto asset = std::make_shared<RenderEntityAsset>(name);
    // A group's position is its level of detail, so the stored order is kept.
    for (std::size_t g = 0; g < stored.renderInfoGroups.size(); ++g)
        asset->renderInfoGroups.push_back(
            Group(stored.renderInfoGroups[g], "renderInfoGroups[" + std::to_string(g) + "].", resolver));
    if (stored.shadowRenderInfo)
        asset->shadowRenderInfo = Group(*stored.shadowRenderInfo, "shadowRenderInfo.", resolver);
    const auto& b = stored.AABB;
    asset->AABB = {{b[0], b[1], b[2]}, {b[3], b[4], b[5]}};
    return asset;
}

// Fixes the count at six so that the function fits the one-argument parser Apply takes, and the
// setter can index b[0] to b[5].
std::optional<std::vector<float>> Six(std::string_view text) {
    return TC::ParseFloats(text, 6);
}

// Gives an owning pointer for deferred steps, which outlive the reference passed to a maker. The
// object must already be owned by a shared_ptr, otherwise shared_from_this throws.
std::shared_ptr<Platform::SceneObject> Self(Platform::SceneObject& object) {
    return std::static_pointer_cast<Platform::SceneObject>(object.shared_from_this());
}

// The components of type T on the objects at `paths` below `self` ("" for itself), one per path found.
template <class T>
std::vector<std::shared_ptr<T>> AtPaths(const std::shared_ptr<Platform::SceneObject>& self,
                                        const std::vector<std::string>& paths, const char* key) {
    std::vector<std::shared_ptr<T>> found;
    // A path without a matching component is logged and skipped, so later results move up: of
    // three paths with the second missing, the third path's component lands at index 1.
    for (const auto& path : paths) {
        auto transform = path.empty() ? self->GetTransform() : self->GetTransform()->Find(path);
        auto component = transform ? transform->GetSceneObject()->template GetComponent<T>() : nullptr;
        if (component)
            found.push_back(std::move(component));
        else
            TC::LogBadField(key, path, self->GetName());
    }
    return found;
}

// Adds the component first and then overwrites its defaults field by field.
void MakeManifest(Platform::SceneObject& object, const TC::Fields& fields, Platform::SceneObject&) {
    auto manifest = object.AddComponent<Manifest>();
    const std::string& owner = object.GetName();
    if (const std::string* name = TC::Find(fields, "renderEntityAsset"))
        manifest->renderEntityAsset =
            std::dynamic_pointer_cast<RenderEntityAsset>(TC::ResolveAsset(*name, typeid(RenderEntityAsset)));
    // This has to come before the other level fields, because it alone creates the level group.
    // "0.6,0.2" gives a group with two heights and a lodGroupCount of 2; size, fade mode and the
    // enable flag keep their defaults until set below.
    TC::Apply(
        fields, "lodHeights", owner, [](std::string_view t) { return TC::ParseFloats(t); },
        [&](const std::vector<float>& heights) {
            LODGroupValue group;
            group.screenRelativeTransitionHeights = heights;
            manifest->lodGroupValue = group;
            manifest->lodGroupCount = static_cast<std::int32_t>(heights.size());
        });
    // Without a level group there is nothing to hold these values, so lodSize and the fields after
    // it are not applied on their own.
    if (manifest->lodGroupValue) {
        // Refers into the optional itself, so the setters below change the manifest and not a
        // copy.
        auto& group = *manifest->lodGroupValue;
        TC::Apply(fields, "lodSize", owner, TC::ParseNumber<float>, [&](float size) { group.size = size; });
        TC::Apply(fields, "lodReferencePoint", owner, TC::ParseVector3,
                  [&](Platform::Vector3 p) { group.localReferencePoint = p; });
        TC::Apply(fields, "lodFadeMode", owner, TC::ParseNumber<std::int32_t>,
                  [&](std::int32_t mode) { group.fadeMode = mode; });
        TC::Apply(fields, "lodEnable", owner, TC::ParseFlag, [&](bool on) { group.enable = on; });
    }
    TC::Apply(fields, "useRenderSystem", owner, TC::ParseFlag, [&](bool on) { manifest->useRenderSystem = on; });
    TC::Apply(fields, "useStreamingLOD", owner, TC::ParseFlag, [&](bool on) { manifest->useStreamingLOD = on; });
    TC::Apply(fields, "AABB", owner, Six, [&](const std::vector<float>& b) {
        manifest->AABB = {{b[0], b[1], b[2]}, {b[3], b[4], b[5]}};
    });
    TC::Apply(fields, "sceneEntityProxy", owner, TC::ParseFlag, [&](bool on) {
        if (on) // the proxy may come later in the record
            TC::Defer([manifest, self = Self(object)] {
                manifest->sceneEntityProxy = self->GetComponent<SceneEntityProxy>();
                if (!manifest->sceneEntityProxy)
                    TC::LogBadField("sceneEntityProxy", "true", self->GetName());
            });
    });
}

void MakeSceneEntityProxy(Platform::SceneObject& object, const TC::Fields& fields, Platform::SceneObject&) {
    auto proxy = object.AddComponent<SceneEntityProxy>();
    const std::string& owner = object.GetName();
    // All or nothing: one item that does not parse rejects the whole list. Dropping just that item
    // would shift the later numbers to the wrong positions.
    const auto numbers = [](std::string_view t) -> std::optional<std::vector<std::uint32_t>> {
        std::vector<std::uint32_t> values;
        for (const auto& item : TC::ParseList(t)) {
            const auto value = TC::ParseNumber<std::uint32_t>(item);
            if (!value)
                return std::nullopt;
            values.push_back(*value);
        }
        return values;
    };
    TC::Apply(fields, "lodCount", owner, TC::ParseNumber<std::int32_t>, [&](std::int32_t n) { proxy->lodCount = n; });
    TC::Apply(fields, "rendererShowMask", owner, numbers,
              [&](const std::vector<std::uint32_t>& masks) { proxy->rendererShowMask = masks; });
    // Parsed as unsigned numbers and converted one by one, as the component stores these counts
    // signed.
    TC::Apply(fields, "lodMeshRendererCount", owner, numbers, [&](const std::vector<std::uint32_t>& counts) {
        proxy->lodMeshRendererCount.assign(counts.begin(), counts.end());
    });
    if (const std::string* paths = TC::Find(fields, "lodAssetPaths"))
        proxy->lodAssetPaths = TC::ParseList(*paths);
    TC::Apply(fields, "isLODEntity", owner, TC::ParseFlag, [&](bool on) { proxy->isLODEntity = on; });
    TC::Apply(fields, "isStreamLODEntity", owner, TC::ParseFlag, [&](bool on) { proxy->isStreamLODEntity = on; });
    // Null here means the field is absent, which differs from a field that is present but lists
    // nothing.
    const std::string* renderers = TC::Find(fields, "renderers");
    const std::string* meshRenderers = TC::Find(fields, "meshRenderers");
    // The paths are parsed now and stored in the step, since the field map need not live until it
    // runs. If just one of the two fields is given, the other list is set to empty.
    if (renderers || meshRenderers)
        TC::Defer([proxy, self = Self(object),
                   renderers = renderers ? TC::ParseList(*renderers) : std::vector<std::string>{},
                   meshRenderers = meshRenderers ? TC::ParseList(*meshRenderers) : std::vector<std::string>{}] {
            proxy->renderers = AtPaths<Platform::Renderer>(self, renderers, "renderers");
            proxy->meshRenderers = AtPaths<Platform::MeshRenderer>(self, meshRenderers, "meshRenderers");
        });
}

} // namespace

// The makers are local to this file, so a new kind of record has to be registered here. Data
// assets are made from JSON text, components from fields on an object, hence the two registries.
void InstanceRecords::Register() {
    Platform::DataAssetTypes::Register(kRenderInfoGroupAsset, MakeGroupAsset);
    Platform::DataAssetTypes::Register(kRenderEntityAsset, MakeEntityAsset);
    TC::Register(kManifest, MakeManifest);
    TC::Register(kSceneEntityProxy, MakeSceneEntityProxy);
}

} // namespace ElvoraEngine
