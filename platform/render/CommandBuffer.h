// platform/render/CommandBuffer.h
//
// CommandBuffer — a named list of recorded render commands: plain copies (Blit) and material blits (a shader
// pass run from a source into a target). Recording only appends; nothing happens until a render context
// executes the list, and then the commands run in recording order on the textures' CPU pixels. A material blit
// runs with the material's properties as they were when it was recorded (the GPU reads a command's constants
// when it is recorded too), so one material can drive passes with different values in one list.
// CommandBufferPool — named lists for reuse: Get gives a cleared list with the name, Release takes it back.
// SampleTexture — the sampler the copies and the CPU shader passes share (clamped, texel centres at half steps).
// Threads: main thread only. The process reset empties the pool.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/RenderTexture.h"

namespace Platform {

class Material;

enum class RenderCommandKind { Blit, MaterialBlit };

struct RenderCommand {
    RenderCommandKind kind = RenderCommandKind::Blit;
    std::shared_ptr<Texture2D> source;
    std::shared_ptr<Texture2D> target;
    // The material blit's material as recorded (a copy of its properties) and its pass.
    std::shared_ptr<const Material> material;
    int pass = -1;
};

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : m_name(std::move(name)) {}

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // Copies `source` into `target`, resampled when the sizes differ. Null textures throw std::invalid_argument.
    void Blit(std::shared_ptr<Texture2D> source, std::shared_ptr<Texture2D> target);
    // Runs pass `pass` of the material's shader from `source` into `target`. Null arguments throw
    // std::invalid_argument.
    void Blit(std::shared_ptr<Texture2D> source, std::shared_ptr<Texture2D> target, const Material& material, int pass);
    void Clear() { m_commands.clear(); }
    const std::vector<RenderCommand>& Commands() const { return m_commands; }

    // Runs the commands in order. A material blit whose material has no shader or no such pass leaves its
    // target as it was (a GPU draws nothing for it) and returns false at the end; true when every command ran.
    bool Execute() const;

private:
    std::string m_name;
    std::vector<RenderCommand> m_commands;
};

class CommandBufferPool {
public:
    static std::shared_ptr<CommandBuffer> Get(const std::string& name);
    // Nothing for null or a list that is not out of the pool.
    static void Release(const std::shared_ptr<CommandBuffer>& buffer);
    static int OutCount();
};

// The colour at (u, v) in 0..1 (clamped to the edge). Point takes the nearest texel, the other modes blend the
// four around it.
Color SampleTexture(const Texture2D& texture, float u, float v, FilterMode mode);

} // namespace Platform
