// framework/asset/operation/InstantiateOperation.h
//
// InstantiateOperation — loads a scene-object template through AssetManager::LoadAssetAsync and makes a copy of
// it, placed as the transform flags say, as a wait object with a Completed event. The flag values in use:
//   7 (Position | Rotation | inWorld): world position and rotation and local scale set, then parented keeping
//     the world placement;
//   3 (Position | Rotation, Scale being both low bits): parented first, then local position, rotation and scale
//     set;
//   4 (inWorld alone): the copy keeps the template's own placement (in world space when parented).
// Completed runs once the load has ended, also when the asset was missing (SceneObject is then null). The
// operation holds one Retain on the template's reference until Dispose. One dropped without Dispose hands the
// copy's destruction to the main thread (the last reference may drop anywhere) and releases the reference.
// Threads: main thread only, except Completed's Add and Remove (any thread) and the destructor.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework/asset/AssetFwd.h"
#include "framework/core/collections/ObservableEvent.h"
#include "platform/async/Routine.h"
#include "platform/engine/Math.h"

namespace Vorex::Framework::Asset {

class InstantiateOperation : public Platform::CustomYieldInstruction,
                             public std::enable_shared_from_this<InstantiateOperation> {
public:
    static constexpr const char* kDisposedMessage = "InstantiateOperation has be disposed";

    // Scale is both low bits, not a bit of its own.
    enum class TransformFlag : std::int32_t { None = 0, Position = 1, Rotation = 2, Scale = 3, inWorld = 4 };

    // Flag 7 when instantiateInWorldSpace, else 3.
    static std::shared_ptr<InstantiateOperation> Create(const std::string& assetPath, Platform::Vector3 position,
                                                        Platform::Quaternion rotation, Platform::Vector3 scale,
                                                        std::shared_ptr<Platform::Transform> parent,
                                                        bool instantiateInWorldSpace,
                                                        const InstantiateCompleted& complete);
    // No parent, flag 7.
    static std::shared_ptr<InstantiateOperation> Create(const std::string& assetPath, Platform::Vector3 position,
                                                        Platform::Quaternion rotation, Platform::Vector3 scale,
                                                        const InstantiateCompleted& complete);
    // Under `parent`: at its local origin, unrotated, unit scale (flag 3) when tranform2Parent and a parent is
    // given; otherwise the template's placement (flag 4).
    static std::shared_ptr<InstantiateOperation> Create(const std::string& assetPath,
                                                        std::shared_ptr<Platform::Transform> parent,
                                                        bool tranform2Parent, const InstantiateCompleted& complete);

    InstantiateOperation(const InstantiateOperation&) = delete;
    InstantiateOperation& operator=(const InstantiateOperation&) = delete;
    ~InstantiateOperation() override;

    bool KeepWaiting() override { return !_isDone; }
    // Dispose(true).
    virtual void Dispose();
    // Once only: releases and drops the reference, destroys the copy when asked, drops it.
    void Dispose(bool destoryObj);
    virtual void SetComplete(const InstantiateCompleted& complete);
    // Forgets the handlers, the reference, the copy and the parent; the flag becomes None.
    void ReSet();

    bool IsDone() const { return _isDone; }
    TransformFlag GetTransformFlag() const { return _transformFlag; }
    // The copy, null without one; after Dispose, null with kDisposedMessage logged.
    std::shared_ptr<Platform::SceneObject> SceneObject() const;

    Core::Collections::ObservableEvent<InstantiateOperation, InstantiateOperation&> Completed;

protected:
    InstantiateOperation() = default;
    // Starts the load of the template (LoadAssetAsync, scene-object type).
    virtual void LoadFunction(const std::string& assetPath, Type type);

private:
    static std::shared_ptr<InstantiateOperation> Start(std::shared_ptr<InstantiateOperation> operation,
                                                       const std::string& assetPath,
                                                       const InstantiateCompleted& complete);
    void OnAssetLoadCallback(const std::shared_ptr<IAssetRef>& assetRef);
    void Place();
    void ReleaseReference();

    bool _alreadyDisposed = false;
    std::shared_ptr<IAssetRef> _assetRef;
    bool _isDone = false;
    std::shared_ptr<Platform::SceneObject> _instance;
    std::shared_ptr<Platform::Transform> _parent;
    Platform::Vector3 _position{};
    Platform::Quaternion _rotation = Platform::Quaternion::Identity();
    Platform::Vector3 _scale = Platform::Vector3::One();
    TransformFlag _transformFlag = TransformFlag::None;
};

} // namespace Vorex::Framework::Asset
