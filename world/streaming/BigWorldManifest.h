// world/streaming/BigWorldManifest.h
//
// BigWorldManifest — a marker on a big-world object's template. No data, no behaviour; stored in bundle templates
// under its name (WorldRecords).
#pragma once
#include "platform/engine/Component.h"

namespace Elvora {

class BigWorldManifest : public Platform::Component {};

} // namespace Elvora
