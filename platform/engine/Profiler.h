// platform/engine/Profiler.h
//
// Profiler — the engine profiler's UI markers. Headless there is no profiler to show them, so each marker is
// recorded in the journal (facility "Profiler", call "AddMarker", arguments: the marker name and the object's
// name) for tests to read. The frame profiler's switch (`enabled`) is kept as state: off at start, switched by
// whatever drives the profiler (a collection server, a test).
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
    static bool Enabled();
    static void SetEnabled(bool enabled);
};

} // namespace Platform
