// client/ui/controls/CInputManager.h
//
// CInputManager — per-frame device input for the game code: shake detection from the accelerometer (units of
// g) and the two stick axes of the input settings. A shake is a rise of one component of the acceleration by
// more than `shakeValue` between two frames; a fall of any size is no shake.
// Threads: main thread only.
#pragma once
#include <functional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Vorex::Client::UI {

class CInputManager : public Platform::Behaviour {
public:
    Platform::Vector3 accelerationOld;
    Platform::Vector3 accelerationNew;
    Platform::Vector3 accelerationDert;
    bool initShake = false;
    float shakeValue = 2.0f;
    std::function<void()> shakeDeviceAction;

    // Stores both and turns shake detection on.
    void Init_Shake(float value, std::function<void()> action);
    // x and y are the axes "Horizontal" and "Vertical"; sqrMagnitude is x² + y².
    static void GetJoystickOffsetSqrMagnitude(float& x, float& y, float& sqrMagnitude);

    void Update() override;
};

} // namespace Vorex::Client::UI
