/*
 * Finds the topmost canvas above an object and forces pending layout and graphic rebuilds to
 * happen at once, across the loaded scenes.
 */
#include "platform/ui/Canvas.h"

#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/Graphic.h"

namespace Platform {

std::shared_ptr<Canvas> Canvas::RootCanvas() const {
    auto root = std::static_pointer_cast<Canvas>(std::const_pointer_cast<Object>(shared_from_this()));
    auto transform = GetTransform();
    // Goes on to the top of the hierarchy instead of stopping at the first hit, so with canvases A
    // > B > C, C ends with A.
    for (auto t = transform ? transform->GetParent() : nullptr; t; t = t->GetParent())
        if (auto owner = t->GetSceneObject())
            if (auto canvas = owner->GetComponent<Canvas>())
                root = canvas;
    return root;
}

bool Canvas::IsRootCanvas() const {
    return RootCanvas().get() == this;
}

void Canvas::ForceUpdateCanvases() {
    // Layout first, so the graphics rebuild in their final rectangles.
    CanvasUpdateRegistry::ForceCanvasUpdate();
    // A dirty graphic without a canvas is passed over and stays dirty.
    for (int i = 0; i < SceneManager::SceneCount(); ++i)
        for (const auto& root : SceneManager::GetSceneAt(i).GetRootSceneObjects())
            for (const auto& graphic : root->GetComponentsInChildren<Graphic>(true))
                if (graphic->IsVerticesDirty() && graphic->GetCanvas())
                    graphic->Rebuild();
}

} // namespace Platform
