// framework/asset/operation/AssetLoadOperation.h
//
// AssetLoadOperation — an asset load as a wait object: a routine can `co_yield` it (it keeps waiting until the
// load has ended), and Completed runs once with the operation when it does. Create starts the load at once
// through AssetManager::LoadAssetAsync, so the key rule and the load hooks apply; AssetLoadOperationUgent loads
// through LoadAssetUrgent. A completed operation holds one Retain on the reference until Dispose (or, for one
// dropped without Dispose, its destructor). Disposing before the load ends makes the completion do nothing but
// mark the operation done: no Retain, no Completed.
//
//     auto op = AssetManager::CreateAssetLoadOperation("UI/Icons/Sword.png", typeid(Platform::Object), {});
//     co_yield op;                       // in a Platform::Routine
//     use(op->AssetObject());
//     op->Dispose();
//
// A pending load keeps its operation alive (the loader holds its callback).
// Threads: main thread only, except Completed's Add and Remove (any thread).
#pragma once
#include <any>
#include <memory>
#include <string>

#include "framework/asset/AssetFwd.h"
#include "framework/core/collections/ObservableEvent.h"
#include "platform/async/Routine.h"

namespace Vorex::Framework::Asset {

class AssetLoadOperation : public Platform::CustomYieldInstruction,
                           public std::enable_shared_from_this<AssetLoadOperation> {
public:
    static constexpr const char* kDisposedMessage = "AssetLoadOperation has be disposed";

    static std::shared_ptr<AssetLoadOperation> Create(const std::string& assetPath, Type type,
                                                      const AssetLoadCompleted& complete);

    AssetLoadOperation(const AssetLoadOperation&) = delete;
    AssetLoadOperation& operator=(const AssetLoadOperation&) = delete;
    // Releases the reference of an operation that was not disposed.
    ~AssetLoadOperation() override;

    bool KeepWaiting() override { return !_isDone; }
    // Once only: releases and drops the reference.
    virtual void Dispose();
    // Adds `complete` (when set) to Completed.
    virtual void SetComplete(const AssetLoadCompleted& complete);

    bool IsDone() const { return _isDone; }
    // The loaded object, null without one; after Dispose, null with kDisposedMessage logged.
    std::shared_ptr<Platform::Object> AssetObject() const;

    Core::Collections::ObservableEvent<AssetLoadOperation, AssetLoadOperation&> Completed;

protected:
    AssetLoadOperation() = default;

    // Starts the load (LoadAssetAsync).
    virtual void LoadFunction(const std::string& assetPath, Type type);
    // The loader's callback, holding the operation until it runs.
    AssetCallback CompletionCallback();
    void OnAssetLoadCallback(const std::shared_ptr<IAssetRef>& assetRef);

    template <class Op>
    static std::shared_ptr<Op> Start(std::shared_ptr<Op> operation, const std::string& assetPath, Type type,
                                     const AssetLoadCompleted& complete) {
        AssetLoadOperation& base = *operation; // the override runs, called through the base's access
        base.SetComplete(complete);
        base.LoadFunction(assetPath, type);
        return operation;
    }

    bool _alreadyDisposed = false;
    std::shared_ptr<IAssetRef> _assetRef;
    bool _isDone = false;
};

class AssetLoadOperationUgent : public AssetLoadOperation {
public:
    static std::shared_ptr<AssetLoadOperationUgent> Create(const std::string& assetPath, Type type,
                                                           const AssetLoadCompleted& complete);

protected:
    AssetLoadOperationUgent() = default;
    // Starts the load (LoadAssetUrgent).
    void LoadFunction(const std::string& assetPath, Type type) override;
};

} // namespace Vorex::Framework::Asset
