// client/ui/scroll/ScrollPositionSync.h
//
// ScrollPositionSync — moves its object along one local axis in step with an engine scroll view: each frame the
// local x becomes minX + horizontal normalized position * (maxX - minX) (with isX), otherwise the local y becomes
// minY + vertical normalized position * (maxY - minY); the other coordinates stay.
// TransformPositionSync — puts its object at the target's world position each frame.
// Both do nothing without a target.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Behaviour.h"

namespace Platform {
class ScrollRect;
class Transform;
} // namespace Platform

namespace Tarsel::UI {

class ScrollPositionSync : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::ScrollRect> target;
    bool isX = false;

    // Scene settings.
    void SetRangeX(float min, float max) {
        minX = min;
        maxX = max;
    }
    void SetRangeY(float min, float max) {
        minY = min;
        maxY = max;
    }

    void Update() override;

private:
    float minX = 0;
    float maxX = 1080;
    float minY = 0;
    float maxY = -1920;
};

class TransformPositionSync : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::Transform> target;

    void Update() override;
};

} // namespace Tarsel::UI
