/*
 * Starts an asset load on creation and reports its end both to polling routines, through
 * KeepWaiting, and to Completed handlers. Start adds the handler first and then calls the virtual
 * LoadFunction, so a load that ends inside that call still reaches it. The two classes differ only
 * in the AssetManager entry they load through and share the same callback, reference and disposal.
 */
#include "framework/asset/operation/AssetLoadOperation.h"

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"

namespace Vorex::Framework::Asset {

std::shared_ptr<AssetLoadOperation> AssetLoadOperation::Create(const std::string& assetPath, Type type,
                                                               const AssetLoadCompleted& complete) {
    return Start(std::shared_ptr<AssetLoadOperation>(new AssetLoadOperation()), assetPath, type, complete);
}

AssetLoadOperation::~AssetLoadOperation() {
    if (!_alreadyDisposed && _assetRef)
        _assetRef->Release();
}

void AssetLoadOperation::Dispose() {
    if (_alreadyDisposed)
        return;
    if (auto assetRef = std::move(_assetRef))
        assetRef->Release();
    _alreadyDisposed = true;
}

void AssetLoadOperation::SetComplete(const AssetLoadCompleted& complete) {
    // This only subscribes. Completed is raised once, from the load callback, and nothing here
    // raises it again for a handler added later.
    if (complete)
        Completed.Add(complete);
}

std::shared_ptr<Platform::Object> AssetLoadOperation::AssetObject() const {
    if (_alreadyDisposed) {
        AssetsLogger::LogError({kDisposedMessage});
        return nullptr;
    }
    return _assetRef ? _assetRef->AssetObject() : nullptr;
}

void AssetLoadOperation::LoadFunction(const std::string& assetPath, Type type) {
    AssetManager::LoadAssetAsync(assetPath, type, CompletionCallback(), std::any());
}

AssetCallback AssetLoadOperation::CompletionCallback() {
    // The operation must already be owned by a shared pointer, or shared_from_this throws; Create
    // makes sure of that before Start runs.
    return [self = shared_from_this()](const std::shared_ptr<IAssetRef>& assetRef, const std::any&) {
        self->OnAssetLoadCallback(assetRef);
    };
}

void AssetLoadOperation::OnAssetLoadCallback(const std::shared_ptr<IAssetRef>& assetRef) {
    // KeepWaiting reads this flag, so it is set even for a disposed operation; otherwise a routine
    // waiting on it would never go on.
    _isDone = true;
    if (_alreadyDisposed)
        return;
    _assetRef = assetRef;
    if (_assetRef)
        _assetRef->Retain();
    // Raised last, so a handler can already read AssetObject, which is null when the load gave no
    // reference.
    Completed.Raise(*this);
}

std::shared_ptr<AssetLoadOperationUgent> AssetLoadOperationUgent::Create(const std::string& assetPath, Type type,
                                                                         const AssetLoadCompleted& complete) {
    return Start(std::shared_ptr<AssetLoadOperationUgent>(new AssetLoadOperationUgent()), assetPath, type, complete);
}

void AssetLoadOperationUgent::LoadFunction(const std::string& assetPath, Type type) {
    AssetManager::LoadAssetUrgent(assetPath, type, CompletionCallback(), std::any());
}

} // namespace Vorex::Framework::Asset
