/*
 * Keeps one lazily made manager that joins a current level to the entry of that name in the data
 * pack. Changing, applying and looking up all reach the pack through EntryOf, which answers null
 * for a missing pack, a missing entry and a null entry alike. A pack therefore has to be set
 * before a level change has settings to run. The shader keywords are a separate path:
 * SetKeywordMutex works from the position it is given and does not look at the pack.
 */
#include "quality-levels/PerformanceClassificationManager.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/text/FormatText.h"

namespace ArtCode::TATools {
namespace {

// A static inside the function is built on first use, so the reset registration below does not
// depend on the order in which static objects are made.
std::unique_ptr<PerformanceClassificationManager>& Unique() {
    static std::unique_ptr<PerformanceClassificationManager> uniqueInstance;
    return uniqueInstance;
}

// Only the side effect of the registration matters. After a reset the next GetInstance makes a new
// manager without pack or handlers, and references taken earlier no longer lead to an object.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::Engine, "PerformanceClassificationManager", [] { Unique().reset(); });

} // namespace

// The position in shaderLevels is what shaderQuality and SetKeywordMutex refer to, so reordering
// the list changes the meaning of stored packs. The starting level is 5 - 1 = 4, VeryHigh.
PerformanceClassificationManager::PerformanceClassificationManager()
    : shaderLevels{{"Mb_VeryLow", 0}, {"Ar_Low", 1},  {"Ar_Mid", 2},   {"Ar_High", 3},
                   {"IOS_Low", 4},    {"IOS_Mid", 5}, {"IOS_High", 6}, {"PC", 7}},
      curLevel(static_cast<PerformanceLevel>(kPerformanceLevelCount - 1)) {}

PerformanceClassificationManager& PerformanceClassificationManager::GetInstance() {
    auto& instance = Unique();
    if (!instance)
        instance = std::make_unique<PerformanceClassificationManager>();
    return *instance;
}

// Two conditions are needed: each of the five names is present, and no entry is null. The second
// covers entries under other names as well.
bool PerformanceClassificationManager::isValid() const {
    if (!Platform::IsAlive(packedData))
        return false;
    for (std::int32_t i = 0; i < kPerformanceLevelCount; ++i)
        if (!packedData->leveledData.Contains(std::string(PerformanceLevelName(static_cast<PerformanceLevel>(i)))))
            return false;
    return std::all_of(packedData->leveledData.entries.begin(), packedData->leveledData.entries.end(),
                       [](const auto& e) { return e.second != nullptr; });
}

std::shared_ptr<PerformanceClassificationData> PerformanceClassificationManager::EntryOf(PerformanceLevel level) const {
    if (!packedData)
        return nullptr;
    const auto* found = packedData->leveledData.Find(std::string(PerformanceLevelName(level)));
    return found ? *found : nullptr;
}

void PerformanceClassificationManager::ChangeToLevel(PerformanceLevel level) {
    curLevel = level;
    Platform::Log::Info(Platform::FormatText(kChangeLevel, {std::to_string(static_cast<int>(level))}));
}

// The level is set first because the apply reads curLevel. If a setting throws, the new level
// stays and no handler is called.
void PerformanceClassificationManager::ChangeLevelAndApply(PerformanceLevel level) {
    ChangeToLevel(level);
    ApplyPerformanceData();
    if (ChangeLevel.empty())
        return;
    // Looked up after the apply, so handlers get the entry as the settings left it. It may be null
    // when the level has no entry.
    const auto data = GetCurPerformanceData();
    // A copy: a handler may add or remove handlers.
    const auto handlers = ChangeLevel;
    for (const auto& handler : handlers)
        if (handler)
            handler(data);
}

void PerformanceClassificationManager::ApplyPerformanceData(const PerformanceClassificationData& data) {
    // A copy of the list: a setting that edits its level's dictionary does not disturb the walk.
    const auto settings = data.customSettingObjs.entries;
    for (const auto& [name, setting] : settings)
        if (setting && setting->IsActive())
            setting->ApplyCustomSetting();
}

void PerformanceClassificationManager::ApplyPerformanceData(PerformanceLevel level) {
    // Holding the entry here keeps it alive through the walk, even if a setting replaces the pack.
    const auto data = EntryOf(level);
    if (!data) {
        Platform::Log::Info(std::string(kNotFindData) + std::string(PerformanceLevelName(level)));
        return;
    }
    ApplyPerformanceData(*data);
}

void PerformanceClassificationManager::ApplyPerformanceData() {
    ApplyPerformanceData(curLevel);
}

// A missing entry and an unknown name are thrown so that they end in the same error line as a
// setting's own failure. A name stored with a null setting does nothing and logs nothing.
void PerformanceClassificationManager::ApplyCustomSetting(const std::string& settingName) {
    try {
        const auto data = EntryOf(curLevel);
        if (!data)
            throw std::runtime_error(std::string(kNotFindData) + std::string(PerformanceLevelName(curLevel)));
        const auto* setting = data->customSettingObjs.Find(settingName);
        if (!setting)
            throw std::runtime_error(kNoSetting);
        if (*setting)
            (*setting)->ApplyCustomSetting();
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(e.what()) + kApplyFailed + settingName);
    }
}

