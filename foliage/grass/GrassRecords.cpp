#include "foliage/grass/GrassRecords.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "foliage/grass/FoliageLayer.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/FoliagePrototype.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/DataAsset.h"
#include "platform/bundles/TemplateComponents.h"
#include "platform/engine/SceneObject.h"
#include "platform/json/JsonException.h"

namespace Foliage {

namespace {

using TC = Platform::TemplateComponents;
using LayerAsset = Platform::RecordAsset<FoliageLayer>;

std::shared_ptr<Platform::Object> MakeLayer(const std::string& name, std::string_view json,
                                            const TC::AssetResolver& resolver) {
    FoliageLayer layer;
    try {
        layer = LoadFoliageLayer(json, name);
    } catch (const FoliageRecordError& e) {
        throw Platform::JsonException(e.what()); // the bundle names the asset; the text names the field
    }
    if (!layer.m_AssetPath.empty() && resolver)
        layer.m_Asset = std::dynamic_pointer_cast<Platform::SceneObject>(
            resolver(layer.m_AssetPath, typeid(Platform::SceneObject)));
    return std::make_shared<LayerAsset>(name, GrassRecords::kFoliageLayer, std::move(layer));
}

template <typename T> auto Whole(T low, T high) {
    return [low, high](std::string_view text) -> std::optional<T> {
        const auto v = TC::ParseNumber<std::int64_t>(text);
        if (!v || *v < low || *v > high)
            return std::nullopt;
        return static_cast<T>(*v);
    };
}

std::optional<Platform::Vector3> Vector3(std::string_view text) {
    const auto v = TC::ParseFloats(text, 3);
    return v ? std::optional<Platform::Vector3>({(*v)[0], (*v)[1], (*v)[2]}) : std::nullopt;
}

std::optional<Platform::Vector2> Vector2(std::string_view text) {
    const auto v = TC::ParseFloats(text, 2);
    return v ? std::optional<Platform::Vector2>({(*v)[0], (*v)[1]}) : std::nullopt;
}

std::optional<std::string> Text(std::string_view text) {
    return std::string(text);
}

void AddFoliageMagic(Platform::SceneObject& object, const TC::Fields& fields, Platform::SceneObject&) {
    auto grass = object.AddComponent<FoliageMagic>();
    const std::string& owner = object.GetName();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int16_t kShortMin = std::numeric_limits<std::int16_t>::min();
    constexpr std::int16_t kShortMax = std::numeric_limits<std::int16_t>::max();
    FoliageMagic& g = *grass;
    TC::Apply(fields, "m_FoliageSize", owner, Vector3, [&](auto v) { g.m_FoliageSize = v; });
    TC::Apply(fields, "m_LODDistance", owner, Vector3, [&](auto v) { g.m_LODDistance = v; });
    TC::Apply(fields, "m_LODPercentage", owner, Vector3, [&](auto v) { g.m_LODPercentage = v; });
    TC::Apply(fields, "m_LODBlend", owner, Vector3, [&](auto v) { g.m_LODBlend = v; });
    TC::Apply(fields, "m_FoliageOffset", owner, Vector2, [&](auto v) { g.m_FoliageOffset = v; });
    TC::Apply(fields, "m_WorldOffset", owner, Vector2, [&](auto v) { g.m_WorldOffset = v; });
    TC::Apply(fields, "m_PatchSamples", owner, Whole<std::int32_t>(1, kMax), [&](auto v) { g.m_PatchSamples = v; });
    // The patch store splits the area into whole patches: a resolution that is not a multiple is refused.
    TC::Apply(fields, "m_Resolution", owner, Whole<std::int32_t>(1, kMax), [&](auto v) {
        if (v % g.m_PatchSamples != 0)
            TC::LogBadField("m_Resolution", std::to_string(v), owner);
        else
            g.m_Resolution = v;
    });
    g.m_PatchCount = g.m_Resolution / g.m_PatchSamples;
    TC::Apply(fields, "m_HeightmapResolution", owner, Whole<std::int32_t>(1, kMax),
              [&](auto v) { g.m_HeightmapResolution = v; });
    TC::Apply(fields, "m_TierNum", owner, Whole<std::int32_t>(1, 6), [&](auto v) { g.m_TierNum = v; });
    TC::Apply(fields, "m_RenderMode", owner, Whole<std::int32_t>(0, 1),
              [&](auto v) { g.m_RenderMode = static_cast<RenderMode>(v); });
    TC::Apply(fields, "m_InstancedLayer", owner, Whole<std::int32_t>(0, 31), [&](auto v) { g.m_InstancedLayer = v; });
    TC::Apply(fields, "m_World_X", owner, Whole<std::int16_t>(kShortMin, kShortMax), [&](auto v) { g.m_World_X = v; });
    TC::Apply(fields, "m_World_Z", owner, Whole<std::int16_t>(kShortMin, kShortMax), [&](auto v) { g.m_World_Z = v; });
    TC::Apply(fields, "m_IsPrefab", owner, TC::ParseFlag, [&](bool v) { g.m_IsPrefab = v; });
    TC::Apply(fields, "m_BigWorld", owner, TC::ParseFlag, [&](bool v) { g.m_BigWorld = v; });
    TC::Apply(fields, "m_UseLightmap", owner, TC::ParseFlag, [&](bool v) { g.m_UseLightmap = v; });
    TC::Apply(fields, "m_GuidName", owner, Text, [&](std::string v) { g.m_GuidName = std::move(v); });
    // The data file travels inside the bundle, never as a path: the component reads the bytes it is given.
    if (const std::string* file = TC::Find(fields, "m_FileBytes"))
        if (auto text = TC::ResolveAsset<Platform::TextAsset>(*file)) {
            g.m_FileMode = false;
            g.m_FileBytes = text->bytes();
            g.m_LoadPath = *file;
        }
    if (const std::string* list = TC::Find(fields, "m_DetailPrototypes")) {
        std::vector<std::shared_ptr<FoliagePrototype>> prototypes;
        for (const std::string& name : TC::ParseList(*list))
            if (auto asset = TC::ResolveAsset<LayerAsset>(name))
                prototypes.push_back(
                    std::make_shared<FoliagePrototype>(std::shared_ptr<FoliageLayer>(asset, &asset->record)));
        g.SetPrototypes(std::move(prototypes));
    }
}

} // namespace

void GrassRecords::Register() {
    Platform::DataAssetTypes::Register(kFoliageLayer, MakeLayer);
    TC::Register(kFoliageMagic, AddFoliageMagic);
}

} // namespace Foliage
