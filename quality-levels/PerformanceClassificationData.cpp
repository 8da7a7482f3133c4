/*
 * Turns the JSON of a stored pack into shared objects, and fills new packs from the engine's
 * running values. FromJson walks the level list and gives each value to ReadLevel, which in turn
 * gives each custom setting to ReadSetting. A path text grows on the way down, so the
 * JsonException thrown by Bad can name the field. The pack is returned only after the whole walk,
 * so a throw leaves the caller with nothing half-read. Initialize is the other route: it makes the
 * five level entries first and then has them take their snapshots.
 */
#include "quality-levels/PerformanceClassificationData.h"

#include <stdexcept>

#include "platform/bundles/DataAsset.h"
#include "platform/json/JsonException.h"

namespace ArtCode::TATools {
namespace {

// Must match the length of the manager's shaderLevels list, because a stored shaderQuality is used
// there as a position in that list.
constexpr std::int32_t kShaderLevelCount = 8;

[[noreturn]] void Bad(const std::string& where, const std::string& what) {
    throw Platform::JsonException(where + ": " + what);
}

// Fetches a member that has to exist and be of the wanted kind. The path joins both names, so
// "leveledData[0]" and "key" give "leveledData[0].key"; an empty `where`, as used for the root,
// gives the bare name.
Platform::JsonReadNode Member(Platform::JsonReadNode node, const std::string& where, const char* name,
                              Platform::JsonKind kind) {
    const auto member = node.Member(name);
    const std::string path = where.empty() ? name : where + "." + name;
    if (!member)
        Bad(path, "missing");
    if (member->Kind() != kind && !(kind == Platform::JsonKind::Object && member->Kind() == Platform::JsonKind::Null))
        Bad(path, kind == Platform::JsonKind::Array    ? "expected an array"
                  : kind == Platform::JsonKind::String ? "expected a string"
                                                       : "expected an object");
    return *member;
}

// Reads a record below `where`, the reader's own message prefixed with the path.
template <class T> void ReadRecord(Platform::JsonReadNode node, T& record, const std::string& where) {
    // The reader's message names only the member it stopped at, so it is thrown again with the
    // path of the record in front.
    try {
        Platform::JsonRecord::ReadNode(node, record);
    } catch (const Platform::JsonException& e) {
        Bad(where, e.what());
    }
}

// Walks [{"key": ..., "value": ...}] calling f(key, valueNode, path of the value).
template <class F> void ForEachEntry(Platform::JsonReadNode list, const std::string& where, F&& f) {
    // Entries are passed on in stored order. NamedList adds new keys last, so this walk is what
    // carries the authored order into the dictionaries.
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const auto entry = list.At(i);
        if (entry.Kind() != Platform::JsonKind::Object)
            Bad(at, "expected an object");
        const auto key = Member(entry, at, "key", Platform::JsonKind::String);
        const auto value = entry.Member("value");
        if (!value)
            Bad(at + ".value", "missing");
        // The kind of the value is left to f, because a null has a meaning for each caller: it is
        // stored as a null entry.
        f(key.GetString(), *value, at + ".value");
    }
}

std::shared_ptr<CustomSetting> ReadSetting(Platform::JsonReadNode node, const std::string& where) {
    if (node.Kind() == Platform::JsonKind::Null)
        return nullptr;
    if (node.Kind() != Platform::JsonKind::Object)
        Bad(where, "expected an object or null");
    const auto type = Member(node, where, "type", Platform::JsonKind::String).GetString();
    const auto* factory = CustomSettingTypes::Find(type);
    if (!factory)
        Bad(where + ".type", "unknown setting type '" + type + "'");
    std::shared_ptr<CustomSetting> setting;
    // A factory knows nothing of where its setting stands in the pack. Its message is therefore
    // rethrown below a path such as "leveledData[0].value.customSettingObjs[0].value".
    try {
        setting = (*factory)(node);
    } catch (const Platform::JsonException& e) {
        Bad(where, e.what());
    }
    // The name is optional. If it is absent or not a string, the setting is called by its type
    // text, so it still has a name.
    if (const auto name = node.Member("name"); name && name->Kind() == Platform::JsonKind::String)
        setting->SetName(name->GetString());
    else
        setting->SetName(type);
    return setting;
}

// Reads over a default-made entry, so whatever is absent keeps its default: a value of {} gives
// shader level 7 and empty dictionaries. The pipeline reference is not read here and stays null.
std::shared_ptr<PerformanceClassificationData> ReadLevel(Platform::JsonReadNode node, const std::string& where) {
    if (node.Kind() == Platform::JsonKind::Null)
        return nullptr;
    if (node.Kind() != Platform::JsonKind::Object)
        Bad(where, "expected an object or null");
    auto data = std::make_shared<PerformanceClassificationData>();
    if (const auto shader = node.Member("shaderQuality")) {
        std::int64_t value = 0;
        // The range is tested on the 64-bit value, before the cast, so a huge number cannot wrap
        // into the valid range. 7 is the last value accepted and 8 the first refused.
        if (!shader->TryGetInt64(value) || value < 0 || value >= kShaderLevelCount)
            Bad(where + ".shaderQuality", "expected a shader level 0 to 7");
        data->shaderQuality = static_cast<std::int32_t>(value);
    }
    // An explicit null counts as absent here, and the default snapshot stays.
    if (const auto quality = node.Member("qualitySettingData"); quality && quality->Kind() != Platform::JsonKind::Null)
        ReadRecord(*quality, *data->qualitySettingData, where + ".qualitySettingData");
    if (const auto post = node.Member("postProcessData"); post && post->Kind() != Platform::JsonKind::Null) {
        const std::string at = where + ".postProcessData";
        if (post->Kind() != Platform::JsonKind::Object)
            Bad(at, "expected an object");
        // This tests presence only. A dictionary that is present goes through Member, which
        // refuses everything but an array, null included.
        if (post->Member("postProcessDict"))
            ForEachEntry(Member(*post, at, "postProcessDict", Platform::JsonKind::Array), at + ".postProcessDict",
                         [&](const std::string& key, Platform::JsonReadNode value, const std::string& path) {
                             std::shared_ptr<PostProcessObject> object;
                             if (value.Kind() != Platform::JsonKind::Null) {
                                 object = std::make_shared<PostProcessObject>();
                                 ReadRecord(value, *object, path);
                             }
                             // A repeated key is not refused here: Set puts the later object in
                             // the place of the earlier one.
                             data->postProcessData->postProcessDict.Set(key, std::move(object));
                         });
    }
    if (node.Member("customSettingObjs")) {
        const std::string at = where + ".customSettingObjs";
        ForEachEntry(Member(node, where, "customSettingObjs", Platform::JsonKind::Array), at,
                     [&](const std::string& key, Platform::JsonReadNode value, const std::string& path) {
                         // Has to come before Set, which would replace the first setting of that
                         // name without a word.
                         if (data->customSettingObjs.Contains(key))
                             Bad(path, "setting '" + key + "' named twice");
                         data->customSettingObjs.Set(key, ReadSetting(value, path));
                     });
    }
    return data;
}

} // namespace

