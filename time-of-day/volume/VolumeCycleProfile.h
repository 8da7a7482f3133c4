// time-of-day/volume/VolumeCycleProfile.h
//
// VolumeCycleProfile — a day and night cycle: key frames on a cyclic axis from 0 to 1, each carrying a full
// volume profile. Evaluation at a position interpolates every parameter between the nearest key frames that
// override it (wrapping from the last key frame through 1 to the first), so a parameter follows only the key
// frames that set it. The lookup tables (per kind and parameter, the overriding key frames in time order) are
// prepared once per profile object on the first evaluation; edits after that need RecalculateData().
// Key frames sort by time; times equal within float tolerance keep the order of their identity numbers, so the
// relative order of such frames is the same after every sort.
// Threads: main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "time-of-day/volume/VolumeProfile.h"

namespace Elvora {

class CycleKeyFrame {
public:
    static constexpr const char* kNoKeyProfile = "KeyProfile is null. fail to add component.";
    static constexpr const char* kKindExisted = "{0} existed, fail to add component.";

    CycleKeyFrame();
    // Copies Name and Time; the copy gets its own key profile.
    CycleKeyFrame(const CycleKeyFrame& frame);
    CycleKeyFrame& operator=(const CycleKeyFrame&) = delete;

    std::string Name;
    std::shared_ptr<VolumeProfile> KeyProfile;
    float Time = 0;

    std::shared_ptr<VolumeComponent> AddComponent(int compIndex, bool overrides);
    // The key profile's parameter when the kind is present and the parameter overrides; else null.
    VolumeParameter* GetParameter(int compIndex, int paramIndex) const;
    // The per-object number that orders key frames of equal time.
    std::uint64_t IdentityHash() const { return m_identity; }

private:
    std::uint64_t m_identity;
};

class VolumeCycleProfile : public VolumeProfileBase {
public:
    static constexpr const char* kFailCopy = "Fail to copy VolumeCycleProfile, id:{0}";
    static constexpr const char* kMissingKind = "Fail to find {0}, use default value and continue to next.";
    static constexpr const char* kMissingParam =
        "Fail to find {0}, ParamIndex:{1}, use default value and continue to next.";
    static constexpr const char* kMissingValue = "{0}的{1}在循环中缺少有效值\n";

    using VolumeProfileBase::VolumeProfileBase;
    VolumeProfileType GetProfileType() const override { return VolumeProfileType::Cycle; }

    std::vector<std::shared_ptr<CycleKeyFrame>> KeyFrameList;
    bool isInited = false;
    bool ErrorInProfile = false;
    std::string ErrorStr;

    void GetProfileByTime(float cycleProgress, VolumeProfile& profile);
    void PrepareParamDict();
    void RecalculateData() { PrepareParamDict(); }
    // The editing tools' check: a class present in the cycle whose parameter no key frame sets is reported.
    void Validate();
    void SortKeyFrame();
    std::shared_ptr<CycleKeyFrame> InsertKeyFrame(int index);
    // Negative when x sorts before y.
    static int FrameComparison(const CycleKeyFrame& x, const CycleKeyFrame& y);

    std::shared_ptr<VolumeCycleProfile> DeepCopy() const;
    std::shared_ptr<VolumeProfileBase> DeepCopyBase() const override { return DeepCopy(); }
    void DeepCopy(VolumeProfileBase& copyTo) const override;

    // The kinds present in at least one key frame.
    const std::array<bool, VolumeComponent::kKindCount>& KindFlags() const { return _compIndexVaildFlags; }

private:
    std::set<const Platform::Reflection::Type*> _compTypes;
    std::array<bool, VolumeComponent::kKindCount> _compIndexVaildFlags{};
    // One overriding key frame of a parameter: its time and its parameter, taken when the tables are prepared.
    struct KeyParameter {
        float time;
        const VolumeParameter* parameter;
    };
    // Per kind, per parameter index: the overriding key frames in time order (empty entry: none).
    std::array<std::vector<std::vector<KeyParameter>>, VolumeComponent::kKindCount> _paramLists;
    std::array<bool, VolumeComponent::kKindCount> _paramListPresent{};
    // Per kind: every parameter has key frames at the same times (the usual case), so one search serves them all.
    std::array<bool, VolumeComponent::kKindCount> _sharedKeyTimes{};
    // The two key frames around t in `frames` (by index) and the blend factor between them.
    struct KeyPair {
        std::size_t prev, next;
        float factor;
    };
    static KeyPair FindKeys(const std::vector<KeyParameter>& frames, float t);
};

} // namespace Elvora
