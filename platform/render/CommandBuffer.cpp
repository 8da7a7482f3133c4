/*
 * Records rendering commands into reusable slots and replays those that have an effect without a
 * graphics device: blits and copies on pixels, shader globals and compute parameters. Textures are
 * resolved and materials recorded while a command is being added, and temporary targets are taken
 * and given back at that moment too, so the order of recording calls matters even before Execute.
 * Clear resets the used slots but keeps their storage, and passes recorded materials to a store
 * shared by all lists. The pool lends whole lists out and clears them on return. The pool, the
 * temporaries and the kept materials are static state, emptied by one process reset.
 */
#include "platform/render/CommandBuffer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "platform/engine/detail/TextMap.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"

namespace Platform {
namespace {

// A pooled list is in exactly one of the two vectors: Get moves it to `out`, Release moves it back
// to `free`. Since `out` holds a reference too, a list that is never released stays alive until
// the reset.
struct Pool {
    std::vector<std::shared_ptr<CommandBuffer>> out;
    std::vector<std::shared_ptr<CommandBuffer>> free;
};

Pool& ThePool() {
    // Built on first use, so it exists whenever it is called, whatever the order in which static
    // objects are initialised.
    static Pool pool;
    return pool;
}

// Temporary targets taken by lists, by property id (null once given back: the entry stays, so a target taken
// and released every frame allocates nothing).
std::map<int, std::shared_ptr<RenderTexture>>& Temporaries() {
    // Shared by all lists: a target taken through one list can be resolved, bound or released
    // through another under the same id.
    static std::map<int, std::shared_ptr<RenderTexture>> held;
    return held;
}

// Recorded materials of cleared commands that nothing else held, emptied, by the name of the material they
// recorded: the next recording of that material, from any list (pooled lists come back in any order), takes one
// and copies no name. Bounded, so lists recording materials of ever new names keep nothing past it.
struct KeptRecordings {
    // Limits two things separately: the recordings kept in all, and the distinct names in the map.
    static constexpr std::size_t kMax = 1024;
    detail::TextMap<std::vector<std::shared_ptr<Material>>> byName;
    std::size_t count = 0;
};

KeptRecordings& Kept() {
    static KeptRecordings kept;
    return kept;
}

// Stores a recording under its name, or lets it be destroyed on return when a limit is reached.
// Names stay in the map after their last recording is taken, so once 1024 names are known, a
// recording with a new name is dropped while known names are still accepted as long as `count` is
// below 1024.
void Keep(std::shared_ptr<Material> recording) {
    auto& kept = Kept();
    if (kept.count == KeptRecordings::kMax)
        return;
    auto it = kept.byName.find(recording->GetName());
    if (it == kept.byName.end()) {
        if (kept.byName.size() == KeptRecordings::kMax)
            return;
        it = kept.byName.emplace(recording->GetName(), std::vector<std::shared_ptr<Material>>{}).first;
    }
    recording->DropRecording();
    it->second.push_back(std::move(recording));
    ++kept.count;
}

// The constant exists for its initialiser, which registers the reset during static initialisation;
// its value is not read.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "CommandBufferPool", [] {
        ThePool() = {};
        Temporaries().clear();
        Kept() = {};
    });

// Gives the filter for scaling in Execute. Only a render texture carries a mode of its own; any
// other texture is sampled bilinearly.
FilterMode ModeOf(const Texture2D& texture) {
    const auto* renderTexture = dynamic_cast<const RenderTexture*>(&texture);
    return renderTexture ? renderTexture->GetFilterMode() : FilterMode::Bilinear;
}

// A command's recorded material, kept only when the list alone holds it (Record made it, non-const): emptied, the
// material it recorded owns its block alone again.
void KeepRecording(std::shared_ptr<const Material>& material) {
    // A count above one means someone else still holds the recorded material, so it must not be
    // emptied and only this reference is dropped. A null pointer counts zero and so never reaches
    // Keep, which reads the name.
    if (material.use_count() == 1)
        Keep(std::const_pointer_cast<Material>(std::move(material)));
    material.reset();
}

