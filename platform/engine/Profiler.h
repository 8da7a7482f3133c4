// platform/engine/Profiler.h
//
// Profiler — the engine profiler's UI markers. Headless there is no profiler to show them, so each marker is
// recorded in the journal (facility "Profiler", call "AddMarker", arguments: the marker name and the object's
// name) for tests to read.
// Threads: any.
#pragma once
#include <string_view>

namespace Platform {

class Object;

class Profiler {
public:
    static constexpr const char* kFacility = "Profiler";
    static constexpr const char* kAddMarker = "AddMarker";

    static void AddMarker(std::string_view name, const Object* object);
};

} // namespace Platform
