// world/streaming/UseRenderSystemTag.h
//
// UseRenderSystemTag — a marker on a placed asset's template: the asset draws through the render system. No data,
// no behaviour; stored in bundle templates under its name (WorldRecords).
#pragma once
#include "platform/engine/Component.h"

namespace Elvora {

class UseRenderSystemTag : public Platform::Component {};

} // namespace Elvora
