// engine/render-features/PostProcessSwitches.h
//
// The class-wide switches of the pipeline's post-processing that the quality settings write: the global switch
// of the post-processing pass (on until switched off), and the per-effect switches by effect name, which the
// settings set by name and add when missing (an effect without an entry is not switched by them).
// Threads: main thread only.
#pragma once
#include <string>
#include <unordered_map>

namespace Elvora {

class PostProcessPass {
public:
    static inline bool IsActive = true;
};

class PostprocessPerformance {
public:
    static inline std::unordered_map<std::string, bool> sPostProcessDic;
};

} // namespace Elvora
