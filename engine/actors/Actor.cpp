/*
 * Takes a placed object through waking, visibility changes and clearing, keeping its render entity
 * and its scene entity in step. OnAwake hands the render entity to the actor manager and attaches
 * the actor to the shared prefab; OnClear undoes both, so the two belong together.
 */
#include "engine/actors/Actor.h"

#include "engine/actors/ActorManager.h"
#include "engine/actors/LODActor.h"

namespace ElvoraEngine {

Actor::Actor(std::uint32_t id, std::shared_ptr<Manifest> source) : guid(id), manifest(std::move(source)) {}

Actor::~Actor() {
    // An entity that is no longer in the tree is cleared already; one that never entered it holds nothing.
    if (renderObject && renderObject->Node())
        renderObject->Recycle();
}

void Actor::SetVisible(bool bVisible) {
    if (bVisible == m_IsVisible)
        return;
    m_IsVisible = bVisible;
    // The record was taken under the old visibility, so it is dropped and the level pass looks at
    // this actor again.
    if (m_LODActor)
        m_LODActor->DropCullRecord();
    if (sceneEntity)
        sceneEntity->SetLogicVisible(bVisible);
    if (renderObject)
        renderObject->SetLogicVisible(bVisible);
}

void Actor::OnAwake() {
    m_IsVisible = true;
    if (renderObject) {
        ActorManager::Instance().Fun_AddEntity(renderObject.get());
        InstancePrefabManager::Attach(this, renderObject->SharePrefab());
    }
    if (sceneEntity) {
        // shared_from_this needs a shared_ptr that already owns the actor.
        sceneEntity->Attach(std::static_pointer_cast<IAssetStandbyListener>(shared_from_this()));
        sceneEntity->SetLogicVisible(true);
    }
}

void Actor::OnClear() {
    if (renderObject) {
        InstancePrefabManager::Detach(this, renderObject->SharePrefab());
        // Read before the removal, which takes the entity out of its node; an entity that was not
        // in the tree skips the pool and is destroyed by the reset.
        const bool inTree = renderObject->Node() != nullptr;
        ActorManager::Instance().Fun_RemoveEntity(renderObject.get());
        if (inTree)
            renderObject->ReturnToPool(std::move(renderObject));
        renderObject.reset();
    }
    if (sceneEntity) {
        sceneEntity->OnClear();
        sceneEntity.reset();
    }
}

void Actor::OnAssetStandby(std::uint8_t lodIndex) {
    if (renderObject)
        renderObject->OnAssetStandby(lodIndex);
}

void Actor::OnShadowAssetStandby() {
    if (renderObject)
        renderObject->OnShadowAssetStandby();
}

} // namespace ElvoraEngine
