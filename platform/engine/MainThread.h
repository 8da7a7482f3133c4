// platform/engine/MainThread.h
//
// The main thread is the thread that constructed the current Platform::Engine. Engine objects (scene
// objects, components, scenes, the player loop) belong to it; code asserts where it runs with IsMainThread().
// Threads: callable from any thread.
#pragma once
#include <thread>

namespace Platform {

// True on the thread that created the current engine; false everywhere when no engine exists.
bool IsMainThread();

// Id of the main thread, or a default id when no engine exists.
std::thread::id MainThreadId();

// Throws std::logic_error("<what> can only be called from the main thread") off the main thread.
void RequireMainThread(const char* what);

} // namespace Platform
