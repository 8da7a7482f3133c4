// client/ui/panels/UIEffectAutoModifyScale.h
//
// UIEffectAutoModifyScale — scales an effect with the UI: at start its local scale becomes localScaler times the
// canvas root's ScaleFactor on all three axes. SpriteMaskScaler and RawImageAspectRatio are components that panel
// templates carry without fields or behaviour.
// Threads: main thread only.
#pragma once
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Vorex::Client::UI {

class UIEffectAutoModifyScale : public Platform::Behaviour {
public:
    bool updateMode = false; // authored, never read
    Platform::Vector3 localScaler{1, 1, 1};

    void Start() override;
};

class SpriteMaskScaler : public Platform::Behaviour {};

class RawImageAspectRatio : public Platform::Behaviour {};

} // namespace Vorex::Client::UI
