#include "platform/render/AsyncGPUReadback.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/engine/Time.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/RenderTexture.h"

namespace Platform {
namespace {

std::atomic<bool> s_supported{true};

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "AsyncGPUReadback", [] { s_supported.store(true); });

} // namespace

AsyncGPUReadbackRequest::AsyncGPUReadbackRequest(std::span<std::uint8_t> destination, std::vector<std::uint8_t> pixels,
                                                 int frame)
    : m_destination(destination), m_pixels(std::move(pixels)), m_frame(frame) {}

bool AsyncGPUReadbackRequest::done() {
    if (Time::FrameCount() <= m_frame)
        return false;
    if (!m_written) {
        m_written = true;
        if (m_error || m_destination.size() != m_pixels.size())
            m_error = true;
        else
            std::memcpy(m_destination.data(), m_pixels.data(), m_pixels.size());
        m_pixels = {};
    }
    return true;
}

bool AsyncGPUReadback::SupportsAsyncGPUReadback() {
    return s_supported.load();
}

void AsyncGPUReadback::SetSupportsAsyncGPUReadback(bool supported) {
    s_supported.store(supported);
}

std::shared_ptr<AsyncGPUReadbackRequest> AsyncGPUReadback::RequestIntoNativeArray(std::span<std::uint8_t> destination,
                                                                                  const RenderTexture& source) {
    const int width = source.Width(), height = source.Height();
    const auto texels = source.GetPixels32(); // rows from the bottom
    std::vector<std::uint8_t> argb(static_cast<std::size_t>(width) * height * 4);
    std::size_t at = 0;
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const auto& p = texels[static_cast<std::size_t>(y) * width + x];
            argb[at++] = p.a;
            argb[at++] = p.r;
            argb[at++] = p.g;
            argb[at++] = p.b;
        }
    auto request = std::make_shared<AsyncGPUReadbackRequest>(destination, std::move(argb), Time::FrameCount());
    request->m_width = width;
    request->m_height = height;
    return request;
}

} // namespace Platform
