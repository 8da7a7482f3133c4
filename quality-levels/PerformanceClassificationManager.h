// quality-levels/PerformanceClassificationManager.h
//
// PerformanceClassificationManager — the process-wide holder of the current performance level (VeryHigh until
// told otherwise) and of the data pack the game hands over. ChangeLevelAndApply sets the level, applies every
// active, non-null setting of its entry in authored order and then raises ChangeLevel with that entry (only
// when a handler is registered). Every apply and lookup tolerates a missing pack: it logs kNotFindData with the
// level name and applies nothing, as for a level without an entry. ApplyCustomSetting(name) re-applies one
// setting, active or not, and catches whatever fails on the way as an error line "<text> + ApplyCustomSetting:
// <name>". SetKeywordMutex turns off the eight "SHADERQUALITY_" keywords and turns on the chosen one (a position
// outside 0..7 leaves all eight off). Nothing is stored between runs.
// Threads: main thread only. The process reset forgets the instance.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quality-levels/PerformanceClassificationData.h"
#include "quality-levels/PerformanceLevel.h"

namespace ArtCode::TATools {

class PerformanceClassificationManager {
public:
    static constexpr const char* kChangeLevel = "性能等级设置到 {0}";
    static constexpr const char* kNotFindData = "not find performance data by level : ";
    static constexpr const char* kApplyFailed = " + ApplyCustomSetting: ";
    static constexpr const char* kNoSetting = "no custom setting of that name";
    static constexpr int kShaderLevelCount = 8;

    using ChangeLevelHandler = std::function<void(const std::shared_ptr<PerformanceClassificationData>&)>;

    static PerformanceClassificationManager& GetInstance();

    std::shared_ptr<PerformanceClassificationDataPack> GetPerformanceDataPack() const { return packedData; }
    void SetPerformanceDataPack(std::shared_ptr<PerformanceClassificationDataPack> pack) {
        packedData = std::move(pack);
    }
    bool isValid() const;
    PerformanceLevel GetCurLevel() const { return curLevel; }

    void ChangeToLevel(PerformanceLevel level);
    void ChangeLevelAndApply(PerformanceLevel level);
    void ApplyPerformanceData(const PerformanceClassificationData& data);
    void ApplyPerformanceData(PerformanceLevel level);
    void ApplyPerformanceData();
    void ApplyCustomSetting(const std::string& settingName);

    std::shared_ptr<PerformanceClassificationData> GetCurPerformanceData() const;
    // Stores `data` under the current level (no pack: nothing) and gives it a dictionary of its own.
    void SetCurPerformanceData(std::shared_ptr<PerformanceClassificationData> data);
    std::shared_ptr<CustomSetting> GetCurSpecificCustomSetting(const std::string& settingName) const;

    void SetKeywordMutex(int platform, int performanceLevel);
    void SetKeywordMutex(int) {}
    static std::string ShaderLevelToKeyworld(const std::string& levelName);
    // The keyword of the current entry's shader level; empty without an entry or for a level outside 0..7.
    std::string GetCurShaderLevelKeyword() const;
    std::vector<std::string> ShaderLevelToArray() const;

    // Handlers of ChangeLevel, called in the order added.
    void AddChangeLevel(ChangeLevelHandler handler) { ChangeLevel.push_back(std::move(handler)); }
    void ClearChangeLevel() { ChangeLevel.clear(); }

    PerformanceClassificationManager();

private:
    std::shared_ptr<PerformanceClassificationData> EntryOf(PerformanceLevel level) const;

    std::vector<std::pair<std::string, int>> shaderLevels;
    PerformanceLevel curLevel = PerformanceLevel::VeryHigh;
    std::shared_ptr<PerformanceClassificationDataPack> packedData;
    std::vector<ChangeLevelHandler> ChangeLevel;
};

} // namespace ArtCode::TATools
