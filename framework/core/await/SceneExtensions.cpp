#include "framework/core/await/SceneExtensions.h"

namespace Vorex::Core::SceneExtensions {

std::shared_ptr<SceneUnloadAsyncOperation> Unload(Platform::Scene& scene) {
    return SceneUnloadAsyncOperation::Start(scene);
}

} // namespace Vorex::Core::SceneExtensions
