// platform/natives/httpdownloader/TestHooks.h
//
// Seams for the library's own tests, which link its objects: they reach orderings and limits that threads and
// the size of a 32-bit counter make unreachable otherwise. Not exported from the shared object and never set
// by a product; with nothing set, each costs one atomic load.
// Threads: any thread.
#pragma once
#include <cstdint>

namespace VorexHttpDl::TestHooks {

// Runs inside StartDownload on the calling thread, after the downloader of `handle` was found and before it is
// started: a test holds it there to delete the downloader from another thread in between.
using BeforeStartFn = void (*)(std::int32_t handle);
void SetBeforeStart(BeforeStartFn hook);
BeforeStartFn BeforeStart();

// Replace the next downloader or path-prefix handle to be handed out; return the one replaced. Handles stay
// positive: a test that moves them near the end puts the old value back afterwards.
std::int32_t SetNextDownloaderHandle(std::int32_t next);
std::int32_t SetNextPrefixHandle(std::int32_t next);

} // namespace VorexHttpDl::TestHooks
