// platform/render/AsyncGPUReadback.h
//
// AsyncGPUReadback — the engine's asynchronous read-back of a render target into CPU memory: a request copies mip 0
// of the target, as 8-bit ARGB (bytes A, R, G, B per pixel, rows top first as the screen shows them), into the
// caller's buffer and reports done from the next frame on; the buffer is written when the request is first seen
// done, on the main thread, so it must stay alive and unread until then. A buffer of another length than width x
// height x 4 ends the request with an error and nothing written. Whether the device can read back is settable
// (on by default), so the fallback paths can be driven from a test.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Platform {

class RenderTexture;

class AsyncGPUReadbackRequest {
public:
    AsyncGPUReadbackRequest(std::span<std::uint8_t> destination, std::vector<std::uint8_t> pixels, int frame);
    // True from the frame after the request on; the first true answer writes the destination.
    bool done();
    bool hasError() const { return m_error; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    friend class AsyncGPUReadback;
    std::span<std::uint8_t> m_destination;
    std::vector<std::uint8_t> m_pixels;
    int m_frame = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_written = false;
    bool m_error = false;
};

class AsyncGPUReadback {
public:
    static bool SupportsAsyncGPUReadback();
    static void SetSupportsAsyncGPUReadback(bool supported);
    static std::shared_ptr<AsyncGPUReadbackRequest> RequestIntoNativeArray(std::span<std::uint8_t> destination,
                                                                           const RenderTexture& source);
};

} // namespace Platform
