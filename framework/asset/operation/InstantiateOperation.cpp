/*
 * Loads a template asset, makes one copy of it and places that copy under an optional parent. The
 * Create overloads only record the pose, parent and transform flag; Start then adds the handler
 * and begins the load, and the load callback does the copying, the placing and the raising of
 * Completed. The operation owns both the copy and one Retain on the asset, until Dispose or the
 * destructor gives them up.
 */
#include "framework/asset/operation/InstantiateOperation.h"

#include <exception>
#include <typeinfo>
#include <utility>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace Vorex::Framework::Asset {
namespace {

// Place tests the transform flag against these bits. Scale has no bit here: it is applied only
// when the position and rotation bits are both set.
constexpr std::int32_t kPositionBit = 1;
constexpr std::int32_t kRotationBit = 2;
constexpr std::int32_t kInWorldBit = 4;

} // namespace

std::shared_ptr<InstantiateOperation>
InstantiateOperation::Create(const std::string& assetPath, Platform::Vector3 position, Platform::Quaternion rotation,
                             Platform::Vector3 scale, std::shared_ptr<Platform::Transform> parent,
                             bool instantiateInWorldSpace, const InstantiateCompleted& complete) {
    std::shared_ptr<InstantiateOperation> operation(new InstantiateOperation());
    operation->_position = position;
    operation->_rotation = rotation;
    operation->_scale = scale;
    operation->_parent = std::move(parent);
    // 7 is 1 + 2 + 4, so all three bits are set and Place applies position, rotation and scale
    // before it attaches the parent.
    operation->_transformFlag = instantiateInWorldSpace ? static_cast<TransformFlag>(7) : TransformFlag::Scale;
    return Start(std::move(operation), assetPath, complete);
}

std::shared_ptr<InstantiateOperation>
InstantiateOperation::Create(const std::string& assetPath, Platform::Vector3 position, Platform::Quaternion rotation,
                             Platform::Vector3 scale, const InstantiateCompleted& complete) {
    return Create(assetPath, position, rotation, scale, nullptr, true, complete);
}

std::shared_ptr<InstantiateOperation> InstantiateOperation::Create(const std::string& assetPath,
                                                                   std::shared_ptr<Platform::Transform> parent,
                                                                   bool tranform2Parent,
                                                                   const InstantiateCompleted& complete) {
    std::shared_ptr<InstantiateOperation> operation(new InstantiateOperation());
    operation->_transformFlag = TransformFlag::inWorld;
    // Without a parent there is nothing to align to, so the request is ignored and the flag stays
    // inWorld.
    if (parent && tranform2Parent) {
        operation->_position = Platform::Vector3::Zero();
        operation->_rotation = Platform::Quaternion::Identity();
        operation->_scale = Platform::Vector3::One();
        operation->_transformFlag = TransformFlag::Scale;
    }
    // The test above still reads `parent`, so it may be moved from only here.
    operation->_parent = std::move(parent);
    return Start(std::move(operation), assetPath, complete);
}

std::shared_ptr<InstantiateOperation> InstantiateOperation::Start(std::shared_ptr<InstantiateOperation> operation,
                                                                  const std::string& assetPath,
                                                                  const InstantiateCompleted& complete) {
    // Added before the load starts, so the handler is not missed if the load ends inside
    // LoadFunction.
    operation->SetComplete(complete);
    operation->LoadFunction(assetPath, typeid(Platform::SceneObject));
    return operation;
}

InstantiateOperation::~InstantiateOperation() {
    // Dispose has already released the reference and dealt with the copy, which it may have left
    // in the scene on purpose.
    if (_alreadyDisposed)
        return;
    if (_instance) {
        // The last reference may drop on any thread, and engine objects are destroyed on the main thread: the
        // hub's main-thread queue takes the destruction there (a cross-thread hand-off).
        std::shared_ptr<Platform::Object> instance = std::move(_instance);
        // An exception that leaves a destructor ends the program, so a failure to reach the hub
        // must stop here.
        try {
            if (auto hub = Core::VorexCore::InstancePtr())
                hub->AddMainThreadTask([instance] {
                    // The task owns its own shared pointer to the copy, so the object outlives
                    // this operation until the task has run.
                    if (auto sceneObject = std::dynamic_pointer_cast<Platform::SceneObject>(instance))
                        Platform::Object::Destroy(sceneObject);
                });
        } catch (const std::exception&) {
            // No hub any more (the application is quitting): the engine's own teardown takes the copy.
        }
    }
    ReleaseReference();
}

