/*
 * Builds render components from the text fields of template and scene records. EnsureRegistered
 * gives TemplateComponents one factory per component type; a factory adds its component first and
 * then applies the fields that are present, so a bad value costs that setting and not the
 * component. Small parsers returning nullopt decide which texts count as bad. The levels of a
 * LODGroup are the one part put off through Defer, because they refer to other objects of the
 * record.
 */
#include "platform/bundles/RenderComponents.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundles/TemplateComponents.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Light.h"
#include "platform/render/LightProbes.h"
#include "platform/render/Renderer.h"
#include "platform/text/FormatText.h"

namespace Platform {
namespace {

using Fields = TemplateComponents::Fields;
using TC = TemplateComponents;

// The range is checked before the cast, since a cast alone would let any int through as a mode:
// "3" is accepted, "4" gives nullopt.
std::optional<ShadowCastingMode> ShadowMode(std::string_view text) {
    const auto value = TC::ParseNumber<int>(text);
    if (!value || *value < 0 || *value > 3)
        return std::nullopt;
    return static_cast<ShadowCastingMode>(*value);
}

// The accepted values have a gap: 3 is refused although 2 and 4 are valid, so a plain range check
// would not do.
std::optional<LightProbeUsage> ProbeUsage(std::string_view text) {
    const auto value = TC::ParseNumber<int>(text);
    if (!value || (*value != 0 && *value != 1 && *value != 2 && *value != 4))
        return std::nullopt;
    return static_cast<LightProbeUsage>(*value);
}

// The count given here is what allows the lightmapScaleOffset callback to index v[0] to v[3]
// without a check of its own; Six does the same for bounds.
std::optional<std::vector<float>> Four(std::string_view text) {
    return TC::ParseFloats(text, 4);
}
std::optional<std::vector<float>> Six(std::string_view text) {
    return TC::ParseFloats(text, 6);
}

void MakeMeshFilter(SceneObject& object, const Fields& fields, SceneObject&) {
    auto filter = object.AddComponent<MeshFilter>();
    if (const std::string* mesh = TC::Find(fields, "mesh"))
        filter->SetSharedMesh(TC::ResolveAsset<Mesh>(*mesh));
}

void MakeMeshRenderer(SceneObject& object, const Fields& fields, SceneObject&) {
    auto renderer = object.AddComponent<MeshRenderer>();
    const std::string& owner = object.GetName();
    if (const std::string* names = TC::Find(fields, "materials")) {
        std::vector<std::shared_ptr<Material>> materials;
        // Each listed name takes a slot, even when its asset is not found. With "a,b,c" and b
        // missing, c stays in slot 2 instead of moving up to slot 1.
        for (const auto& name : TC::ParseList(*names))
            materials.push_back(TC::ResolveAsset<Material>(name));
        renderer->SetSharedMaterials(std::move(materials));
    }
    // Has to follow the materials step: GetMaterials is called for its side effect, giving the
    // renderer its own instances of the materials it holds at that moment.
    TC::Apply(fields, "ownMaterials", owner, TC::ParseFlag, [&](bool own) {
        if (own)
            renderer->GetMaterials();
    });
    TC::Apply(fields, "shadowCastingMode", owner, ShadowMode,
              [&](ShadowCastingMode mode) { renderer->SetShadowCastingMode(mode); });
    TC::Apply(fields, "receiveShadows", owner, TC::ParseFlag, [&](bool value) { renderer->SetReceiveShadows(value); });
    TC::Apply(fields, "forceRenderingOff", owner, TC::ParseFlag,
              [&](bool value) { renderer->SetForceRenderingOff(value); });
    TC::Apply(fields, "lightmapIndex", owner, TC::ParseNumber<int>,
              [&](int value) { renderer->SetLightmapIndex(value); });
    TC::Apply(fields, "lightmapScaleOffset", owner, Four, [&](const std::vector<float>& v) {
        renderer->SetLightmapScaleOffset({v[0], v[1], v[2], v[3]});
    });
    // Read as unsigned, so a mask with the top bit set is written as a positive number, unlike the
    // signed cullingMask of a light.
    TC::Apply(fields, "renderingLayerMask", owner, TC::ParseNumber<unsigned>,
              [&](unsigned value) { renderer->SetRenderingLayerMask(value); });
    TC::Apply(fields, "lightProbeUsage", owner, ProbeUsage,
              [&](LightProbeUsage usage) { renderer->SetLightProbeUsage(usage); });
    TC::Apply(fields, "bounds", owner, Six, [&](const std::vector<float>& v) {
        renderer->SetBounds({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
    });
}

void MakeLODGroup(SceneObject& object, const Fields& fields, SceneObject&) {
    auto group = object.AddComponent<LODGroup>();
    const std::string& owner = object.GetName();
    TC::Apply(fields, "size", owner, TC::ParseNumber<float>, [&](float size) { group->SetSize(size); });
    TC::Apply(fields, "localReferencePoint", owner, TC::ParseVector3,
              [&](Vector3 point) { group->SetLocalReferencePoint(point); });
    const std::string* lods = TC::Find(fields, "lods");
    if (!lods || lods->empty())
        return;
    // The levels' renderers may sit on objects whose components come later in the record.
    TC::Defer([group, text = *lods, self = std::static_pointer_cast<SceneObject>(object.shared_from_this())] {
        // By the time this runs MakeLODGroup has returned, so the closure owns what it needs: a
        // copy of the field's text, and shared pointers that keep the group and its object alive.
        std::vector<LOD> levels;
        std::string_view rest = text;
        while (true) {
            const auto end = rest.find(';');
            // Without a further ';' end is npos and substr takes the whole remainder.
            // "0.6:body;0.1" gives a level of height 0.6 showing the renderer at "body", then one
            // of height 0.1 with no renderers.
            const std::string_view level = rest.substr(0, end);
            const auto colon = level.find(':');
            const auto height = TC::ParseNumber<float>(level.substr(0, colon));
            // One unreadable height drops the whole list: SetLODs is not reached, so levels
            // already parsed are discarded too. A trailing ';' adds an empty last level, which
            // goes through this same test.
            if (!height) {
                TC::LogBadField("lods", text, self->GetName());
                return;
            }
            LOD lod{*height, {}};
            if (colon != std::string_view::npos)
                for (const auto& path : TC::ParseList(level.substr(colon + 1))) {
                    auto transform = path.empty() ? self->GetTransform() : self->GetTransform()->Find(path);
                    auto renderer = transform ? transform->GetSceneObject()->GetComponent<Renderer>() : nullptr;
                    // A path that leads to no object or to one without a renderer costs just that
                    // entry; the level keeps its height and its other renderers, so the level
                    // indices do not shift.
                    if (renderer)
                        lod.renderers.push_back(renderer);
                    else
                        Log::Error(FormatText(RenderComponents::kNoRenderer, {path, self->GetName()}));
                }
            levels.push_back(std::move(lod));
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
        group->SetLODs(std::move(levels));
    });
}

// Shared by LightType and LightShadows, whose stored values both run from 0 to 2; "3" or "-1"
// gives nullopt.
template <class E> std::optional<E> ZeroToTwo(std::string_view text) {
    const auto value = TC::ParseNumber<int>(text);
    if (!value || *value < 0 || *value > 2)
        return std::nullopt;
    return static_cast<E>(*value);
}

void MakeLight(SceneObject& object, const Fields& fields, SceneObject&) {
    auto light = object.AddComponent<Light>();
    const std::string& owner = object.GetName();
    TC::Apply(fields, "type", owner, ZeroToTwo<LightType>, [&](LightType type) { light->SetType(type); });
    TC::Apply(fields, "intensity", owner, TC::ParseNumber<float>, [&](float v) { light->SetIntensity(v); });
    TC::Apply(fields, "shadows", owner, ZeroToTwo<LightShadows>, [&](LightShadows mode) { light->SetShadows(mode); });
    TC::Apply(fields, "shadowStrength", owner, TC::ParseNumber<float>, [&](float v) { light->SetShadowStrength(v); });
    // Read as signed, so a mask with all bits set is written "-1".
    TC::Apply(fields, "cullingMask", owner, TC::ParseNumber<int>, [&](int mask) { light->SetCullingMask(mask); });
}

void MakeLightProbeGroup(SceneObject& object, const Fields& fields, SceneObject&) {
    auto group = object.AddComponent<LightProbeGroup>();
    const std::string* text = TC::Find(fields, "probePositions");
    if (!text || text->empty())
        return;
    // Points are gathered here and handed over after the last one has parsed, so a bad point
    // leaves the group's probePositions as they were instead of half filled. "0,1,0;2,1,0" gives
    // two probes.
    std::vector<Vector3> positions;
    std::string_view rest = *text;
    while (true) {
        const auto end = rest.find(';');
        const auto point = TC::ParseVector3(rest.substr(0, end));
        if (!point) {
            TC::LogBadField("probePositions", *text, object.GetName());
            return;
        }
        positions.push_back(*point);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    group->probePositions = std::move(positions);
}

} // namespace

// Each name is tested first, so repeated calls change nothing and a factory already registered
// under one of these names is kept, not replaced.
void RenderComponents::EnsureRegistered() {
    if (!TC::IsRegistered(kMeshFilter))
        TC::Register(kMeshFilter, MakeMeshFilter);
    if (!TC::IsRegistered(kMeshRenderer))
        TC::Register(kMeshRenderer, MakeMeshRenderer);
    if (!TC::IsRegistered(kLODGroup))
        TC::Register(kLODGroup, MakeLODGroup);
    if (!TC::IsRegistered(kLight))
        TC::Register(kLight, MakeLight);
    if (!TC::IsRegistered(kLightProbeGroup))
        TC::Register(kLightProbeGroup, MakeLightProbeGroup);
}

} // namespace Platform
