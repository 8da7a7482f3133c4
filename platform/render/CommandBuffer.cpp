#include "platform/render/CommandBuffer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/process/ProcessReset.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"

namespace Platform {
namespace {

struct Pool {
    std::vector<std::shared_ptr<CommandBuffer>> out;
    std::vector<std::shared_ptr<CommandBuffer>> free;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "CommandBufferPool", [] { ThePool() = {}; });

FilterMode ModeOf(const Texture2D& texture) {
    const auto* renderTexture = dynamic_cast<const RenderTexture*>(&texture);
    return renderTexture ? renderTexture->GetFilterMode() : FilterMode::Bilinear;
}

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace

Color SampleTexture(const Texture2D& texture, float u, float v, FilterMode mode) {
    const int w = texture.Width();
    const int h = texture.Height();
    const float x = u * static_cast<float>(w) - 0.5f;
    const float y = v * static_cast<float>(h) - 0.5f;
    auto at = [&](int px, int py) { return texture.GetPixel(std::clamp(px, 0, w - 1), std::clamp(py, 0, h - 1)); };
    if (mode == FilterMode::Point)
        return at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const float tx = x - fx;
    const float ty = y - fy;
    return Lerp(Lerp(at(x0, y0), at(x0 + 1, y0), tx), Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
}

void CommandBuffer::Blit(std::shared_ptr<Texture2D> source, std::shared_ptr<Texture2D> target) {
    if (!source || !target)
        throw std::invalid_argument("CommandBuffer::Blit: null texture");
    m_commands.push_back({RenderCommandKind::Blit, std::move(source), std::move(target), nullptr, -1});
}

void CommandBuffer::Blit(std::shared_ptr<Texture2D> source, std::shared_ptr<Texture2D> target, const Material& material,
                         int pass) {
    if (!source || !target)
        throw std::invalid_argument("CommandBuffer::Blit: null texture");
    m_commands.push_back({RenderCommandKind::MaterialBlit, std::move(source), std::move(target),
                          std::make_shared<const Material>(material), pass});
}

bool CommandBuffer::Execute() const {
    bool allRan = true;
    for (const auto& command : m_commands) {
        const Texture2D& source = *command.source;
        Texture2D& target = *command.target;
        if (command.kind == RenderCommandKind::MaterialBlit) {
            const auto& shader = command.material->GetShader();
            if (!shader || command.pass < 0 || command.pass >= shader->PassCount()) {
                allRan = false;
                continue;
            }
            shader->Pass(command.pass)(source, target, *command.material);
            continue;
        }
        const FilterMode mode = ModeOf(source);
        const bool sameSize = source.Width() == target.Width() && source.Height() == target.Height();
        for (int y = 0; y < target.Height(); ++y) {
            for (int x = 0; x < target.Width(); ++x) {
                target.SetPixel(x, y,
                                sameSize ? source.GetPixel(x, y)
                                         : SampleTexture(source, (static_cast<float>(x) + 0.5f) / target.Width(),
                                                         (static_cast<float>(y) + 0.5f) / target.Height(), mode));
            }
        }
    }
    return allRan;
}

std::shared_ptr<CommandBuffer> CommandBufferPool::Get(const std::string& name) {
    auto& pool = ThePool();
    std::shared_ptr<CommandBuffer> buffer;
    if (pool.free.empty()) {
        buffer = std::make_shared<CommandBuffer>(name);
    } else {
        buffer = pool.free.back();
        pool.free.pop_back();
        buffer->Clear();
        buffer->SetName(name);
    }
    pool.out.push_back(buffer);
    return buffer;
}

void CommandBufferPool::Release(const std::shared_ptr<CommandBuffer>& buffer) {
    auto& pool = ThePool();
    auto it = std::find(pool.out.begin(), pool.out.end(), buffer);
    if (!buffer || it == pool.out.end())
        return;
    pool.out.erase(it);
    buffer->Clear();
    pool.free.push_back(buffer);
}

int CommandBufferPool::OutCount() {
    return static_cast<int>(ThePool().out.size());
}

} // namespace Platform
