// platform/ui/Canvas.h
//
// Canvas — the root of a tree of UI graphics. Canvases here render in screen space (overlay): the world
// position of a rectangle under a canvas is in screen pixels, origin bottom-left. A canvas with no canvas above
// it is a root canvas. The sorting order puts one canvas in front of another (higher in front).
// CanvasScaler — the canvas's scaling settings as the UI reads and writes them: the reference resolution.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Math.h"
#include "platform/ui/UIBehaviour.h"

namespace Platform {

class Canvas : public UIBehaviour {
public:
    bool IsRootCanvas() const;
    // The topmost canvas at or above this one (this one when it is a root).
    std::shared_ptr<Canvas> RootCanvas() const;
    float ScaleFactor() const { return m_scaleFactor; }
    void SetScaleFactor(float factor) { m_scaleFactor = factor; }
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    // The canvases' update now, instead of before the next render: the pending layout rebuilds
    // (CanvasUpdateRegistry::ForceCanvasUpdate), then every dirty graphic of the loaded scenes that lies under a
    // canvas refills its mesh.
    static void ForceUpdateCanvases();

private:
    float m_scaleFactor = 1;
    int m_sortingOrder = 0;
};

class CanvasScaler : public UIBehaviour {
public:
    Vector2 ReferenceResolution() const { return m_referenceResolution; }
    void SetReferenceResolution(Vector2 resolution) { m_referenceResolution = resolution; }

private:
    Vector2 m_referenceResolution{800, 600};
};

} // namespace Platform
