// platform/ui/CanvasGroup.h
//
// CanvasGroup — alpha and raycast settings for a whole branch of UI: the graphics under a group that does not
// block raycasts are never hit (a group with ignoreParentGroups stops the search upward). The alpha is kept for
// the UI to read; nothing is drawn headless.
// Threads: main thread only.
#pragma once
#include "platform/ui/UIBehaviour.h"

namespace Platform {

class SceneObject;

class CanvasGroup : public UIBehaviour {
public:
    float Alpha() const { return m_alpha; }
    // Clamped to [0, 1].
    void SetAlpha(float alpha) { m_alpha = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha; }
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool value) { m_interactable = value; }
    bool BlocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { m_blocksRaycasts = value; }
    bool IgnoreParentGroups() const { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { m_ignoreParentGroups = value; }

    // False when an enabled group at or above `object` does not block raycasts.
    static bool AllowsRaycasts(const SceneObject& object);

private:
    float m_alpha = 1;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

} // namespace Platform
