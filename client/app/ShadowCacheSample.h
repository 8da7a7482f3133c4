// client/app/ShadowCacheSample.h
//
// The main job's shadow-cache sample: the client run starts the cache through its shell on the sample scene (a
// sun, a player walking a straight line, the package's "Setting/ShadowCacheConfig") and renders the main camera
// each frame through a renderer carrying the cache's feature. Once per second of game time it prints
// "shadow cache: <frames> frames, <n> cascades regenerated, <m> caster draws (every cascade each frame: <k>)";
// at quit it finishes the cache and prints "shadow cache: finished, sun shadows restored" when the sun has its
// shadows back, or "shadow cache: finished, sun shadows left off".
// Threads: main thread.
#pragma once

namespace Vorex::Client {

// Registers the sample before the client's frames run. Calling it again does nothing.
void StartShadowCacheSample();

} // namespace Vorex::Client
