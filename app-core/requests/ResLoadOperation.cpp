// app-core/requests/ResLoadOperation.cpp
#include "app-core/requests/ResLoadOperation.h"

#include <utility>

#include "platform/engine/SceneObject.h"

namespace OrbCore {

ResLoadOperation::ResLoadOperation(std::int32_t operId, std::int32_t astId, CheckResLoad checkFunc,
                                   AssetLoadType loadType, std::int32_t operTag)
    : _checkFunc(std::move(checkFunc)), m_assetId(astId), m_operId(operId), m_operTag(operTag), m_loadtype(loadType) {}

std::shared_ptr<Platform::SceneObject> ResLoadOperation::sceneObject() const {
    // A missing asset or one of another type gives null; unlike GetAsset, this does not test
    // whether the object is alive.
    return std::dynamic_pointer_cast<Platform::SceneObject>(_asset);
}

bool ResLoadOperation::isDone() {
    if (m_assetId == 0 || !_checkFunc)
        return false;
    if (Platform::IsAlive(_asset))
        return true;
    // The callback gets a copy of this operation but a reference to the real slot, so an asset it
    // stores is kept here.
    return _checkFunc(*this, _asset);
}

} // namespace OrbCore