void InstantiateOperation::Dispose() {
    Dispose(true);
}

// With `destoryObj` false the copy stays in the scene and the operation forgets it. Only the first
// call counts: Dispose(true) after Dispose(false) does not destroy the copy. If the load is still
// pending, no copy will be made, because the load callback stops at the disposed flag.
void InstantiateOperation::Dispose(bool destoryObj) {
    if (_alreadyDisposed)
        return;
    ReleaseReference();
    if (destoryObj && _instance)
        Platform::Object::Destroy(_instance);
    _instance = nullptr;
    _alreadyDisposed = true;
}

void InstantiateOperation::ReleaseReference() {
    // The move leaves the member null, so calling this again, or before anything was loaded,
    // releases nothing.
    if (auto assetRef = std::move(_assetRef))
        assetRef->Release();
}

void InstantiateOperation::SetComplete(const InstantiateCompleted& complete) {
    if (complete)
        Completed.Add(complete);
}

void InstantiateOperation::ReSet() {
    Completed.Clear();
    _assetRef = nullptr;
    _instance = nullptr;
    _parent = nullptr;
    _transformFlag = TransformFlag::None;
}

std::shared_ptr<Platform::SceneObject> InstantiateOperation::SceneObject() const {
    if (_alreadyDisposed) {
        AssetsLogger::LogError({kDisposedMessage});
        return nullptr;
    }
    return _instance;
}

void InstantiateOperation::LoadFunction(const std::string& assetPath, Type type) {
    AssetManager::LoadAssetAsync(
        assetPath, type,
        [self = shared_from_this()](const std::shared_ptr<IAssetRef>& assetRef, const std::any&) {
            self->OnAssetLoadCallback(assetRef);
        },
        std::any());
}

void InstantiateOperation::OnAssetLoadCallback(const std::shared_ptr<IAssetRef>& assetRef) {
    _isDone = true;
    if (_alreadyDisposed)
        return;
    // The Retain is taken only when there is an object, so a failed load leaves nothing to
    // release.
    if (assetRef && assetRef->AssetObject()) {
        _assetRef = assetRef;
        _assetRef->Retain();
        // An asset that is not a SceneObject gives no copy, but its Retain is kept until disposal.
        if (auto templ = std::dynamic_pointer_cast<Platform::SceneObject>(_assetRef->AssetObject()))
            _instance = Platform::Object::Instantiate(templ);
    }
    if (_instance)
        Place();
    // Raised after a failed load too, so handlers must check SceneObject for null.
    Completed.Raise(*this);
}

// World values go in before the parent is attached and local values after it, since local values
// are relative to the parent. For example, flag 3 (1 + 2) attaches first and then sets local
// position, rotation and scale, while flag 1 sets the local position alone and leaves the scale as
// the template had it.
void InstantiateOperation::Place() {
    const auto transform = _instance->GetTransform();
    const auto flag = static_cast<std::int32_t>(_transformFlag);
    const bool position = (flag & kPositionBit) != 0;
    const bool rotation = (flag & kRotationBit) != 0;
    const bool inWorld = (flag & kInWorldBit) != 0;
    if (inWorld) {
        if (position)
            transform->SetPosition(_position);
        if (rotation)
            transform->SetRotation(_rotation);
        if (position && rotation)
            transform->SetLocalScale(_scale);
    }
    if (_parent)
        transform->SetParent(_parent, true);
    if (!inWorld) {
        if (position)
            transform->SetLocalPosition(_position);
        if (rotation)
            transform->SetLocalRotation(_rotation);
        if (position && rotation)
            transform->SetLocalScale(_scale);
    }
}

} // namespace Vorex::Framework::Asset
