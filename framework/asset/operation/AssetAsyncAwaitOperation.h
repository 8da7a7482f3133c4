// framework/asset/operation/AssetAsyncAwaitOperation.h
//
// AssetAsyncAwaitOperation — an asset load to await. Create starts it at once through AssetManager (urgent or
// ordinary), first asking the listener factory for a listener so that the load hooks see the load. On completion
// it holds one Retain on the reference until Dispose (or its destructor); disposed before the load ends, the
// completion only marks it done.
//
//     auto op = AssetManager::CreateAssetAsyncAwaitOperation("Hero.prefab", typeid(Platform::SceneObject));
//     co_await AwaiterExtensions::GetAwaiter(op);   // in a Platform::Task
//
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>

#include "framework/asset/AssetFwd.h"
#include "framework/asset/operation/AsyncAwaitOperation.h"

namespace Vorex::Framework::Asset {

class AssetAsyncAwaitOperation : public AsyncAwaitOperation {
public:
    static constexpr const char* kDisposedMessage = "AssetAsyncAwaitOperation has be disposed";

    static std::shared_ptr<AssetAsyncAwaitOperation> Create(const std::string& assetPath, Type type, bool isUrgent,
                                                            const AssetListenerFactory& getListener);
    ~AssetAsyncAwaitOperation() override;

    // Once only: releases and drops the reference.
    virtual void Dispose();
    // The held reference (no disposed check).
    const std::shared_ptr<IAssetRef>& AssetRef() const { return _assetRef; }
    // As AssetLoadOperation::AssetObject, with kDisposedMessage.
    std::shared_ptr<Platform::Object> AssetObject() const;

protected:
    AssetAsyncAwaitOperation() = default;
    virtual void LoadFunction(const std::string& assetPath, Type type, bool isUrgent,
                              const AssetListenerFactory& getListener);

private:
    void OnAssetLoadCallback(const std::shared_ptr<IAssetRef>& assetRef);

    bool _alreadyDisposed = false;
    std::shared_ptr<IAssetRef> _assetRef;
};

} // namespace Vorex::Framework::Asset