// The pass names' strings go to the list's spares (a name longer than a short string keeps its buffer).
void RecycleDrawing(DrawingSettings& drawing, std::vector<std::string>& spareNames) {
    // The emptied strings go to a store of the whole list rather than staying in the slot, because
    // the slot may record another kind next time; AddPassName takes them from there.
    static const DrawingSettings kDefault;
    for (auto& name : drawing.shaderPassNames) {
        name.clear();
        spareNames.push_back(std::move(name));
    }
    drawing.shaderPassNames.clear();
    drawing = kDefault; // the emptied vector keeps its storage
}

// Back to the defaults, keeping the storage of the command's text and lists, and dropping what it pointed at.
// This runs for every command of every list, so the kinds most of a frame records (state changes, copies, blits,
// temporaries and draws) reset just the members their recording sets, and the rest reset every member. A recording that
// sets a further member, or a member added to RenderCommand, is reset here too: the reuse test records every kind over
// every kind, and the size check is the reminder.
void Recycle(RenderCommand& command, std::vector<std::string>& spareNames) {
#if defined(__GLIBCXX__) && defined(__x86_64__)
    // Checked for one library and architecture only, because the sizes of strings, vectors and
    // other members differ between standard libraries.
    static_assert(sizeof(RenderCommand) == 504,
                  "a new RenderCommand member: reset it in Recycle, then update the size");
#endif
    static const RenderCommand kDefault;
    // Read before the reset below, as the switch needs the kind that was recorded to know which
    // members were set.
    const RenderCommandKind kind = command.kind;
    command.kind = kDefault.kind;
    switch (kind) {
    case RenderCommandKind::ReleaseTemporaryRT:
        command.id = kDefault.id;
        return;
    // Both kinds use the float member; SetGlobalInt stores its integer there as well.
    case RenderCommandKind::SetGlobalFloat:
    case RenderCommandKind::SetGlobalInt:
        command.id = kDefault.id;
        command.value = kDefault.value;
        return;
    // The two kinds fill the same members: DrawShadows keeps its light index in `id` and its
    // culling sphere in `vector`.
    case RenderCommandKind::SetGlobalVector:
    case RenderCommandKind::DrawShadows:
        command.id = kDefault.id;
        command.vector = kDefault.vector;
        return;
    case RenderCommandKind::SetGlobalMatrix:
        command.id = kDefault.id;
        command.view = kDefault.view;
        return;
    // Dropping the pointer matters beyond tidiness: a cleared slot would otherwise keep the
    // texture alive until it was recorded over.
    case RenderCommandKind::SetGlobalTexture:
        command.id = kDefault.id;
        command.target.reset();
        return;
    case RenderCommandKind::SetGlobalMatrixArray:
        command.id = kDefault.id;
        command.matrices.clear();
        return;
    case RenderCommandKind::SetViewProjectionMatrices:
        command.view = kDefault.view;
        command.projection = kDefault.projection;
        return;
    case RenderCommandKind::EnableKeyword:
    case RenderCommandKind::DisableKeyword:
    case RenderCommandKind::BeginSample:
    case RenderCommandKind::EndSample:
        command.name.clear();
        return;
    case RenderCommandKind::SetViewport:
    case RenderCommandKind::EnableScissorRect:
        command.rect = kDefault.rect;
        return;
    case RenderCommandKind::DisableScissorRect:
        return;
    // A bind without colours does not write `target`, so it relies on this reset to find null
    // there instead of the texture of an earlier command.
    case RenderCommandKind::SetRenderTarget:
        command.target.reset();
        command.colors.clear();
        command.depth = {};
        return;
    case RenderCommandKind::ClearRenderTarget:
        command.clear = kDefault.clear;
        command.clearColor = kDefault.clearColor;
        command.value = kDefault.value;
        return;
    case RenderCommandKind::Blit:
    case RenderCommandKind::CopyTexture:
        command.source.reset();
        command.target.reset();
        return;
    case RenderCommandKind::MaterialBlit:
        command.source.reset();
        command.target.reset();
        KeepRecording(command.material);
        command.pass = kDefault.pass;
        return;
    case RenderCommandKind::GetTemporaryRT:
        command.id = kDefault.id;
        command.target.reset();
        command.descriptor = kDefault.descriptor;
        command.filter = kDefault.filter;
        return;
    // DrawFullScreenMesh records this kind too, without setting a mesh or submesh index. It
    // depends on these resets: a leftover mesh would turn a full-screen draw into a draw of that
    // mesh.
    case RenderCommandKind::DrawMesh:
        command.mesh.reset();
        KeepRecording(command.material);
        command.pass = kDefault.pass;
        command.id = kDefault.id;
        command.view = kDefault.view;
        return;
    case RenderCommandKind::DrawRenderers:
        RecycleDrawing(command.drawing, spareNames);
        command.filtering = kDefault.filtering;
        return;
    // The compute kinds have no case of their own and come here, as does any kind added without
    // one. The full reset below is slower but correct for them whichever members they set.
    default:
        break;
    }
    command.source.reset();
    command.target.reset();
    command.mesh.reset();
    KeepRecording(command.material);
    command.pass = kDefault.pass;
    command.id = kDefault.id;
    command.name.clear();
    command.descriptor = kDefault.descriptor;
    command.filter = kDefault.filter;
    command.colors.clear();
    command.depth = {};
    command.clear = kDefault.clear;
    command.clearColor = kDefault.clearColor;
    command.value = kDefault.value;
    command.vector = kDefault.vector;
    command.view = kDefault.view;
    command.projection = kDefault.projection;
    command.rect = kDefault.rect;
    command.matrices.clear();
    RecycleDrawing(command.drawing, spareNames);
    command.filtering = kDefault.filtering;
    command.compute.reset();
    command.buffer.reset();
    command.groupsX = kDefault.groupsX;
    command.groupsY = kDefault.groupsY;
    command.groupsZ = kDefault.groupsZ;
}

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace

