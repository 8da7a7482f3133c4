// world-bake/bvh/CustomAccelerationStructureAsset.cpp
#include "world-bake/bvh/CustomAccelerationStructureAsset.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace PVS {

void BVHInputMeshCompont::OnEnable() {
    const auto object = GetSceneObject();
    if (!object)
        return;
    const auto& t = object->GetTransform();
    const Platform::Vector3 p = t->GetPosition();
    if (p.y != sTerrainYPos)
        t->SetPosition({p.x, sTerrainYPos, p.z});
}

} // namespace PVS
