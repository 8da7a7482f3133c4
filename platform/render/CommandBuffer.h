// platform/render/CommandBuffer.h
//
// CommandBuffer — a named list of recorded render commands: plain copies (Blit, CopyTexture) and material blits
// (a shader pass run from a source into a target), and the pipeline's other operations, which are recorded for
// tests to read and, where they have a CPU meaning, run: temporary targets taken and released under a property
// id (taken when recorded, so later commands of the list name them; the texture is the pool's), target binds
// (one or two colour targets with a depth target), clears, global texture, float, int and vector writes (into
// ShaderGlobals when the list runs), view and projection matrices, the full-screen mesh draw, profiling scopes
// and draws of culled renderers with their drawing and filtering settings (nothing is drawn headless), and compute
// work: a compute shader's vector, texture and buffer parameters (bound on the shader when the list runs) and its
// dispatches (recorded with their thread-group counts; nothing runs headless). Recording only
// appends; nothing happens until a render context executes the list, and then the commands run in recording order on
// the textures' CPU pixels. A material blit runs with the material's properties as they were when it was recorded (the
// GPU reads a command's constants when it is recorded too), so one material can drive passes with different values in
// one list. CommandBufferPool — named lists for reuse: Get gives a cleared list with the name, Release takes it back.
// SampleTexture — the sampler the copies and the CPU shader passes share (clamped, texel centres at half steps).
// Storage: a cleared list keeps its commands' storage (their texts and lists, emptied, and what they pointed at
// dropped), so a list recorded again each frame allocates nothing once it has held as much.
// Threads: main thread only. The process reset empties the pool.
#pragma once
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/RenderingSettings.h"

namespace Platform {

class ComputeBuffer;
class ComputeShader;
class Material;
class Mesh;

enum class RenderCommandKind {
    Blit,
    MaterialBlit,
    GetTemporaryRT,
    ReleaseTemporaryRT,
    SetRenderTarget,
    ClearRenderTarget,
    CopyTexture,
    SetGlobalTexture,
    SetGlobalFloat,
    SetGlobalInt,
    SetGlobalVector,
    SetViewProjectionMatrices,
    DrawMesh,
    BeginSample,
    EndSample,
    DrawRenderers,
    EnableKeyword,
    DisableKeyword,
    SetGlobalMatrix,
    SetGlobalMatrixArray,
    SetViewport,
    EnableScissorRect,
    DisableScissorRect,
    DrawShadows,
    SetComputeVectorParam,
    SetComputeTextureParam,
    SetComputeBufferParam,
    DispatchCompute,
};

struct RenderCommand {
    RenderCommandKind kind = RenderCommandKind::Blit;
    std::shared_ptr<Texture2D> source;
    std::shared_ptr<Texture2D> target;
    // A mesh draw's mesh (its sub-mesh in `id`, its model matrix in `view`).
    std::shared_ptr<const Mesh> mesh;
    // The material blit's material as recorded (a copy of its properties) and its pass.
    std::shared_ptr<const Material> material;
    int pass = -1;
    // The property id of a temporary target or global value; the profiling scope's name.
    int id = -1;
    std::string name;
    RenderTextureDescriptor descriptor;
    FilterMode filter = FilterMode::Bilinear;
    std::vector<RenderTargetIdentifier> colors;
    RenderTargetIdentifier depth;
    ClearFlag clear = ClearFlag::None;
    Color clearColor{0, 0, 0, 0};
    float value = 0;
    Vector4 vector{0, 0, 0, 0};
    Matrix4x4 view = Matrix4x4::Identity();
    Matrix4x4 projection = Matrix4x4::Identity();
    // A viewport or scissor rectangle; a shadow draw's culling sphere (centre, radius) in `vector`, its light in `id`.
    Rect rect;
    // A global matrix array write (the single matrix goes in `view`).
    std::vector<Matrix4x4> matrices;
    DrawingSettings drawing;
    FilteringSettings filtering;
    // Compute work: the shader, the kernel (in `pass`), a bound buffer, and a dispatch's thread-group counts.
    std::shared_ptr<ComputeShader> compute;
    std::shared_ptr<ComputeBuffer> buffer;
    int groupsX = 0, groupsY = 0, groupsZ = 0;
};

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : m_name(std::move(name)) {}

    const std::string& GetName() const { return m_name; }
    // Assigned in place: a pooled list renamed each frame keeps its storage.
    void SetName(std::string_view name) { m_name.assign(name); }