// Samples at normalised coordinates, with texel centres at half steps and edges clamped. With a
// width of 4, u = 0.5 gives x = 1.5, an equal mix of texels 1 and 2; u = 0 gives x = -0.5, where
// texels -1 and 0 both clamp to 0. Width and height must be at least 1, since std::clamp needs a
// lower bound no greater than the upper.
Color SampleTexture(const Texture2D& texture, float u, float v, FilterMode mode) {
    const int w = texture.Width();
    const int h = texture.Height();
    const float x = u * static_cast<float>(w) - 0.5f;
    const float y = v * static_cast<float>(h) - 0.5f;
    auto at = [&](int px, int py) { return texture.GetPixel(std::clamp(px, 0, w - 1), std::clamp(py, 0, h - 1)); };
    // lround takes halves away from zero, so x = 1.5 picks texel 2. At u = 1 and width 4, x = 3.5
    // rounds to 4 and is clamped to 3.
    if (mode == FilterMode::Point)
        return at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    // floor, not a plain cast, which truncates towards zero: x = -0.5 must give cell -1 with
    // weight 0.5. A cast would give cell 0 and weight -0.5, extrapolating beyond the two texels.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const float tx = x - fx;
    const float ty = y - fy;
    // Blends along x in the upper and lower row of the cell, then blends the two results along y.
    return Lerp(Lerp(at(x0, y0), at(x0 + 1, y0), tx), Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
}

// Hands out the next slot, growing the storage only when every slot is in use. The slot holds
// defaults apart from its kind, so recorders write just the members they need. They fill it before
// appending again.
RenderCommand& CommandBuffer::Append(RenderCommandKind kind) {
    if (m_count == m_commands.size())
        m_commands.emplace_back();
    RenderCommand& command = m_commands[m_count++];
    command.kind = kind;
    return command;
}

// Only the first m_count slots need recycling; those past it are already at their defaults. The
// slots themselves stay, so a list refilled with as many commands adds none.
void CommandBuffer::Clear() {
    for (std::size_t i = 0; i < m_count; ++i)
        Recycle(m_commands[i], m_spareNames);
    m_count = 0;
}

// Throws before a slot is taken, so a refused blit leaves the list as it was. No pixels move until
// Execute.
void CommandBuffer::Blit(std::shared_ptr<Texture2D> source, std::shared_ptr<Texture2D> target) {
    if (!source || !target)
        throw std::invalid_argument("CommandBuffer::Blit: null texture");
    RenderCommand& command = Append(RenderCommandKind::Blit);
    command.source = std::move(source);
    command.target = std::move(target);
}

// Gives the command a material object of its own, separate from the caller's. A kept recording of
// the same name is reused if there is one; otherwise a new copy is made. The name may be present
// with an empty vector, since Record takes recordings out but leaves the entry, hence the second
// test.
std::shared_ptr<const Material> CommandBuffer::Record(const Material& material) {
    auto& kept = Kept();
    auto it = kept.byName.find(material.GetName());
    if (it == kept.byName.end() || it->second.empty())
        return std::make_shared<Material>(material);
    std::shared_ptr<Material> recording = std::move(it->second.back());
    it->second.pop_back();
    --kept.count;
    recording->RecordFrom(material);
    return recording;
}

void CommandBuffer::Blit(std::shared_ptr<Texture2D> source, std::shared_ptr<Texture2D> target, const Material& material,
                         int pass) {
    if (!source || !target)
        throw std::invalid_argument("CommandBuffer::Blit: null texture");
    // Done before Append, so that a failure while recording the material leaves no half-filled
    // command behind. The other material recorders keep this order too.
    auto recorded = Record(material);
    RenderCommand& command = Append(RenderCommandKind::MaterialBlit);
    command.source = std::move(source);
    command.target = std::move(target);
    command.material = std::move(recorded);
    // Not checked here: Execute compares the pass with the shader's pass count at the time it
    // runs.
    command.pass = pass;
}

// Runs the commands in recorded order and leaves the list unchanged, so it can be executed again.
// The result is false when at least one material blit had no shader or a pass out of range; such a
// blit is skipped and the rest still run.
bool CommandBuffer::Execute() const {
    bool allRan = true;
    for (const auto& command : Commands()) {
        switch (command.kind) {
        case RenderCommandKind::MaterialBlit: {
            const auto& shader = command.material->GetShader();
            if (!shader || command.pass < 0 || command.pass >= shader->PassCount()) {
                allRan = false;
                continue;
            }
            shader->Pass(command.pass)(*command.source, *command.target, *command.material);
            continue;
        }
        // The break leaves only the switch and reaches the pixel copy below it; the other cases
        // use continue to go on to the next command. CopyTexture shares this path, so it also
        // scales when the sizes differ.
        case RenderCommandKind::Blit:
        case RenderCommandKind::CopyTexture:
            break;
        // Globals change as the list runs, so a shader pass later in the list can read what was
        // set before it. Nothing here restores them when the list ends.
        case RenderCommandKind::SetGlobalTexture:
            ShaderGlobals::SetTexture(command.id, command.target);
            continue;
        case RenderCommandKind::SetGlobalFloat:
            ShaderGlobals::SetFloat(command.id, command.value);
            continue;
        case RenderCommandKind::SetGlobalInt:
            ShaderGlobals::SetInt(command.id, static_cast<int>(command.value));
            continue;
        case RenderCommandKind::SetGlobalVector:
            ShaderGlobals::SetVector(command.id, command.vector);
            continue;
        case RenderCommandKind::SetGlobalMatrix:
            ShaderGlobals::SetMatrix(command.id, command.view);
            continue;
        case RenderCommandKind::SetGlobalMatrixArray:
            ShaderGlobals::SetMatrixArray(command.id, command.matrices);
            continue;
        case RenderCommandKind::EnableKeyword:
            ShaderGlobals::EnableKeyword(command.name);
            continue;
        case RenderCommandKind::DisableKeyword:
            ShaderGlobals::DisableKeyword(command.name);
            continue;
        case RenderCommandKind::SetComputeVectorParam:
            command.compute->SetVector(command.id, command.vector);
            continue;
        // For compute commands `pass` holds the kernel index. DispatchCompute has no case, so
        // parameters are applied but no kernel is run.
        case RenderCommandKind::SetComputeTextureParam:
            command.compute->SetTexture(command.pass, command.id, command.target);
            continue;
        case RenderCommandKind::SetComputeBufferParam:
            command.compute->SetBuffer(command.pass, command.id, command.buffer);
            continue;
        default:
            continue; // recorded only: nothing is drawn headless
        }
        const Texture2D& source = *command.source;
        Texture2D& target = *command.target;
        if (source.Width() == target.Width() && source.Height() == target.Height()) {
            // A blit of a texture onto itself has nothing to copy. The test is needed only here,
            // as one texture cannot have two sizes.
            if (&source != &target)
                target.CopyPixels(source);
            continue;
        }
        const FilterMode mode = ModeOf(source);
        for (int y = 0; y < target.Height(); ++y) {
            for (int x = 0; x < target.Width(); ++x) {
                // Maps the centre of each target pixel into the source. Shrinking 4 columns to 2,
                // target column 0 gives u = 0.25 and x = 0.5, the mean of source columns 0 and 1;
                // column 1 gives u = 0.75 and x = 2.5, the mean of columns 2 and 3.
                target.SetPixel(x, y,
                                SampleTexture(source, (static_cast<float>(x) + 0.5f) / target.Width(),
                                              (static_cast<float>(y) + 0.5f) / target.Height(), mode));
            }
        }
    }
    return allRan;
}

// Turns an identifier into a texture while recording. A direct texture wins over the id; an id
// must name a temporary held at this moment, or the call throws. The command keeps the texture
// found, so taking the same id again later does not redirect it.
std::shared_ptr<Texture2D> CommandBuffer::Resolve(const RenderTargetIdentifier& id) const {
    if (id.texture)
        return id.texture;
    if (auto held = TemporaryTarget(id.nameId))
        return held;
    throw std::invalid_argument("CommandBuffer: no target for id " + std::to_string(id.nameId) + " (" +
                                Shader::PropertyName(id.nameId) + ")");
}

void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    Blit(Resolve(source), Resolve(target));
}

