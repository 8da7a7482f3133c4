// platform/bundles/RenderComponents.h
//
// RenderComponents — the render components of template and scene records, registered with TemplateComponents under
// their type names. Fields (all optional; numbers as text, lists comma-separated):
//   "MeshFilter"    mesh: a mesh asset of the bundle
//   "MeshRenderer"  materials: material assets of the bundle, slot 0 first; ownMaterials: "true" gives the
//                   renderer its own instance of each (Renderer::GetMaterials); shadowCastingMode (0-3),
//                   receiveShadows, forceRenderingOff ("true"/"false"), lightmapIndex (-1: none),
//                   lightmapScaleOffset ("x,y,z,w"), renderingLayerMask, lightProbeUsage (0, 1, 2 or 4),
//                   bounds ("cx,cy,cz,ex,ey,ez")
//   "LODGroup"      size, localReferencePoint ("x,y,z"), lods: the levels in order, separated by ';', each
//                   "height" or "height:path,path" naming the renderers it shows by their objects' paths below
//                   the group's object ("" for the object itself)
//   "Light"         type (0 spot, 1 directional, 2 point), intensity, shadows (0-2), shadowStrength, cullingMask
//   "LightProbeGroup" probePositions: "x,y,z;x,y,z;..."
// A bad value is logged (TemplateComponents::kBadField) and skipped; a named asset the bundle lacks is logged by the
// bundle and left empty; a level path with no renderer is logged (kNoRenderer) and left out.
// Threads: main thread only.
#pragma once

namespace Platform {

class RenderComponents {
public:
    static constexpr const char* kMeshFilter = "MeshFilter";
    static constexpr const char* kMeshRenderer = "MeshRenderer";
    static constexpr const char* kLODGroup = "LODGroup";
    static constexpr const char* kLight = "Light";
    static constexpr const char* kLightProbeGroup = "LightProbeGroup";
    // "{0}" the level path, "{1}" the group's object.
    static constexpr const char* kNoRenderer = "LODGroup of '{1}': no renderer at '{0}'";

    // Registers the factories unless they are registered (TemplateComponents::Build calls it first).
    static void EnsureRegistered();
};

} // namespace Platform
