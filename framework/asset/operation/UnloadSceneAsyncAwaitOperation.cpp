/*
 * Starts a scene unload whose callback holds the operation, keeping it alive until the unload lets
 * go of that callback.
 */
#include "framework/asset/operation/UnloadSceneAsyncAwaitOperation.h"

#include <any>

#include "framework/asset/manager/AssetManager.h"

namespace Vorex::Framework::Asset {

std::shared_ptr<UnloadSceneAsyncAwaitOperation> UnloadSceneAsyncAwaitOperation::Create(const std::string& path) {
    std::shared_ptr<UnloadSceneAsyncAwaitOperation> operation(new UnloadSceneAsyncAwaitOperation());
    AssetManager::UnloadSceneAsync(
        path,
        [operation](bool isDone, float, const std::any&) {
            // Calls before the last are dropped, as the operation keeps no progress value.
            if (isDone)
                operation->InvokeComplete();
        },
        std::any());
    return operation;
}

} // namespace Vorex::Framework::Asset