void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target,
                         const Material& material, int pass) {
    Blit(Resolve(source), Resolve(target), material, pass);
}

void CommandBuffer::CopyTexture(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    // Both identifiers are resolved before Append, so an unknown id throws with the list
    // unchanged.
    auto from = Resolve(source);
    auto to = Resolve(target);
    RenderCommand& command = Append(RenderCommandKind::CopyTexture);
    command.source = std::move(from);
    command.target = std::move(to);
}

// Takes the target at once, not in Execute, so that commands recorded next can resolve the id. The
// command itself is only a record of the request.
void CommandBuffer::GetTemporaryRT(int nameId, const RenderTextureDescriptor& descriptor, FilterMode filter) {
    auto texture = RenderTexture::GetTemporary(descriptor.width, descriptor.height, descriptor.depthBufferBits,
                                               descriptor.colorFormat);
    texture->SetFilterMode(filter);
    auto& held = Temporaries()[nameId];
    // Taking an id that is still held gives its earlier target back and puts the new one in its
    // place. The new target is obtained first.
    RenderTexture::ReleaseTemporary(held);
    held = texture;
    RenderCommand& command = Append(RenderCommandKind::GetTemporaryRT);
    command.id = nameId;
    command.target = std::move(texture);
    command.descriptor = descriptor;
    command.filter = filter;
}

