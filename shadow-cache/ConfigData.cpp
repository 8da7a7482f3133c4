/*
 * Turns the JSON settings text into a checked ConfigData, and keeps a separate working copy of
 * such a record for run-time changes. LoadConfigDataFromResources fetches the text and
 * ReadConfigData checks it; the result is handed back, not installed, so a caller passes it to
 * ConfigDataManager::Init. That Init deep-copies the record through ConfigData::Init, and the
 * setters then write to the copy, leaving the loaded record alone. The six cascade records are
 * reached by slot index through one table of member pointers, which the copy, lookup and release
 * code share. OnDisable drops the working copy and lets a later Init take a new record.
 */
#include "shadow-cache/ConfigData.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>

#include "platform/json/JsonDocument.h"
#include "platform/json/JsonException.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/storage/Resources.h"
#include "shadow-cache/MemoryManager.h"

namespace ShadowCache {
namespace {

// The bound is the smallest positive float, so a difference passes when it is exactly zero. A NaN
// on either side compares unequal, even to itself.
bool NearlyEqual(float a, float b) {
    return std::abs(a - b) < std::numeric_limits<float>::denorm_min();
}

// A null source still yields a record: a default one whose tileType is the caller's slot, so a
// copied ConfigData has no null cascade.
std::shared_ptr<ShadowInfo> CopyOf(const std::shared_ptr<ShadowInfo>& source, ETerrainTileType type) {
    return source ? ShadowInfo::From(*source) : std::make_shared<ShadowInfo>(type);
}

// Position i holds the record of cascade i + 1, whose tileType is i. Init, GetShadowInfo and
// ReadConfigData rely on this order, so reordering the entries would pair records with the wrong
// slots.
std::array<std::shared_ptr<ShadowInfo> ConfigData::*, 6> CascadeMembers() {
    return {&ConfigData::Cascade1ShadowInfo, &ConfigData::Cascade2ShadowInfo, &ConfigData::Cascade3ShadowInfo,
            &ConfigData::Cascade4ShadowInfo, &ConfigData::Cascade5ShadowInfo, &ConfigData::Cascade6ShadowInfo};
}

// The working copy's cascade records all index the 6-slot arrays, so the dynamic count may not leave them.
int ClampDynamicCascadeNum(int value, ECascadeType cascadeType) {
    // With _4Cascade the upper bound is min(6, 4) = 4, so 5 becomes 4 and -1 becomes 0.
    return std::clamp(value, 0, std::min(ShadowConst::MAX_CASCADE_COUNT, static_cast<int>(cascadeType)));
}

template <class E> bool OneOf(E value, std::initializer_list<E> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Every described member must be in the object; the first absent one is named.
template <class T> std::string MissingField(Platform::JsonReadNode node, const std::string& prefix) {
    // Tests presence, not type: a key whose value is null still counts as there. The walk visits
    // the remaining fields after a hit, and the empty() test keeps the first name. With prefix
    // "Cascade2ShadowInfo." an absent radius is reported as "Cascade2ShadowInfo.radius".
    std::string missing;
    Platform::ForEachJsonField<T>([&](const auto& field) {
        if (missing.empty() && !node.Member(field.name))
            missing = prefix + std::string(field.name);
    });
    return missing;
}

} // namespace

std::shared_ptr<ShadowInfo> ShadowInfo::From(const ShadowInfo& other) {
    auto info = std::make_shared<ShadowInfo>();
    info->CopyValue(&other);
    return info;
}

// isBeingUsed takes no part in the comparison, which matches CopyValue leaving it out. Null is
// unequal to every record.
bool ShadowInfo::Equals(const ShadowInfo* other) const {
    if (!other || other->tileType != tileType)
        return false;
    return NearlyEqual(radius, other->radius) && NearlyEqual(interval, other->interval) &&
           NearlyEqual(shadowIntensity, other->shadowIntensity) && NearlyEqual(depthBias, other->depthBias) &&
           NearlyEqual(normalBias, other->normalBias);
}

// On null the record stays as it was. isBeingUsed keeps this object's own value, so a new member
// has to be added here and in Equals if it is to be copied and compared.
bool ShadowInfo::CopyValue(const ShadowInfo* other) {
    if (!other)
        return false;
    tileType = other->tileType;
    radius = other->radius;
    interval = other->interval;
    shadowIntensity = other->shadowIntensity;
    depthBias = other->depthBias;
    normalBias = other->normalBias;
    return true;
}

// Null is refused before anything is written.
bool ConfigData::Init(const ConfigData* configData) {
    if (!configData)
        return false;
    RT_Size = configData->RT_Size;
    CascadeType = configData->CascadeType;
    SoftShadowType = configData->SoftShadowType;
    depthBias = configData->depthBias;
    normalBias = configData->normalBias;
    shadowIntensity = configData->shadowIntensity;
    staticLayermask = configData->staticLayermask;
    dynamicLayermask = configData->dynamicLayermask;
    SunMoveDuration = configData->SunMoveDuration;
    SimulateSunMove = configData->SimulateSunMove;
    // Must follow the CascadeType assignment above, because the clamp reads this object's member
    // and not the source's.
    DynamicCascadeNum = ClampDynamicCascadeNum(configData->DynamicCascadeNum, CascadeType);
    if (DynamicCascadeNum != configData->DynamicCascadeNum)
        Platform::Log::Warning(std::string(kDynamicCascadeNumClamped) + std::to_string(DynamicCascadeNum) + " (was " +
                               std::to_string(configData->DynamicCascadeNum) + ")");
    GizmosTypeFlag = configData->GizmosTypeFlag;
    LogLevelFlag = configData->LogLevelFlag;
    Debug_GeneratePerFrame = configData->Debug_GeneratePerFrame;
    Debug_PerCascadeShadowIntensity = configData->Debug_PerCascadeShadowIntensity;
    ShowAdvancedParam = configData->ShowAdvancedParam;
    ShowDebugParam = configData->ShowDebugParam;
    ShowDeveloperOptions = configData->ShowDeveloperOptions;
    LightName = configData->LightName;
    // The list is duplicated, so later edits to one record's names don't show in the other. A
    // source without a list leaves the present one in place.
    if (configData->shaders)
        shaders = std::make_shared<std::vector<std::string>>(*configData->shaders);
    const auto members = CascadeMembers();
    // Each slot gets a fresh record instead of a shared pointer; otherwise SetAllCascadeSize on
    // the working copy would change the source's radii too.
    for (std::size_t i = 0; i < members.size(); ++i)
        this->*members[i] = CopyOf(configData->*members[i], static_cast<ETerrainTileType>(i));
    return true;
}

// Replaces any earlier list with a one-entry list; the 1 is the element count.
void ConfigData::InitShaders() {
    shaders = std::make_shared<std::vector<std::string>>(1, kBlitToCornerShaderName);
}

// Hands out the live record, not a copy, so a write through the result changes this ConfigData.
// The range test has to come before the unchecked array index.
std::shared_ptr<ShadowInfo> ConfigData::GetShadowInfo(int index) const {
    if (index < 0 || index >= ShadowConst::MAX_CASCADE_COUNT)
        return nullptr;
    return this->*CascadeMembers()[static_cast<std::size_t>(index)];
}

// Entry i becomes the radius of cascade i + 1. A null cascade record is skipped and the call still
// returns true.
bool ConfigData::SetAllCascadeSize(const std::vector<float>* cascadeSizeArray) {
    if (!cascadeSizeArray || cascadeSizeArray->size() != ShadowConst::MAX_CASCADE_COUNT) {
        Platform::Log::Error(std::string("ShadowCacheConfig: cascadeSizeArray needs 6 entries, got ") +
                             (cascadeSizeArray ? std::to_string(cascadeSizeArray->size()) : "none"));
        return false;
    }
    for (int i = 0; i < ShadowConst::MAX_CASCADE_COUNT; ++i)
        if (auto info = GetShadowInfo(i))
            info->radius = (*cascadeSizeArray)[static_cast<std::size_t>(i)];
    return true;
}

void ConfigData::Release() {
    shaders.reset();
    for (auto member : CascadeMembers())
        MemoryManager::Release_IRel(this->*member);
}

// For example, High gives a 1024 map, 6 cascades, 2 of them dynamic, and radii 5, 10, 20, 40, 80,
// 160. Low and Medium use 4 cascades but still fill all six radii.
void ApplyQualityPreset(EShadowCacheQuality quality, ConfigData& config, std::vector<float>* radii) {
    struct Preset {
        EShadowCacheQuality quality;
        ERTSize size;
        ECascadeType cascades;
        int dynamic;
        std::array<float, 6> radii;
    };
    static constexpr std::array<float, 6> kWide = {8, 16, 32, 64, 100, 160};
    static constexpr std::array<float, 6> kNear = {5, 10, 20, 40, 80, 160};
    static constexpr Preset kPresets[] = {
        {EShadowCacheQuality::Low, ERTSize::_512, ECascadeType::_4Cascade, 1, kWide},
        {EShadowCacheQuality::Medium, ERTSize::_1024, ECascadeType::_4Cascade, 1, kWide},
        {EShadowCacheQuality::High, ERTSize::_1024, ECascadeType::_6Cascade, 2, kNear},
        {EShadowCacheQuality::Ultra, ERTSize::_2048, ECascadeType::_6Cascade, 3, kNear},
    };
    // Returns before the table search, since Off has no row and would otherwise be handled as an
    // unknown level.
    if (quality == EShadowCacheQuality::Off)
        return;
    const Preset* preset = nullptr;
    for (const Preset& p : kPresets)
        if (p.quality == quality)
            preset = &p;
    if (!preset) { // an unknown level: the smallest map, radii unchanged
        config.RT_Size = ERTSize::_512, config.CascadeType = ECascadeType::_4Cascade, config.DynamicCascadeNum = 0;
        return;
    }
    // The dynamic count is stored without ClampDynamicCascadeNum, so a table row must itself keep
    // it between 0 and its cascade count, as 3 of 6 for Ultra does.
    config.RT_Size = preset->size, config.CascadeType = preset->cascades, config.DynamicCascadeNum = preset->dynamic;
    const std::vector<float> values(preset->radii.begin(), preset->radii.end());
    if (radii)
        *radii = values;
    config.SetAllCascadeSize(&values);
}

// Once a copy exists the answer is true whatever is passed, null included. The copy is filled
// before it is stored, and the flag is set last.
bool ConfigDataManager::Init(const ConfigData* configData) {
    if (m_inited)
        return true;
    if (!configData)
        return false;
    auto copy = std::make_unique<ConfigData>();
    copy->Init(configData);
    m_configData = std::move(copy);
    m_inited = true;
    return true;
}

// `error` is written on failure and left alone on success, so the caller clears it beforehand.
std::shared_ptr<ConfigData> ConfigDataManager::ReadConfigData(std::string_view text, std::string_view file,
                                                              std::string& error) {
    const std::string where = std::string(kLoadFailed) + std::string(file) + ": ";
    try {
        const auto document = Platform::JsonDocument::Parse(text);
        const auto root = document.Root();
        if (root.Kind() != Platform::JsonKind::Object) {
            error = where + "(root): not an object";
            return nullptr;
        }
        // Presence is checked on the parsed tree, before conversion, because a built record has
        // defaults in its members and can't show which keys were absent.
        std::string missing = MissingField<ConfigData>(root, "");
        // The root check proves that the cascade keys exist; this loop looks inside them. A null
        // cascade is reported as missing, which matters because the tileType check below
        // dereferences each record. Other non-object kinds are left to FromJson.
        for (int i = 0; missing.empty() && i < ShadowConst::MAX_CASCADE_COUNT; ++i) {
            const std::string name = "Cascade" + std::to_string(i + 1) + "ShadowInfo";
            const auto info = root.Member(name);
            if (info && info->Kind() == Platform::JsonKind::Object)
                missing = MissingField<ShadowInfo>(*info, name + ".");
            else if (info && info->Kind() == Platform::JsonKind::Null)
                missing = name;
        }
        if (!missing.empty()) {
            error = where + missing + ": missing";
            return nullptr;
        }
        auto config = std::make_shared<ConfigData>(Platform::JsonRecord::FromJson<ConfigData>(text));
        std::string bad;
        // An enum can hold a number that none of its names has, so the values are compared here: a
        // CascadeType of 3 is refused. The first bad field is the one reported. DynamicCascadeNum
        // isn't checked, as ConfigData::Init clamps it.
        if (!OneOf(config->RT_Size, {ERTSize::_512, ERTSize::_1024, ERTSize::_2048, ERTSize::_4096}))
            bad = "RT_Size";
        else if (!OneOf(config->CascadeType, {ECascadeType::_1Cascade, ECascadeType::_2Cascade, ECascadeType::_4Cascade,
                                              ECascadeType::_5Cascade, ECascadeType::_6Cascade}))
            bad = "CascadeType";
        else if (static_cast<int>(config->SoftShadowType) < 0 || static_cast<int>(config->SoftShadowType) > 5)
            bad = "SoftShadowType";
        // Each record must carry its own slot number: Cascade3ShadowInfo needs tileType 2. Swapped
        // records are refused here.
        for (int i = 0; bad.empty() && i < ShadowConst::MAX_CASCADE_COUNT; ++i)
            if (config->GetShadowInfo(i)->tileType != static_cast<ETerrainTileType>(i))
                bad = "Cascade" + std::to_string(i + 1) + "ShadowInfo.tileType";
        if (!bad.empty()) {
            error = where + bad + ": value out of range";
            return nullptr;
        }
        return config;
    } catch (const Platform::JsonException& e) {
        // Covers both the parse and the conversion. Exceptions of other types pass on to the
        // caller.
        error = where + e.what();
        return nullptr;
    }
}

std::shared_ptr<ConfigData> ConfigDataManager::LoadConfigDataFromResources() {
    // Clearing first keeps LastLoadError() from showing an older failure after a load that
    // succeeds.
    m_lastLoadError.clear();
    std::optional<std::string> text;
    try {
        text = Platform::Resources::LoadText(RESOURCES_FOLDER_CONFIG_PATH);
    } catch (const std::exception& e) { // no built-in package at all: the same answer as a missing file
        m_lastLoadError = std::string(kLoadFailed) + RESOURCES_FOLDER_CONFIG_PATH + ": " + e.what();
        Platform::Log::Error(m_lastLoadError);
        return nullptr;
    }
    if (!text) {
        m_lastLoadError = std::string(kLoadFailed) + RESOURCES_FOLDER_CONFIG_PATH + ": (file): missing";
        Platform::Log::Error(m_lastLoadError);
        return nullptr;
    }
    auto config = ReadConfigData(*text, RESOURCES_FOLDER_CONFIG_PATH, m_lastLoadError);
    if (!config)
        Platform::Log::Error(m_lastLoadError);
    return config;
}

// Looks for CONFIG_PATH on the file system, not for the resource that LoadConfigDataFromResources
// reads. The error_code overload makes a file system error answer false instead of throwing.
bool ConfigDataManager::ConfigExist() {
    std::error_code ec;
    return std::filesystem::exists(CONFIG_PATH, ec);
}

// Without a working copy the value is dropped, not kept for a later Init; the other setters do the
// same.
void ConfigDataManager::SetRTSize(int value) {
    if (m_configData)
        m_configData->RT_Size = static_cast<ERTSize>(value);
}
void ConfigDataManager::SetCascadeType(int value) {
    if (m_configData)
        m_configData->CascadeType = static_cast<ECascadeType>(value);
}
// The limit is the CascadeType held at the time of the call, so SetCascadeType goes first when
// both change. Going from 4 cascades to 6 with 5 dynamic gives 5 in that order and 4 in the other.
void ConfigDataManager::SetDynamicCascadeNum(int value) {
    if (m_configData)
        m_configData->DynamicCascadeNum = ClampDynamicCascadeNum(value, m_configData->CascadeType);
}
void ConfigDataManager::SetSoftShadow(int value) {
    if (m_configData)
        m_configData->SoftShadowType = static_cast<ESoftShadowType>(value);
}
void ConfigDataManager::SetShadowIntensity(float value) {
    if (m_configData)
        m_configData->shadowIntensity = value;
}
void ConfigDataManager::SetDebug_GeneratePerFrame(bool value) {
    if (m_configData)
        m_configData->Debug_GeneratePerFrame = value;
}

// Release runs while the copy still exists, then the copy is destroyed, so pointers from
// GetConfigData() end here. Clearing m_inited is what lets Init accept a record again; the last
// load error is kept.
void ConfigDataManager::OnDisable() {
    Singleton::OnDisable();
    if (m_configData)
        m_configData->Release();
    m_configData.reset();
    m_inited = false;
}

} // namespace ShadowCache