    // Copies `source` into `target`, resampled when the sizes differ. Null textures throw std::invalid_argument.
    void Blit(std::shared_ptr<Texture2D> source, std::shared_ptr<Texture2D> target);
    // Runs pass `pass` of the material's shader from `source` into `target`. Null arguments throw
    // std::invalid_argument.
    void Blit(std::shared_ptr<Texture2D> source, std::shared_ptr<Texture2D> target, const Material& material, int pass);
    // Blits between identifiers; an identifier of no texture and no temporary target taken throws
    // std::invalid_argument.
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target);
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target, const Material& material,
              int pass);
    void CopyTexture(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target);

    // Takes a pooled render texture of the description under `nameId` (one already held under it goes back
    // first). A size below 1 throws std::invalid_argument and records nothing.
    void GetTemporaryRT(int nameId, const RenderTextureDescriptor& descriptor, FilterMode filter = FilterMode::Point);
    // Gives the texture held under `nameId` back; recorded also when none is held (as the engine allows).
    void ReleaseTemporaryRT(int nameId);
    void SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth = {});
    void SetRenderTarget(const std::vector<RenderTargetIdentifier>& colors, const RenderTargetIdentifier& depth);
    // A braced list of colour targets binds without a vector to build.
    void SetRenderTarget(std::initializer_list<RenderTargetIdentifier> colors, const RenderTargetIdentifier& depth);
    // The depth value is kept in the command's `value` (1 unless given: reversed-depth devices clear to 0).
    void ClearRenderTarget(ClearFlag flags, Color color, float depth = 1.0f);
    void SetGlobalTexture(int nameId, const RenderTargetIdentifier& texture);
    void SetGlobalFloat(int nameId, float value);
    void SetGlobalInt(int nameId, int value);
    void SetGlobalVector(int nameId, Vector4 value);
    void SetGlobalMatrix(int nameId, const Matrix4x4& value);
    void SetGlobalMatrixArray(int nameId, const std::vector<Matrix4x4>& values);
    // Global keywords switched when the list runs (the keyword text is the command's name).
    void EnableShaderKeyword(std::string_view keyword);
    void DisableShaderKeyword(std::string_view keyword);
    void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);
    void SetViewport(Rect rect);
    void EnableScissorRect(Rect rect);
    void DisableScissorRect();
    // Draws the shadow casters of visible light `lightIndex` with the shaders' shadow-caster pass, limited to the
    // split's culling sphere (recorded only: nothing is drawn headless).
    void DrawShadows(int lightIndex, Vector4 cullingSphere);
    // The pipeline's full-screen triangle pair drawn with `material` (recorded with its properties as they are).
    void DrawFullScreenMesh(const Matrix4x4& model, const Material& material, int pass = 0);
    // One mesh drawn with `matrix` (recorded with the material's properties as they are; nothing drawn headless).
    void DrawMesh(std::shared_ptr<const Mesh> mesh, const Matrix4x4& matrix, const Material& material,
                  int submeshIndex = 0, int shaderPass = 0);
    void BeginSample(std::string_view name);
    void EndSample(std::string_view name);
    // The settings are copied into the command's kept storage; the one-tag form takes the common case without a
    // settings value to build.
    void DrawRenderers(const DrawingSettings& drawing, const FilteringSettings& filtering);
    void DrawRenderers(std::string_view shaderPassName, SortingCriteria sorting, PerObjectData perObjectData,
                       const FilteringSettings& filtering);
    // Compute parameters, set on the shader when the list runs (a texture on the one kernel, as a buffer). A null
    // shader (or buffer) throws std::invalid_argument and records nothing.
    void SetComputeVectorParam(std::shared_ptr<ComputeShader> shader, int nameId, Vector4 value);
    void SetComputeTextureParam(std::shared_ptr<ComputeShader> shader, int kernel, int nameId,
                                const RenderTargetIdentifier& texture);
    void SetComputeBufferParam(std::shared_ptr<ComputeShader> shader, int kernel, int nameId,
                               std::shared_ptr<ComputeBuffer> buffer);
    // Runs `kernel` over the thread groups (recorded only). A null shader or a count below 1 throws
    // std::invalid_argument and records nothing.
    void DispatchCompute(std::shared_ptr<ComputeShader> shader, int kernel, int groupsX, int groupsY, int groupsZ);

    // The texture a list took under `nameId` and has not released, or null.
    static std::shared_ptr<RenderTexture> TemporaryTarget(int nameId);
    // Releases every temporary target still held (the pipeline does this at the end of a camera).
    static void ReleaseAllTemporaryTargets();

    void Clear();
    std::span<const RenderCommand> Commands() const { return {m_commands.data(), m_count}; }

    // Runs the commands in order. A material blit whose material has no shader or no such pass leaves its
    // target as it was (a GPU draws nothing for it) and returns false at the end; true when every command ran.
    bool Execute() const;

private:
    std::shared_ptr<Texture2D> Resolve(const RenderTargetIdentifier& id) const;
    // The next command, in its default state but for `kind`: a kept one when there is one. Callers do what may
    // throw first, so a failed recording leaves nothing behind.
    RenderCommand& Append(RenderCommandKind kind);
    // Append for compute work: the shader, the kernel (kept in `pass`) and the property id.
    RenderCommand& AppendCompute(RenderCommandKind kind, std::shared_ptr<ComputeShader> shader, int kernel, int id);
    void BindTargets(std::span<const RenderTargetIdentifier> colors, const RenderTargetIdentifier& depth);
    // Appends `name` to a draw's pass names in a spare string when there is one.
    void AddPassName(std::vector<std::string>& names, std::string_view name);
    // `material` as recorded now: a kept recording of a material of its name (from any list: pooled lists come
    // back in any order) made to share its property block, when there is one.
    static std::shared_ptr<const Material> Record(const Material& material);
    std::string m_name;
    // The first m_count are the list; the rest are kept storage in their default state.
    std::vector<RenderCommand> m_commands;
    std::size_t m_count = 0;
    // Pass-name strings of cleared draws, kept for the next ones.
    std::vector<std::string> m_spareNames;
};

class CommandBufferPool {
public:
    static std::shared_ptr<CommandBuffer> Get(std::string_view name);
    // Nothing for null or a list that is not out of the pool.
    static void Release(const std::shared_ptr<CommandBuffer>& buffer);
    static int OutCount();
};

// The colour at (u, v) in 0..1 (clamped to the edge). Point takes the nearest texel, the other modes blend the
// four around it.
Color SampleTexture(const Texture2D& texture, float u, float v, FilterMode mode);

} // namespace Platform
