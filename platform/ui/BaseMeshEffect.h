// platform/ui/BaseMeshEffect.h
//
// BaseMeshEffect — the engine's hook on a graphic's mesh: every active and enabled effect on the graphic's
// object modifies the mesh after the graphic filled it, in component order (Graphic::Rebuild). Enabling or
// disabling an effect marks the graphic's vertices dirty.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/ui/UIBehaviour.h"

namespace Platform {

class Graphic;
class VertexHelper;

class BaseMeshEffect : public UIBehaviour {
public:
    virtual void ModifyMesh(VertexHelper& vh) = 0;
    // The graphic on the same object, or null.
    std::shared_ptr<Graphic> graphic() const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Platform
