/*
 * Drops the held references on destruction and, on a remap, replaces each one in place with what
 * the remap returns, keeping the order and length of the lists.
 */
#include "client/ui/panels/ReferenceContainer.h"

namespace Vorex::Client::UI {

void ReferenceContainer::OnDestroy() {
    animations.clear();
    animators.clear();
    uips.clear();
    particleSystems.clear();
    graphicRaycasters.clear();
}

void ReferenceContainer::RemapReferences(const Platform::ObjectRemap& remap) {
    for (auto& a : animations)
        a = remap.Map(a);
    for (auto& a : animators)
        a.animator = remap.Map(a.animator);
    for (auto& u : uips)
        u = remap.Map(u);
    for (auto& p : particleSystems)
        p = remap.Map(p);
    for (auto& g : graphicRaycasters)
        g = remap.Map(g);
}

void CustomReferenceContainer::RemapReferences(const Platform::ObjectRemap& remap) {
    // originColor is kept, as only the graphic is replaced.
    for (auto& g : graphicElements)
        g.graphic = remap.Map(g.graphic);
}

} // namespace Vorex::Client::UI
