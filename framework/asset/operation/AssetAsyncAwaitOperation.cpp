/*
 * Starts an asset load on creation and turns its callback into the completion that an awaiting
 * function resumes on. Create calls LoadFunction, which sends the load either through a listener
 * or straight to AssetManager, and both routes end in OnAssetLoadCallback. That callback takes the
 * one Retain, which Dispose or the destructor gives back.
 */
#include "framework/asset/operation/AssetAsyncAwaitOperation.h"

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/listener/AssetLoadListener.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/WatchedLoad.h"

namespace Vorex::Framework::Asset {

std::shared_ptr<AssetAsyncAwaitOperation> AssetAsyncAwaitOperation::Create(const std::string& assetPath, Type type,
                                                                           bool isUrgent,
                                                                           const AssetListenerFactory& getListener) {
    // The constructor is protected, so make_shared cannot be used. The shared pointer must exist
    // before LoadFunction runs, because shared_from_this needs an owner.
    std::shared_ptr<AssetAsyncAwaitOperation> operation(new AssetAsyncAwaitOperation());
    operation->LoadFunction(assetPath, type, isUrgent, getListener);
    return operation;
}

AssetAsyncAwaitOperation::~AssetAsyncAwaitOperation() {
    if (!_alreadyDisposed && _assetRef)
        _assetRef->Release();
}

void AssetAsyncAwaitOperation::Dispose() {
    if (_alreadyDisposed)
        return;
    // Moving the reference out first leaves the member null, so code that Release may run cannot
    // reach it for a second Release.
    if (auto assetRef = std::move(_assetRef))
        assetRef->Release();
    _alreadyDisposed = true;
}

std::shared_ptr<Platform::Object> AssetAsyncAwaitOperation::AssetObject() const {
    if (_alreadyDisposed) {
        AssetsLogger::LogError({kDisposedMessage});
        return nullptr;
    }
    return _assetRef ? _assetRef->AssetObject() : nullptr;
}

void AssetAsyncAwaitOperation::LoadFunction(const std::string& assetPath, Type type, bool isUrgent,
                                            const AssetListenerFactory& getListener) {
    // The shared base is AsyncAwaitOperation, hence the cast. The callback's copy of this pointer
    // keeps the operation alive until the loader drops the callback.
    auto self = std::static_pointer_cast<AssetAsyncAwaitOperation>(shared_from_this());
    AssetCallback callback = [self](const std::shared_ptr<IAssetRef>& assetRef, const std::any&) {
        self->OnAssetLoadCallback(assetRef);
    };
    if (getListener) {
        if (auto listener = getListener(assetPath, callback)) {
            // The listener watches this load: the facade must not hook it a second time.
            detail::LoadAssetWatched(assetPath, type, isUrgent, listener->AsCallback());
            return;
        }
    }
    if (isUrgent)
        AssetManager::LoadAssetUrgent(assetPath, type, std::move(callback), std::any());
    else
        AssetManager::LoadAssetAsync(assetPath, type, std::move(callback), std::any());
}

void AssetAsyncAwaitOperation::OnAssetLoadCallback(const std::shared_ptr<IAssetRef>& assetRef) {
    // Set before the disposed check, so an operation disposed early still reports IsDone once its
    // load ends.
    _isDone = true;
    if (_alreadyDisposed)
        return;
    _assetRef = assetRef;
    // A null reference still completes the operation: the awaiting function resumes and finds
    // AssetObject null.
    if (_assetRef)
        _assetRef->Retain();
    InvokeComplete();
}

} // namespace Vorex::Framework::Asset
