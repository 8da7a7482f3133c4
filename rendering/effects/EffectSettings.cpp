/*
 * Turns the stored JSON text of one effect into its settings record and refuses values outside the
 * effect's ranges. The overloads differ only in their range check and share one template, which
 * parses into a separate record, checks it, then copies the fields over. Since the copy comes
 * last, a failed parse or check never touches the caller's settings.
 */
#include "rendering/effects/EffectSettings.h"

#include "platform/json/JsonRecord.h"

namespace Elvora {

namespace {

// An enumeration can hold a number that names no enumerator, so the number itself is compared.
// Both bounds are inclusive: 0 to 2 accepts 2 but refuses 3 and -1.
template <class E> bool InRange(E value, int low, int high) {
    const int v = static_cast<int>(value);
    return v >= low && v <= high;
}

// The checked record, its out-of-range field (empty: none) found by `check`, the stored fields taken.
template <class T, class Check>
bool Load(std::string_view text, std::string_view file, T& settings, std::string& error, Check check) {
    auto loaded = Platform::JsonRecord::FromJsonChecked<T>(text, file, error);
    if (!loaded)
        return false;
    if (const std::string bad = check(*loaded); !bad.empty()) {
        error = std::string(file) + ": " + bad + ": value out of range";
        return false;
    }
    Platform::ForEachJsonField<T>([&](const auto& field) { settings.*field.member = (*loaded).*field.member; });
    return true;
}

} // namespace

bool LoadEffectSettings(std::string_view text, std::string_view file, Elvota::GTAO::GTAOSettings& settings,
                        std::string& error) {
    // The checks stop at the first bad field, so an error names one field. The bounds match the
    // values GTAOPass handles without throwing.
    return Load(text, file, settings, error, [](const Elvota::GTAO::GTAOSettings& s) -> std::string {
        if (!InRange(s.Source, 0, 1))
            return "Source";
        if (!InRange(s.normalQuality, 0, 2))
            return "normalQuality";
        if (!InRange(s.mode, 0, 1))
            return "mode";
        return {};
    });
}

bool LoadEffectSettings(std::string_view text, std::string_view file, VolumetricFogSetting& settings,
                        std::string& error) {
    return Load(text, file, settings, error, [](const VolumetricFogSetting& s) -> std::string {
        return InRange(s.spatialFilterMode, 0, 3) ? "" : "spatialFilterMode";
    });
}

bool LoadEffectSettings(std::string_view text, std::string_view file, HighDefinitionShadowSettings& settings,
                        std::string& error) {
    return Load(text, file, settings, error, [](const HighDefinitionShadowSettings& s) -> std::string {
        const int side = static_cast<int>(s.textureSize);
        // A power of two shares no bit with its predecessor: 1024 & 1023 is 0, while 1000 & 999 is
        // 992 and is refused. The lower bound also keeps out 0, which would pass the bit test.
        if (side < 32 || side > 4096 || (side & (side - 1)) != 0)
            return "textureSize";
        return InRange(s.boundsSpace, 0, 1) ? "" : "boundsSpace";
    });
}

bool LoadEffectSettings(std::string_view text, std::string_view file, DynamicWindSetting& settings,
                        std::string& error) {
    return Load(text, file, settings, error, [](const DynamicWindSetting& s) -> std::string {
        if (!InRange(s.mode, 0, 2))
            return "mode";
        // Every offset and radius is divided by the area.
        return s.windFieldAreaSize >= 1 ? "" : "windFieldAreaSize";
    });
}

bool LoadEffectSettings(std::string_view text, std::string_view file, TransparentShadowSetting& settings,
                        std::string& error) {
    // No field has a range to check here, so only the parse can fail.
    return Load(text, file, settings, error, [](const TransparentShadowSetting&) { return std::string(); });
}

} // namespace Elvora
