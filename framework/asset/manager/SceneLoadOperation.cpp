/*
 * Copies each progress report into the operation and marks it done on the final one.
 */
#include "framework/asset/manager/SceneLoadOperation.h"

namespace Vorex::Framework::Asset {

void SceneLoadOperation::OnSceneLoadCallback(bool isDone, float progress, const std::any&) {
    _progress = progress;
    if (!isDone)
        return;
    _isDone = true;
    if (_completed)
        _completed(*this);
}

} // namespace Vorex::Framework::Asset
