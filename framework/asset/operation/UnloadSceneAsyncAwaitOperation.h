// framework/asset/operation/UnloadSceneAsyncAwaitOperation.h
//
// UnloadSceneAsyncAwaitOperation — a scene unload to await: Create starts AssetManager::UnloadSceneAsync at once
// and the operation completes with the unload's final callback.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>

#include "framework/asset/operation/AsyncAwaitOperation.h"

namespace Vorex::Framework::Asset {

class UnloadSceneAsyncAwaitOperation : public AsyncAwaitOperation {
public:
    static std::shared_ptr<UnloadSceneAsyncAwaitOperation> Create(const std::string& path);

private:
    UnloadSceneAsyncAwaitOperation() = default;
};

} // namespace Vorex::Framework::Asset
