/*
 * Swaps the component references held by a copied object for the copy's counterparts, slot by
 * slot, keeping list lengths and order.
 */
#include "engine/instances/Manifest.h"

namespace ElvoraEngine {

namespace {
template <class T> void MapAll(std::vector<std::shared_ptr<T>>& items, const Platform::ObjectRemap& remap) {
    for (auto& item : items)
        item = remap.Map(item);
}
} // namespace

void SceneEntityProxy::RemapReferences(const Platform::ObjectRemap& remap) {
    MapAll(renderers, remap);
    MapAll(meshRenderers, remap);
}

void SceneRenderers::RemapReferences(const Platform::ObjectRemap& remap) {
    MapAll(renderers, remap);
    MapAll(meshRenderers, remap);
}

// renderEntityAsset is left alone: it is an asset shared between copies, not part of the object.
void Manifest::RemapReferences(const Platform::ObjectRemap& remap) {
    sceneEntityProxy = remap.Map(sceneEntityProxy);
}

} // namespace ElvoraEngine