// Gives the target back during recording and nulls its entry, so Resolve throws for the id until
// it is taken again. Commands recorded earlier hold their own pointers to the texture. The release
// is recorded even when the id is not held.
void CommandBuffer::ReleaseTemporaryRT(int nameId) {
    auto& held = Temporaries();
    if (auto it = held.find(nameId); it != held.end()) {
        RenderTexture::ReleaseTemporary(it->second);
        it->second.reset();
    }
    Append(RenderCommandKind::ReleaseTemporaryRT).id = nameId;
}

namespace {
// The first colour target's texture when it has one (a bind of a target not yet taken records none).
std::shared_ptr<Texture2D> BoundTexture(const RenderTargetIdentifier& color) {
    if (color.texture)
        return color.texture;
    // Unlike Resolve, this gives null for an id not held, so binding it does not throw.
    return CommandBuffer::TemporaryTarget(color.nameId);
}
} // namespace

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth) {
    BindTargets({&color, 1}, depth);
}

// All SetRenderTarget overloads end here. The identifiers are copied into the slot, and only the
// first colour is also looked up as a texture; further colours and the depth remain identifiers.
void CommandBuffer::BindTargets(std::span<const RenderTargetIdentifier> colors, const RenderTargetIdentifier& depth) {
    RenderCommand& command = Append(RenderCommandKind::SetRenderTarget);
    command.colors.assign(colors.begin(), colors.end());
    command.depth = depth;
    if (!colors.empty())
        command.target = BoundTexture(colors[0]);
}

