/*
 * Blends volume settings into one shared stack and runs custom post effects from it. Registering a
 * type puts an instance on the manager's stack; each Update resets those instances to the
 * registered defaults and then layers the global volumes' overridden parameters on top.
 * CustomPostProcessPass later reads the same stack to find its active effects, so it sees the
 * result of the last Update. Components are matched by exact type and their parameters by index,
 * which is why a component's parameter order must stay fixed.
 */
#include "platform/render/Volume.h"

#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

// Initialised for its side effect, which registers the reset. The reset assigns an empty manager
// over the existing one, so references from instance() stay valid but their contents are gone.
[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(
    ProcessReset::Layer::Platform, "VolumeManager", [] { VolumeManager::instance() = VolumeManager(); });

// The match is on the exact dynamic type, so asking for a base class does not find a derived
// component. Null entries are skipped.
std::shared_ptr<VolumeComponent> FindType(const std::vector<std::shared_ptr<VolumeComponent>>& list,
                                          std::type_index type) {
    for (const auto& c : list)
        if (c && c->Type() == type)
            return c;
    return nullptr;
}

void CopyParameters(const VolumeComponent& from, VolumeComponent& to, bool withOverride) {
    const auto& src = from.parameters();
    const auto& dst = to.parameters();
    // Stops at the shorter list, and SetValue leaves a parameter of another value type unchanged,
    // so mismatched components are copied only in part.
    for (std::size_t j = 0; j < src.size() && j < dst.size(); ++j) {
        if (withOverride)
            dst[j]->overrideState = src[j]->overrideState;
        dst[j]->SetValue(*src[j]);
    }
}

} // namespace

const std::string& VolumeProfile::ProfileName() {
    if (_profileName.empty())
        _profileName = GetName();
    return _profileName;
}

std::shared_ptr<VolumeComponent> VolumeProfile::GetComponent(std::type_index type) const {
    return FindType(components, type);
}

