/*
 * Evaluates a cyclic timeline of volume profiles: a position from 0 to 1 goes in, and the caller's
 * profile is filled with blended parameters. PrepareParamDict sorts the key frames and flattens
 * them into one list of overriding keys per component kind and parameter; GetProfileByTime
 * searches those lists through FindKeys and blends the two neighbours. Validate reads the same
 * tables, so they must be prepared before it runs. The tables hold copied times and raw pointers
 * into the key frames' components, which is why a change to the frames calls for preparing them
 * again.
 */
#include "time-of-day/volume/VolumeCycleProfile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "platform/bundles/detail/FormatText.h"
#include "platform/engine/Math.h"
#include "platform/log/Log.h"

namespace Elvora {

using Platform::detail::FormatText;

namespace {
// Draws from one counter shared by all key frames, starting at 1. Only uniqueness matters and no
// other memory depends on the order, so relaxed ordering is enough.
std::uint64_t NextIdentity() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

CycleKeyFrame::CycleKeyFrame() : m_identity(NextIdentity()) {}

// Takes a fresh identity instead of the source's, so FrameComparison can still order a frame
// against its copy when their times match. A null key profile stays null.
CycleKeyFrame::CycleKeyFrame(const CycleKeyFrame& frame)
    : Name(frame.Name), KeyProfile(frame.KeyProfile ? frame.KeyProfile->DeepCopy() : nullptr), Time(frame.Time),
      m_identity(NextIdentity()) {}

// Returns null and leaves the key profile as it was when there is none or when the kind is already
// there. A component added here takes part in evaluation once the cycle's tables are next
// prepared.
std::shared_ptr<VolumeComponent> CycleKeyFrame::AddComponent(int compIndex, bool overrides) {
    if (!KeyProfile) {
        Platform::Log::Warning(kNoKeyProfile);
        return nullptr;
    }
    if (KeyProfile->Has(compIndex)) {
        Platform::Log::Warning(FormatText(kKindExisted, {VolumeComponent::KindName(compIndex)}));
        return nullptr;
    }
    return KeyProfile->Add(compIndex, overrides);
}

VolumeParameter* CycleKeyFrame::GetParameter(int compIndex, int paramIndex) const {
    if (!KeyProfile || !KeyProfile->Has(compIndex))
        return nullptr;
    const auto& params = KeyProfile->Components[compIndex]->parameters();
    if (paramIndex < 0 || paramIndex >= static_cast<int>(params.size()) || !params[paramIndex]->overrideState())
        return nullptr;
    return params[paramIndex];
}

// Returns 0 only when the identities match as well; of two frames at about the same time, the one
// with the lower number, created earlier, comes first.
int VolumeCycleProfile::FrameComparison(const CycleKeyFrame& x, const CycleKeyFrame& y) {
    if (Platform::Mathf::Approximately(x.Time, y.Time)) {
        if (x.IdentityHash() == y.IdentityHash())
            return 0;
        return x.IdentityHash() < y.IdentityHash() ? -1 : 1;
    }
    return x.Time < y.Time ? -1 : 1;
}

void VolumeCycleProfile::SortKeyFrame() {
    // Insertion sort: the lists are short, and a tolerance-based comparison is no strict ordering for std::sort.
    for (std::size_t i = 1; i < KeyFrameList.size(); ++i) {
        auto frame = KeyFrameList[i];
        std::size_t j = i;
        // For times 0.2, 0.8, 0.5 the last frame shifts 0.8 up one slot and stops at 0.2, landing
        // between them.
        while (j > 0 && FrameComparison(*frame, *KeyFrameList[j - 1]) < 0) {
            KeyFrameList[j] = KeyFrameList[j - 1];
            --j;
        }
        KeyFrameList[j] = std::move(frame);
    }
}

std::shared_ptr<CycleKeyFrame> VolumeCycleProfile::InsertKeyFrame(int index) {
    auto frame = std::make_shared<CycleKeyFrame>();
    frame->KeyProfile = std::make_shared<VolumeProfile>();
    const int count = static_cast<int>(KeyFrameList.size());
    if (count > 0) {
        // The new frame lands halfway to its neighbours, with 0 and 1 as the outer limits. With
        // frames at 0.2 and 0.6, index 0 gives 0.1, index 1 gives 0.4 and index 2 gives 0.8; in an
        // empty list the time stays 0.
        if (index >= count)
            frame->Time = (KeyFrameList.back()->Time + 1) * 0.5f;
        else if (index <= 0)
            frame->Time = KeyFrameList.front()->Time * 0.5f;
        else
            frame->Time = (KeyFrameList[index - 1]->Time + KeyFrameList[index]->Time) * 0.5f;
    }
    if (index >= count)
        KeyFrameList.push_back(frame);
    else
        KeyFrameList.insert(KeyFrameList.begin() + std::max(index, 0), frame);
    return frame;
}

void VolumeCycleProfile::PrepareParamDict() {
    // Sorting comes first because the lists below are filled in this order and FindKeys relies on
    // ascending times.
    SortKeyFrame();
    _compTypes.clear();
    _compIndexVaildFlags.fill(false);
    for (auto& entry : _paramLists)
        entry.clear();
    _paramListPresent.fill(false);
    // One pass in sorted order: the kinds and classes present, and per parameter the key frames overriding it.
    for (const auto& frame : KeyFrameList) {
        if (!frame || !frame->KeyProfile)
            continue;
        for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind) {
            if (!frame->KeyProfile->Has(kind))
                continue;
            const VolumeComponent& component = *frame->KeyProfile->Components[kind];
            _compTypes.insert(Platform::Reflection::TypeRegistry::Find(typeid(component)));
            _compIndexVaildFlags[kind] = true;
            const auto& params = component.parameters();
            for (std::size_t j = 0; j < params.size(); ++j) {
                if (!params[j]->overrideState())
                    continue;
                auto& entry = _paramLists[kind];
                // The first frame that overrides anything of this kind sizes the table, one list
                // per parameter; a parameter that no frame overrides keeps an empty list.
                if (!_paramListPresent[kind]) {
                    entry.assign(params.size(), {});
                    _paramListPresent[kind] = true;
                }
                if (j < entry.size())
                    entry[j].push_back({frame->Time, params[j]});
            }
        }
    }
    for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind) {
        const auto& lists = _paramLists[kind];
        // A parameter without keys makes the sizes differ, or leaves the first list empty, so a
        // shared kind has keys for each of its parameters. Times are compared exactly, which works
        // because parameters of one frame carry copies of the same float.
        bool shared = _paramListPresent[kind] && !lists.empty() && !lists.front().empty();
        for (std::size_t j = 1; shared && j < lists.size(); ++j)
            shared = lists[j].size() == lists.front().size() &&
                     std::equal(lists[j].begin(), lists[j].end(), lists.front().begin(),
                                [](const KeyParameter& a, const KeyParameter& b) { return a.time == b.time; });
        _sharedKeyTimes[kind] = shared;
    }
}