void CommandBuffer::SetRenderTarget(const std::vector<RenderTargetIdentifier>& colors,
                                    const RenderTargetIdentifier& depth) {
    BindTargets(colors, depth);
}

void CommandBuffer::SetRenderTarget(std::initializer_list<RenderTargetIdentifier> colors,
                                    const RenderTargetIdentifier& depth) {
    // The array behind the initialiser list lives until the full call ends, which is enough
    // because BindTargets copies its elements.
    BindTargets({colors.begin(), colors.size()}, depth);
}

void CommandBuffer::ClearRenderTarget(ClearFlag flags, Color color, float depth) {
    RenderCommand& command = Append(RenderCommandKind::ClearRenderTarget);
    command.clear = flags;
    command.clearColor = color;
    // The clear depth travels in the general float member. Execute does not clear anything.
    command.value = depth;
}

void CommandBuffer::SetGlobalTexture(int nameId, const RenderTargetIdentifier& texture) {
    // The id must be held now, although the global itself changes only in Execute.
    auto resolved = Resolve(texture);
    RenderCommand& command = Append(RenderCommandKind::SetGlobalTexture);
    command.id = nameId;
    command.target = std::move(resolved);
}

void CommandBuffer::SetGlobalFloat(int nameId, float value) {
    RenderCommand& command = Append(RenderCommandKind::SetGlobalFloat);
    command.id = nameId;
    command.value = value;
}

void CommandBuffer::SetGlobalInt(int nameId, int value) {
    RenderCommand& command = Append(RenderCommandKind::SetGlobalInt);
    command.id = nameId;
    // Execute casts this back to int. A float represents every integer of magnitude up to 16777216
    // exactly.
    command.value = static_cast<float>(value);
}

void CommandBuffer::SetGlobalVector(int nameId, Vector4 value) {
    RenderCommand& command = Append(RenderCommandKind::SetGlobalVector);
    command.id = nameId;
    command.vector = value;
}

void CommandBuffer::SetViewport(Rect rect) {
    Append(RenderCommandKind::SetViewport).rect = rect;
}

void CommandBuffer::EnableScissorRect(Rect rect) {
    Append(RenderCommandKind::EnableScissorRect).rect = rect;
}

void CommandBuffer::DisableScissorRect() {
    Append(RenderCommandKind::DisableScissorRect);
}

void CommandBuffer::DrawShadows(int lightIndex, Vector4 cullingSphere) {
    RenderCommand& command = Append(RenderCommandKind::DrawShadows);
    command.id = lightIndex;
    command.vector = cullingSphere;
}

void CommandBuffer::SetGlobalMatrix(int nameId, const Matrix4x4& value) {
    RenderCommand& command = Append(RenderCommandKind::SetGlobalMatrix);
    command.id = nameId;
    command.view = value;
}

void CommandBuffer::SetGlobalMatrixArray(int nameId, const std::vector<Matrix4x4>& values) {
    RenderCommand& command = Append(RenderCommandKind::SetGlobalMatrixArray);
    command.id = nameId;
    // Copies into the vector the slot kept from earlier use, so the caller may change its own
    // values afterwards.
    command.matrices.assign(values.begin(), values.end());
}

