// rendering/effects/EffectSettings.h
//
// LoadEffectSettings — a feature's settings record read from its stored JSON (the content builder writes one
// object per feature, its members named as the record's fields). The text must hold every stored field with its
// type, and the enumerations and sizes must be values the feature knows (Source, normalQuality, mode,
// spatialFilterMode, textureSize, boundsSpace, a wind area of at least one unit); otherwise false, `error` reads
// "<file>: <field>: <what>" and `settings` is left exactly as it was. On success the stored fields are taken and
// the asset references (shaders, materials, textures), which the record does not carry, stay as they were.
// Threads: any (no shared state).
#pragma once
#include <string>
#include <string_view>

#include "rendering/effects/DynamicWindFeature.h"
#include "rendering/effects/GTAORenderFeature.h"
#include "rendering/effects/HighDefinitionShadowFeature.h"
#include "rendering/effects/VolumetricFogFeature.h"
#include "shadow-cache/TransparentShadowFeature.h"

namespace Elvora {

bool LoadEffectSettings(std::string_view text, std::string_view file, Elvota::GTAO::GTAOSettings& settings,
                        std::string& error);
bool LoadEffectSettings(std::string_view text, std::string_view file, VolumetricFogSetting& settings,
                        std::string& error);
bool LoadEffectSettings(std::string_view text, std::string_view file, HighDefinitionShadowSettings& settings,
                        std::string& error);
bool LoadEffectSettings(std::string_view text, std::string_view file, DynamicWindSetting& settings, std::string& error);
bool LoadEffectSettings(std::string_view text, std::string_view file, TransparentShadowSetting& settings,
                        std::string& error);

} // namespace Elvora