// Needs a non-empty list; the caller skips empty ones. The previous key is the last one at or
// before t, because the search looks for the first time strictly greater.
VolumeCycleProfile::KeyPair VolumeCycleProfile::FindKeys(const std::vector<KeyParameter>& frames, float t) {
    std::size_t nextIndex = frames.size();
    for (std::size_t k = 0; k < frames.size(); ++k) {
        if (frames[k].time > t) {
            nextIndex = k;
            break;
        }
    }
    KeyPair pair{};
    // Past the last key the cycle wraps to the first. With keys at 0.2 and 0.8, t = 0.9 gives d =
    // 0.1 and span = -0.6 + 1 = 0.4, so the factor is 0.25; t = 0.1 gives d = -0.7 + 1 = 0.3 and a
    // factor of 0.75.
    if (nextIndex == frames.size()) {
        pair.prev = frames.size() - 1;
        pair.next = 0;
    } else {
        pair.next = nextIndex;
        pair.prev = nextIndex == 0 ? frames.size() - 1 : nextIndex - 1;
    }
    float d = t - frames[pair.prev].time;
    if (d < 0)
        d += 1;
    float span = frames[pair.next].time - frames[pair.prev].time;
    // Zero counts as a full turn too: a single key is its own neighbour, and the span of 1 avoids
    // a division by zero.
    if (span <= 0)
        span += 1;
    pair.factor = d / span;
    return pair;
}