void VolumeProfile::CopyFrom(const VolumeProfile* from) {
    if (!from)
        throw std::invalid_argument("VolumeProfile::CopyFrom: from");
    for (const auto& c : from->components) {
        if (!c)
            continue;
        auto target = GetComponent(c->Type());
        if (!target) {
            target = c->CreateInstance();
            components.push_back(target);
        }
        target->active = c->active;
        CopyParameters(*c, *target, true);
    }
    // When both lists hold one component per type and no nulls, the loop above has left every type
    // of `from` here, so equal sizes mean there is nothing extra to remove.
    if (components.size() != from->components.size()) {
        // Walks backwards so that an erase shifts only entries already visited.
        for (std::size_t i = components.size(); i-- > 0;)
            if (!components[i] || !from->GetComponent(components[i]->Type()))
                components.erase(components.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::shared_ptr<VolumeComponent> VolumeStack::GetComponent(std::type_index type) const {
    return FindType(components, type);
}

const char* MotionBlurModeName(MotionBlurMode mode) {
    return mode == MotionBlurMode::CameraOnly         ? "CameraOnly"
           : mode == MotionBlurMode::CameraAndObjects ? "CameraAndObjects"
                                                      : "";
}

void VolumeStack::ReportMismatch(std::type_index type) {
    Log::Error(std::string("VolumeStack: the component kept for ") + type.name() + " is of another type");
}

VolumeManager& VolumeManager::instance() {
    static VolumeManager manager;
    return manager;
}

void VolumeManager::Register(std::shared_ptr<VolumeComponent> defaults) {
    // The first registration of a type wins; a later one is ignored, values included.
    if (!defaults || FindType(m_defaults, defaults->Type()))
        return;
    defaults->SetAllOverridesTo(false);
    // The stack gets its own instance, so blending never alters the defaults. Until the first
    // ReplaceData it holds the constructor's values, not those of `defaults`.
    m_stack.components.push_back(defaults->CreateInstance());
    m_defaults.push_back(std::move(defaults));
}

void VolumeManager::AddVolume(std::shared_ptr<Volume> volume) {
    if (volume)
        m_volumes.push_back(std::move(volume));
}

void VolumeManager::RemoveVolume(const std::shared_ptr<Volume>& volume) {
    // Compares pointers and removes every matching entry, so a volume added twice is gone after
    // one call.
    std::erase(m_volumes, volume);
}

void VolumeManager::ReplaceData() {
    ++m_replaceDataCount;
    for (const auto& d : m_defaults) {
        auto target = m_stack.GetComponent(d->Type());
        if (!target)
            continue;
        // Cleared before blending so that, after Update, a set flag means some volume overrode
        // that parameter in this round.
        for (auto* p : target->parameters())
            p->overrideState = false;
        CopyParameters(*d, *target, false);
    }
}

void VolumeManager::Update() {
    ReplaceData();
    // Sorting a copy keeps volumes() in the order added. The sort is stable, so among equal
    // priorities the volume added last blends last.
    auto volumes = m_volumes;
    std::stable_sort(volumes.begin(), volumes.end(),
                     [](const auto& a, const auto& b) { return a->priority < b->priority; });
    for (const auto& v : volumes) {
        if (!v->isGlobal || !v->sharedProfile || v->weight <= 0)
            continue;
        const float t = std::clamp(v->weight, 0.0f, 1.0f);
        for (const auto& c : v->sharedProfile->components) {
            if (!c || !c->active)
                continue;
            auto target = m_stack.GetComponent(c->Type());
            if (!target) {
                Log::Error("VolumeManager: profile \"" + v->sharedProfile->ProfileName() +
                           "\" holds a component of a type the stack does not know");
                continue;
            }
            const auto& src = c->parameters();
            const auto& dst = target->parameters();
            for (std::size_t j = 0; j < src.size() && j < dst.size(); ++j) {
                if (!src[j]->overrideState)
                    continue;
                dst[j]->overrideState = true;
                // Blends from the value already on the stack, so volumes accumulate: a float
                // default of 0, then 10 at weight 0.5, then 20 at weight 0.5 gives 5 and then
                // 12.5. At weight 1 the last volume replaces what came before.
                dst[j]->Interp(*dst[j], *src[j], t);
            }
        }
    }
}

CustomPostProcessPass::CustomPostProcessPass(EPostProcessEvent env) : m_env(env) {
    renderPassEvent = env == EPostProcessEvent::BeforeStack ? RenderPassEvent::BeforeRenderingPostProcessing
                                                            : RenderPassEvent::AfterRenderingPostProcessing;
}

std::shared_ptr<CustomPostProcessPass> CustomPostProcessPass::Before() {
    static auto pass = std::make_shared<CustomPostProcessPass>(EPostProcessEvent::BeforeStack);
    return pass;
}

std::shared_ptr<CustomPostProcessPass> CustomPostProcessPass::After() {
    static auto pass = std::make_shared<CustomPostProcessPass>(EPostProcessEvent::AfterStack);
    return pass;
}

void CustomPostProcessPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
    std::vector<std::shared_ptr<CustomPostProcessComponent>> effects;
    for (const auto& c : VolumeManager::instance().stack().components)
        if (auto custom = std::dynamic_pointer_cast<CustomPostProcessComponent>(c))
            if (custom->Env() == m_env && custom->IsActive())
                effects.push_back(custom);
    // Leaves before any buffer or temporary target is taken, so an idle pass costs only the scan.
    if (effects.empty())
        return;
    auto& cameraData = renderingData.cameraData;
    const auto& colour = cameraData.targetTexture;
    auto cmd = CommandBufferPool::Get(kBufferName);
    auto source = RenderTexture::GetTemporary(colour->Width(), colour->Height(), 0, colour->Format());
    auto destination = RenderTexture::GetTemporary(colour->Width(), colour->Height(), 0, colour->Format());
    cmd->Blit(colour, source);
    // `source` holds the latest image throughout. An effect returning true has its output swapped
    // in; after a false, the next effect reads the same image and may overwrite `destination`. The
    // last blit therefore takes `source`, whichever of the two targets that now is.
    for (const auto& effect : effects)
        if (effect->Execute(cameraData, *cmd, source, destination))
            std::swap(source, destination);
    cmd->Blit(source, colour);
    // The recorded commands refer to both temporaries, so they are handed to the context before
    // the buffer and the targets are released.
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
    RenderTexture::ReleaseTemporary(source);
    RenderTexture::ReleaseTemporary(destination);
}

} // namespace Platform
