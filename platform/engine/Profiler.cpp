#include "platform/engine/Profiler.h"

#include <string>

#include "platform/engine/Object.h"
#include "platform/journal/Journal.h"

namespace Platform {

void Profiler::AddMarker(std::string_view name, const Object* object) {
    Journal::Record(kFacility, kAddMarker, {std::string(name), object ? object->GetName() : std::string()});
}

} // namespace Platform
