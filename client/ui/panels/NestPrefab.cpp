/*
 * Creates the nested copy in Awake, attaching it to its parent before zeroing the position, so
 * that the zero is relative to that parent.
 */
#include "client/ui/panels/NestPrefab.h"

#include "platform/engine/Object.h"

namespace Vorex::Client::UI {

void NestPrefab::Awake() {
    // With no living template or with InstantiatePrefab off, instantiateGameObject stays as it
    // was.
    if (!Platform::IsAlive(nestPrefab) || !InstantiatePrefab)
        return;
    instantiateGameObject = Platform::Object::Instantiate(nestPrefab);
    instantiateGameObject->GetTransform()->SetParent(GetTransform(), false);
    instantiateGameObject->GetTransform()->SetLocalPosition(Platform::Vector3::Zero());
}

void NestPrefab::RemapReferences(const Platform::ObjectRemap& remap) {
    nestPrefab = remap.Map(nestPrefab);
    instantiateGameObject = remap.Map(instantiateGameObject);
}

} // namespace Vorex::Client::UI
