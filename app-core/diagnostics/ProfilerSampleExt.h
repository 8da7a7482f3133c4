// app-core/diagnostics/ProfilerSampleExt.h
//
// ProfilerSampleExt — profiling markers the game places around its work; they do nothing, so a release build pays
// nothing for them.
// Threads: any.
#pragma once
#include <string_view>

namespace OrbCore {

class ProfilerSampleExt {
public:
    static void BeginSample(std::string_view /*msg*/, int /*count*/) {}
    static void EndSample(int /*count*/) {}
    static void MarkValue(std::string_view /*name*/, int /*value*/) {}
};

} // namespace OrbCore
