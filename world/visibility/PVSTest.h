// world/visibility/PVSTest.h
//
// PVSTest — the PVS debug component: whether to show the camera's cell and the culled list. Both on by default; its
// debug drawing does nothing headless. Stored in bundle templates with the fields "ShowCell" and
// "ShowCulledList" (WorldRecords).
#pragma once
#include "platform/engine/Behaviour.h"

namespace Elvora {

class PVSTest : public Platform::Behaviour {
public:
    bool ShowCell = true;
    bool ShowCulledList = true;
    void OnDrawGizmos() {}
};

} // namespace Elvora
