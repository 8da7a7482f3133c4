/*
 * Compares each frame's acceleration with the previous one to detect shakes, and reads the stick
 * axes on request.
 */
#include "client/ui/controls/CInputManager.h"

#include "platform/input/Input.h"

namespace Vorex::Client::UI {

void CInputManager::Init_Shake(float value, std::function<void()> action) {
    shakeValue = value;
    shakeDeviceAction = std::move(action);
    initShake = true;
}

void CInputManager::GetJoystickOffsetSqrMagnitude(float& x, float& y, float& sqrMagnitude) {
    x = Platform::Input::GetAxis(Platform::Input::kHorizontalAxis);
    y = Platform::Input::GetAxis(Platform::Input::kVerticalAxis);
    sqrMagnitude = x * x + y * y;
}

void CInputManager::Update() {
    if (!initShake)
        return;
    Platform::Vector3 a = Platform::Input::Acceleration();
    accelerationNew = a;
    accelerationDert = a - accelerationOld;
    accelerationOld = a;
    // With shakeValue 2, z going from -1 to 1.5 gives 2.5 and runs the action; going back gives
    // -2.5 and does not.
    if (accelerationDert.z > shakeValue || accelerationDert.x > shakeValue || accelerationDert.y > shakeValue) {
        if (shakeDeviceAction)
            shakeDeviceAction();
    }
}

} // namespace Vorex::Client::UI