// Rebuilds the error text from the prepared tables, adding one entry for each parameter that has
// no overriding key.
void VolumeCycleProfile::Validate() {
    ErrorInProfile = false;
    ErrorStr.clear();
    for (const auto* type : _compTypes) {
        if (!type)
            continue;
        const int kind = VolumeComponentUtility::CompTypeToEnumIndex(type);
        const auto& fields = VolumeComponentUtility::FieldsOf(type);
        for (std::size_t j = 0; j < fields.size(); ++j) {
            if (!_paramListPresent[kind] || j >= _paramLists[kind].size() || _paramLists[kind][j].empty()) {
                ErrorInProfile = true;
                ErrorStr += FormatText(kMissingValue, {type->Name(), fields[j].name});
            }
        }
    }
}

void VolumeCycleProfile::GetProfileByTime(float cycleProgress, VolumeProfile& profile) {
    if (!isInited) {
        PrepareParamDict();
        isInited = true;
    }
    // Both ends of the range give the same blend: with keys at 0.2 and 0.8, t = 0 and t = 1 each
    // lie halfway from the last key to the first.
    const float t = std::clamp(cycleProgress, 0.0f, 1.0f);
    for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind) {
        // A kind absent from the cycle is removed, so a reused output profile does not keep it
        // from an earlier use.
        if (!_compIndexVaildFlags[kind]) {
            profile.Remove(kind);
            continue;
        }
        VolumeComponent* out; // the profile holds it
        if (profile.Has(kind)) {
            out = profile.Components[kind].get();
            out->SetAllOverridesTo(true);
        } else {
            out = profile.Add(kind, true).get();
        }
        if (!out)
            continue;
        // The kind is present but no frame overrides any of its parameters, so the output
        // component keeps the values it already had.
        if (!_paramListPresent[kind]) {
            Platform::Log::Error(FormatText(kMissingKind, {VolumeComponent::KindName(kind)}));
            continue;
        }
        const auto& outParams = out->parameters();
        const auto& lists = _paramLists[kind];
        const bool shared = _sharedKeyTimes[kind];
        const KeyPair sharedKeys = shared ? FindKeys(lists.front(), t) : KeyPair{};
        for (std::size_t i = 0; i < outParams.size(); ++i) {
            if (i >= lists.size() || lists[i].empty()) {
                Platform::Log::Error(FormatText(kMissingParam, {VolumeComponent::KindName(kind), std::to_string(i)}));
                continue;
            }
            const auto& frames = lists[i];
            const KeyPair keys = shared ? sharedKeys : FindKeys(frames, t);
            BlendParameter(*outParams[i], *frames[keys.prev].parameter, *frames[keys.next].parameter, keys.factor);
        }
    }
}

std::shared_ptr<VolumeCycleProfile> VolumeCycleProfile::DeepCopy() const {
    auto copy = std::make_shared<VolumeCycleProfile>(GetName());
    DeepCopy(*copy);
    return copy;
}

void VolumeCycleProfile::DeepCopy(VolumeProfileBase& copyTo) const {
    auto* target = dynamic_cast<VolumeCycleProfile*>(&copyTo);
    if (!target) {
        Platform::Log::Error(FormatText(kFailCopy, {std::to_string(ProfileId)}));
        return;
    }
    // Copying onto itself would clear the very list that is about to be read.
    if (target == this)
        return;
    target->ProfileId = ProfileId;
    target->ProfileName = ProfileName;
    target->ErrorInProfile = ErrorInProfile;
    target->KeyFrameList.clear();
    for (const auto& frame : KeyFrameList)
        if (frame)
            target->KeyFrameList.push_back(std::make_shared<CycleKeyFrame>(*frame));
    // Forces the next evaluation to rebuild the tables, since the old ones point into the frames
    // just dropped from the list.
    target->isInited = false;
}

} // namespace Elvora