void CommandBuffer::EnableShaderKeyword(std::string_view keyword) {
    // The text is copied, so the view need only be valid during the call. Execute switches the
    // keyword globally.
    Append(RenderCommandKind::EnableKeyword).name.assign(keyword);
}

void CommandBuffer::DisableShaderKeyword(std::string_view keyword) {
    Append(RenderCommandKind::DisableKeyword).name.assign(keyword);
}

void CommandBuffer::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
    RenderCommand& command = Append(RenderCommandKind::SetViewProjectionMatrices);
    command.view = view;
    command.projection = projection;
}

// Recorded as a DrawMesh with a null mesh and the default submesh index, which is how the record
// differs from a draw of a real mesh.
void CommandBuffer::DrawFullScreenMesh(const Matrix4x4& model, const Material& material, int pass) {
    auto recorded = Record(material);
    RenderCommand& command = Append(RenderCommandKind::DrawMesh);
    command.view = model;
    command.material = std::move(recorded);
    command.pass = pass;
}

void CommandBuffer::DrawMesh(std::shared_ptr<const Mesh> mesh, const Matrix4x4& matrix, const Material& material,
                             int submeshIndex, int shaderPass) {
    auto recorded = Record(material);
    RenderCommand& command = Append(RenderCommandKind::DrawMesh);
    // The mesh is shared, not copied: changes made to it after recording show through the command,
    // unlike the separately recorded material.
    command.mesh = std::move(mesh);
    command.id = submeshIndex;
    command.view = matrix;
    command.material = std::move(recorded);
    command.pass = shaderPass;
}

void CommandBuffer::BeginSample(std::string_view name) {
    Append(RenderCommandKind::BeginSample).name.assign(name);
}

void CommandBuffer::EndSample(std::string_view name) {
    Append(RenderCommandKind::EndSample).name.assign(name);
}

// Appends a name, preferring a spare string whose buffer can take the text without a new
// allocation. Recycling supplies the spares, so they are there only after a Clear.
void CommandBuffer::AddPassName(std::vector<std::string>& names, std::string_view name) {
    if (m_spareNames.empty()) {
        names.emplace_back(name);
        return;
    }
    names.push_back(std::move(m_spareNames.back()));
    m_spareNames.pop_back();
    names.back().assign(name);
}

// Member by member, so the kept pass-name strings are reused (the size check is the reminder for a new member).
void CommandBuffer::DrawRenderers(const DrawingSettings& drawing, const FilteringSettings& filtering) {
#if defined(__GLIBCXX__) && defined(__x86_64__)
    static_assert(sizeof(DrawingSettings) == 32, "a new DrawingSettings member: copy it here, then update the size");
#endif
    RenderCommand& command = Append(RenderCommandKind::DrawRenderers);
    // Names are appended, not replaced, so this relies on the slot's name list having been emptied
    // by Recycle.
    for (const auto& name : drawing.shaderPassNames)
        AddPassName(command.drawing.shaderPassNames, name);
    command.drawing.sorting = drawing.sorting;
    command.drawing.perObjectData = drawing.perObjectData;
    command.filtering = filtering;
}

// Records a single pass name directly, so a caller need not build a DrawingSettings with its
// vector for one draw.
void CommandBuffer::DrawRenderers(std::string_view shaderPassName, SortingCriteria sorting, PerObjectData perObjectData,
                                  const FilteringSettings& filtering) {
    RenderCommand& command = Append(RenderCommandKind::DrawRenderers);
    AddPassName(command.drawing.shaderPassNames, shaderPassName);
    command.drawing.sorting = sorting;
    command.drawing.perObjectData = perObjectData;
    command.filtering = filtering;
}

// Null means either that the id was never taken or that it was given back; the two are not told
// apart.
std::shared_ptr<RenderTexture> CommandBuffer::TemporaryTarget(int nameId) {
    auto& held = Temporaries();
    auto it = held.find(nameId);
    return it == held.end() ? nullptr : it->second;
}