std::shared_ptr<PerformanceClassificationData> PerformanceClassificationManager::GetCurPerformanceData() const {
    return EntryOf(curLevel);
}

void PerformanceClassificationManager::SetCurPerformanceData(std::shared_ptr<PerformanceClassificationData> data) {
    if (!packedData)
        return;
    if (data) {
        // A dictionary of its own, so earlier holders of the old one no longer share it.
        auto fresh = data->customSettingObjs;
        data->customSettingObjs = std::move(fresh);
    }
    packedData->leveledData.Set(std::string(PerformanceLevelName(curLevel)), std::move(data));
}

std::shared_ptr<CustomSetting>
PerformanceClassificationManager::GetCurSpecificCustomSetting(const std::string& settingName) const {
    const auto data = EntryOf(curLevel);
    if (!data)
        return nullptr;
    const auto* setting = data->customSettingObjs.Find(settingName);
    return setting ? *setting : nullptr;
}

void PerformanceClassificationManager::SetKeywordMutex(int /*platform*/, int performanceLevel) {
    // The loop has to run before the enable, or it would turn the chosen keyword off again.
    // Position 3, for example, ends with only SHADERQUALITY_AR_HIGH on among the eight.
    for (const auto& level : shaderLevels)
        Platform::ShaderGlobals::DisableKeyword(ShaderLevelToKeyworld(level.first));
    if (performanceLevel >= 0 && performanceLevel < static_cast<int>(shaderLevels.size()))
        Platform::ShaderGlobals::EnableKeyword(
            ShaderLevelToKeyworld(shaderLevels[static_cast<std::size_t>(performanceLevel)].first));
}

std::string PerformanceClassificationManager::ShaderLevelToKeyworld(const std::string& levelName) {
    std::string keyword = "SHADERQUALITY_";
    for (const char c : levelName)
        keyword += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return keyword;
}

std::string PerformanceClassificationManager::GetCurShaderLevelKeyword() const {
    const auto data = GetCurPerformanceData();
    // ReadLevel keeps stored values within range, but shaderQuality is a public field, so the
    // index is tested again before use.
    if (!data || data->shaderQuality < 0 || data->shaderQuality >= static_cast<int>(shaderLevels.size()))
        return {};
    return ShaderLevelToKeyworld(shaderLevels[static_cast<std::size_t>(data->shaderQuality)].first);
}

std::vector<std::string> PerformanceClassificationManager::ShaderLevelToArray() const {
    std::vector<std::string> names;
    names.reserve(shaderLevels.size());
    for (const auto& level : shaderLevels)
        names.push_back(level.first);
    return names;
}

} // namespace ArtCode::TATools