void QualitySettingData::Initialize() {
    const auto& q = Platform::QualitySettings::values();
    // The engine's number is taken over by value, so a limit of 1 becomes HalfRes.
    textureQuality = static_cast<TextureQuality>(q.masterTextureLimit);
    anisotropicTextures = q.anisotropicFiltering;
    realtimeReflectionProbes = q.realtimeReflectionProbes;
    billboardsFaceCameraPosition = q.billboardsFaceCameraPosition;
    resolutionScalingFixedDPIFactor = q.resolutionScalingFixedDPIFactor;
    textureStreaming = q.streamingMipmapsAddAllCameras;
    shadowmaskMode = Platform::PipelineShadows::GetShadowmaskMode();
    skinWeights = q.skinWeights;
    vSyncCount = q.vSyncCount;
    lodBias = Platform::QualitySettings::lodBias();
    maximumLodLevel = q.maximumLODLevel;
    particleRaycastBudget = q.particleRaycastBudget;
    asyncUploadTimeSlice = q.asyncUploadTimeSlice;
    asyncUploadBufferSize = q.asyncUploadBufferSize;
    asyncUploadPersistentBuffer = q.asyncUploadPersistentBuffer;
}

// All three parts are made at once, which lets ReadLevel and Initialize dereference them without a
// null test. Code that swaps one of these public pointers has to keep that true.
PerformanceClassificationData::PerformanceClassificationData()
    : qualitySettingData(std::make_shared<QualitySettingData>()), urpSettingData(std::make_shared<UrpSettingData>()),
      postProcessData(std::make_shared<PostProcessData>()) {}

// The copied dictionary holds pointers to the same PostProcessObject instances, so switching one
// off through the copy shows in the source too. A source without post-processing data gives the
// copy an empty object, not a null pointer.
PerformanceClassificationData::PerformanceClassificationData(const PerformanceClassificationData& other)
    : shaderQuality(other.shaderQuality), qualitySettingData(other.qualitySettingData),
      urpSettingData(other.urpSettingData), postProcessData(std::make_shared<PostProcessData>(
                                                other.postProcessData ? *other.postProcessData : PostProcessData{})),
      customSettingObjs(other.customSettingObjs) {}

void PerformanceClassificationData::Initialize() {
    qualitySettingData->Initialize();
    urpSettingData->Initialize();
}

void PerformanceClassificationDataPack::Initialize() {
    for (std::int32_t i = 0; i < kPerformanceLevelCount; ++i) {
        const std::string name(PerformanceLevelName(static_cast<PerformanceLevel>(i)));
        // Set would replace an entry that is already there, so a filled pack is caught by this
        // test before its data is lost.
        if (leveledData.Contains(name))
            throw std::logic_error("An item with the same key has already been added. Key: " + name);
        leveledData.Set(name, std::make_shared<PerformanceClassificationData>());
    }
    for (auto& [name, data] : leveledData.entries)
        if (data)
            data->Initialize();
}

// Level names are not compared with the five known ones, and none of them has to be present. Such
// gaps pass here and show up in the manager's isValid.
std::shared_ptr<PerformanceClassificationDataPack>
PerformanceClassificationDataPack::FromJson(const std::string& assetName, std::string_view json) {
    const auto doc = Platform::JsonDocument::Parse(json);
    const auto root = doc.Root();
    if (root.Kind() != Platform::JsonKind::Object)
        Bad("leveledData", "the record is not an object");
    auto pack = std::make_shared<PerformanceClassificationDataPack>(assetName);
    ForEachEntry(Member(root, "", "leveledData", Platform::JsonKind::Array), "leveledData",
                 [&](const std::string& key, Platform::JsonReadNode value, const std::string& path) {
                     if (pack->leveledData.Contains(key))
                         Bad(path, "level '" + key + "' named twice");
                     pack->leveledData.Set(key, ReadLevel(value, path));
                 });
    return pack;
}

void PerformanceClassificationDataPack::RegisterPackRecordType() {
    // The resolver is ignored, since FromJson needs only the asset's name and its text.
    Platform::DataAssetTypes::Register(
        kPackRecordType,
        [](const std::string& assetName, std::string_view json, const Platform::TemplateComponents::AssetResolver&)
            -> std::shared_ptr<Platform::Object> { return FromJson(assetName, json); });
}

} // namespace ArtCode::TATools
