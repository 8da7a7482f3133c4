// platform/render/VirtualCamera.h
//
// VirtualCamera — a virtual camera of the camera-rig package as scene components use it: its lens (vertical
// field of view in degrees, near and far clip distances) on an object whose transform places it. The rig
// drives a real camera from it; nothing is drawn headless.
// Threads: main thread only.
#pragma once
#include "platform/engine/Behaviour.h"

namespace Platform {

struct LensSettings {
    float FieldOfView = 60;
    float NearClipPlane = 0.1f;
    float FarClipPlane = 5000;
};

class VirtualCamera : public Behaviour {
public:
    LensSettings m_Lens;
};

} // namespace Platform