// Gives back what is still held across all lists. Unlike ReleaseTemporaryRT it records no command,
// and the emptied entries stay for reuse.
void CommandBuffer::ReleaseAllTemporaryTargets() {
    for (auto& [id, texture] : Temporaries())
        if (texture) {
            RenderTexture::ReleaseTemporary(texture);
            texture.reset();
        }
}

std::shared_ptr<CommandBuffer> CommandBufferPool::Get(std::string_view name) {
    auto& pool = ThePool();
    std::shared_ptr<CommandBuffer> buffer;
    if (pool.free.empty()) {
        buffer = std::make_shared<CommandBuffer>(std::string(name));
    } else {
        buffer = std::move(pool.free.back());
        pool.free.pop_back();
        // Release has already cleared the list; clearing again drops anything recorded since then
        // through a pointer the earlier user kept.
        buffer->Clear();
        buffer->SetName(name);
    }
    pool.out.push_back(buffer);
    return buffer;
}

// Accepts only a list that is currently lent out. Null, a list made outside the pool and a second
// release are ignored, so a list cannot enter `free` twice and be lent to two users.
void CommandBufferPool::Release(const std::shared_ptr<CommandBuffer>& buffer) {
    auto& pool = ThePool();
    auto it = std::find(pool.out.begin(), pool.out.end(), buffer);
    if (!buffer || it == pool.out.end())
        return;
    buffer->Clear();
    pool.free.push_back(std::move(*it));
    pool.out.erase(it);
}

int CommandBufferPool::OutCount() {
    return static_cast<int>(ThePool().out.size());
}

namespace {
// Called before a slot is taken, so a null shader leaves the list unchanged.
void CheckCompute(const std::shared_ptr<ComputeShader>& shader) {
    if (!shader)
        throw std::invalid_argument("shader");
}
} // namespace

// Fills what the compute commands have in common. Callers pass -1 for whichever part does not
// apply: a vector parameter has no kernel, and a dispatch has no property id.
RenderCommand& CommandBuffer::AppendCompute(RenderCommandKind kind, std::shared_ptr<ComputeShader> shader, int kernel,
                                            int id) {
    RenderCommand& command = Append(kind);
    command.compute = std::move(shader);
    command.pass = kernel;
    command.id = id;
    return command;
}

void CommandBuffer::SetComputeVectorParam(std::shared_ptr<ComputeShader> shader, int nameId, Vector4 value) {
    CheckCompute(shader);
    AppendCompute(RenderCommandKind::SetComputeVectorParam, std::move(shader), -1, nameId).vector = value;
}

void CommandBuffer::SetComputeTextureParam(std::shared_ptr<ComputeShader> shader, int kernel, int nameId,
                                           const RenderTargetIdentifier& texture) {
    CheckCompute(shader);
    auto resolved = Resolve(texture);
    AppendCompute(RenderCommandKind::SetComputeTextureParam, std::move(shader), kernel, nameId).target =
        std::move(resolved);
}

void CommandBuffer::SetComputeBufferParam(std::shared_ptr<ComputeShader> shader, int kernel, int nameId,
                                          std::shared_ptr<ComputeBuffer> buffer) {
    CheckCompute(shader);
    if (!buffer)
        throw std::invalid_argument("buffer");
    // The command shares ownership, which keeps the buffer alive until the list is cleared.
    AppendCompute(RenderCommandKind::SetComputeBufferParam, std::move(shader), kernel, nameId).buffer =
        std::move(buffer);
}

void CommandBuffer::DispatchCompute(std::shared_ptr<ComputeShader> shader, int kernel, int groupsX, int groupsY,
                                    int groupsZ) {
    CheckCompute(shader);
    // Each dimension needs at least one group; zero or a negative count is refused before anything
    // is recorded.
    if (groupsX < 1 || groupsY < 1 || groupsZ < 1)
        throw std::invalid_argument("threadGroups");
    RenderCommand& command = AppendCompute(RenderCommandKind::DispatchCompute, std::move(shader), kernel, -1);
    command.groupsX = groupsX;
    command.groupsY = groupsY;
    command.groupsZ = groupsZ;
}

} // namespace Platform
