// shadow-cache/ShadowCacheShell.h
//
// ShadowCacheShell — the entry point the game and the quality settings use for the shadow cache. The static
// IsSeparateRT chooses the layout of the cached maps: a static atlas beside a dynamic strip (true, the default)
// or one atlas that holds every cascade (false); the target manager reads it when it makes its targets.
// Threads: main thread only.
#pragma once

namespace ShadowCache {

class ShadowCacheShell {
public:
    static inline bool IsSeparateRT = true;
};

} // namespace ShadowCache
