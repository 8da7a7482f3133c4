// foliage/grass/GrassRecords.h
//
// GrassRecords — the grass records and the grass component in bundles, so a world block's template carries its
// grass. Register() (registers or replaces; the host calls it with the world's records, tests in their set-up)
// adds:
//  - the typed data asset "FoliageLayer" (platform/bundles/DataAsset.h): a layer record with its stored field
//    names, checked as LoadFoliageLayer checks it (a refused record names the asset and the field and is never
//    made). Its "m_Asset" names the grass model, a template of the same bundle; a model the bundle lacks leaves
//    the layer without one (its prototype is then invalid and makes no grass). Made as a RecordAsset<FoliageLayer>.
//  - the template component "FoliageMagic", its fields by the component's stored names: the vectors
//    m_FoliageSize, m_LODDistance, m_LODPercentage, m_LODBlend ("x,y,z") and m_FoliageOffset, m_WorldOffset
//    ("x,y"); the whole numbers m_Resolution, m_PatchSamples, m_HeightmapResolution (each 1 or more, and the
//    resolution a multiple of the patch samples), m_TierNum (1-6), m_RenderMode (0 or 1), m_InstancedLayer,
//    m_World_X, m_World_Z; the flags m_IsPrefab, m_BigWorld, m_UseLightmap; m_GuidName; m_FileBytes, the name of
//    a text asset of the bundle holding the data file (its bytes become the component's, its name the file's name
//    in errors); m_DetailPrototypes, a list of "FoliageLayer" assets of the bundle in layer order. A field that
//    does not read is logged and skipped (TemplateComponents::kBadField); a missing data asset or layer is logged
//    by the bundle and left out. The component is copied by Instantiate with these settings and fresh prototypes
//    over the same layers.
// Threads: main thread only.
#pragma once

namespace Foliage {

class GrassRecords {
public:
    static constexpr const char* kFoliageLayer = "FoliageLayer";
    static constexpr const char* kFoliageMagic = "FoliageMagic";

    static void Register();
};

} // namespace Foliage
