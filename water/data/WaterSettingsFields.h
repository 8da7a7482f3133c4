// water/data/WaterSettingsFields.h
//
// The stored field lists of the larger settings items (included at the end of WaterSettingsData.h): the JSON
// member names are the field names, in the asset's order; textures and shader references are not stored here.
#pragma once

namespace WaterSystem::Data {

// Builds the list as a tuple of 51 entries, from bumpType at index 0 to subSurfaceScale at index
// 50. The return type is deduced from the body, so the compiler must see this definition before
// code that calls Fields(). As a constexpr function it is implicitly inline, so several source
// files can include the header without clashing definitions.
constexpr auto SurfaceSetting::Fields() {
    // An argument's position fixes its place in the tuple, so put a new member where the asset has
    // it instead of sorting by name. The bump values run in threes: bumpScale, surfaceSize and
    // speed at indices 10 to 12, the set ending in 2 at 13 to 15, the set ending in 3 at 16 to 18.
    // The foam members are split over several places, and additionRange stands between
    // additionColor and additionColor1. The spelling scartterType is also the stored name, so
    // respelling the member changes the JSON key.
    return std::make_tuple(
        PLATFORM_JSON_FIELD(SurfaceSetting, bumpType), PLATFORM_JSON_FIELD(SurfaceSetting, scartterType),
        PLATFORM_JSON_FIELD(SurfaceSetting, flowMapScale), PLATFORM_JSON_FIELD(SurfaceSetting, flowNormalSize),
        PLATFORM_JSON_FIELD(SurfaceSetting, flowSpeed), PLATFORM_JSON_FIELD(SurfaceSetting, foamMetallic),
        PLATFORM_JSON_FIELD(SurfaceSetting, foamSpecular), PLATFORM_JSON_FIELD(SurfaceSetting, foamSmoothness),
        PLATFORM_JSON_FIELD(SurfaceSetting, foamColor), PLATFORM_JSON_FIELD(SurfaceSetting, foamIntensity),
        PLATFORM_JSON_FIELD(SurfaceSetting, bumpScale), PLATFORM_JSON_FIELD(SurfaceSetting, surfaceSize),
        PLATFORM_JSON_FIELD(SurfaceSetting, speed), PLATFORM_JSON_FIELD(SurfaceSetting, bumpScale2),
        PLATFORM_JSON_FIELD(SurfaceSetting, surfaceSize2), PLATFORM_JSON_FIELD(SurfaceSetting, speed2),
        PLATFORM_JSON_FIELD(SurfaceSetting, bumpScale3), PLATFORM_JSON_FIELD(SurfaceSetting, surfaceSize3),
        PLATFORM_JSON_FIELD(SurfaceSetting, speed3), PLATFORM_JSON_FIELD(SurfaceSetting, distort),
        PLATFORM_JSON_FIELD(SurfaceSetting, edge), PLATFORM_JSON_FIELD(SurfaceSetting, specularClamp),
        PLATFORM_JSON_FIELD(SurfaceSetting, waterMaxVisibility), PLATFORM_JSON_FIELD(SurfaceSetting, specularIntensity),
        PLATFORM_JSON_FIELD(SurfaceSetting, specularRange), PLATFORM_JSON_FIELD(SurfaceSetting, tripleNormalMap),
        PLATFORM_JSON_FIELD(SurfaceSetting, shallowColor), PLATFORM_JSON_FIELD(SurfaceSetting, deepColor),
        PLATFORM_JSON_FIELD(SurfaceSetting, additionColor), PLATFORM_JSON_FIELD(SurfaceSetting, additionRange),
        PLATFORM_JSON_FIELD(SurfaceSetting, additionColor1), PLATFORM_JSON_FIELD(SurfaceSetting, additionColor2),
        PLATFORM_JSON_FIELD(SurfaceSetting, foamBaseColor), PLATFORM_JSON_FIELD(SurfaceSetting, flowNormalTileSize),
        PLATFORM_JSON_FIELD(SurfaceSetting, normalFlowSpeed), PLATFORM_JSON_FIELD(SurfaceSetting, timeScale),
        PLATFORM_JSON_FIELD(SurfaceSetting, directionCounts), PLATFORM_JSON_FIELD(SurfaceSetting, flowNormalFlatness),
        PLATFORM_JSON_FIELD(SurfaceSetting, foamIntensityScale), PLATFORM_JSON_FIELD(SurfaceSetting, foamFlowSpeed),
        PLATFORM_JSON_FIELD(SurfaceSetting, foamTileSize), PLATFORM_JSON_FIELD(SurfaceSetting, foamFourWaySpeed),
        PLATFORM_JSON_FIELD(SurfaceSetting, foamContrast), PLATFORM_JSON_FIELD(SurfaceSetting, startFadeSpeed),
        PLATFORM_JSON_FIELD(SurfaceSetting, endFadeSpeed), PLATFORM_JSON_FIELD(SurfaceSetting, subSurfaceEnable),
        PLATFORM_JSON_FIELD(SurfaceSetting, subSurfaceColor), PLATFORM_JSON_FIELD(SurfaceSetting, subSurfaceSunFallOff),
        PLATFORM_JSON_FIELD(SurfaceSetting, subSurfaceBase), PLATFORM_JSON_FIELD(SurfaceSetting, subSurfaceSun),
        PLATFORM_JSON_FIELD(SurfaceSetting, subSurfaceScale));
}

// Yields 39 entries. foamColor and foamIntensity also occur in SurfaceSetting, but the macro is
// given the class as well as the member, so the two lists stay separate and a change to one leaves
// the other as it is.
constexpr auto FoamSetting::Fields() {
    // The numbered parameters sit at index number + 4, after the five leading members: foamParam1
    // is at 5 and foamParam16 at 20. The _EdgeFoam_ members follow at 21 to 37, with the front and
    // _Back_ ones interleaved, and seaFoamType closes the list at 38. A member inserted near the
    // top shifts the indices after it, so look entries up by name rather than by a fixed number.
    return std::make_tuple(
        PLATFORM_JSON_FIELD(FoamSetting, foamEnable), PLATFORM_JSON_FIELD(FoamSetting, foamType),
        PLATFORM_JSON_FIELD(FoamSetting, foamColor), PLATFORM_JSON_FIELD(FoamSetting, foamIntensity),
        PLATFORM_JSON_FIELD(FoamSetting, shallowsHeight), PLATFORM_JSON_FIELD(FoamSetting, foamParam1),
        PLATFORM_JSON_FIELD(FoamSetting, foamParam2), PLATFORM_JSON_FIELD(FoamSetting, foamParam3),
        PLATFORM_JSON_FIELD(FoamSetting, foamParam4), PLATFORM_JSON_FIELD(FoamSetting, foamParam5),
        PLATFORM_JSON_FIELD(FoamSetting, foamParam6), PLATFORM_JSON_FIELD(FoamSetting, foamParam7),
        PLATFORM_JSON_FIELD(FoamSetting, foamParam8), PLATFORM_JSON_FIELD(FoamSetting, foamParam9),
        PLATFORM_JSON_FIELD(FoamSetting, foamParam10), PLATFORM_JSON_FIELD(FoamSetting, foamParam11),
        PLATFORM_JSON_FIELD(FoamSetting, foamParam12), PLATFORM_JSON_FIELD(FoamSetting, foamParam13),
        PLATFORM_JSON_FIELD(FoamSetting, foamParam14), PLATFORM_JSON_FIELD(FoamSetting, foamParam15),
        PLATFORM_JSON_FIELD(FoamSetting, foamParam16), PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_FadeDistance),
        PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_Breath), PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_SinFreq),
        PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_Tilling), PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_Back_Tilling),
        PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_Step), PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_DepthMax),
        PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_Intensity), PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_Brightness),
        PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_StepMin), PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_StepMax),
        PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_Back_StepMin),
        PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_Back_StepMax), PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_Speed),
        PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_Strength), PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_Back_Speed),
        PLATFORM_JSON_FIELD(FoamSetting, _EdgeFoam_Back_Power), PLATFORM_JSON_FIELD(FoamSetting, seaFoamType));
}

// Yields 16 entries. The members may differ in type, which is why the list is a tuple and not an
// array; code that walks it has to expand it at compile time, for example with std::apply.
constexpr auto ShorelineWaveSetting::Fields() {
    // The wind members are not adjacent: windIntensity is at index 3 and windDirection at 5, with
    // shorelineWaveSpeed between them. shorelineDebug is listed like the rest, so the debug value
    // is stored with the asset too.
    return std::make_tuple(PLATFORM_JSON_FIELD(ShorelineWaveSetting, shorelineWaveEnable),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, shorelineWaveTotalIntensity),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, farDisappear),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, windIntensity),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, shorelineWaveSpeed),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, windDirection),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, shorelineWaveWaterDepth),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, shorelineWaveNoiseIntensity),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, shorelineWaveParallax),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, shorelineWaveSpecularPower),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, shorelineWaveSpecularIntensity),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, shorelineWaveLightHeight),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, shorelineWaveFoamIntensity),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, shorelineWaveFoamColor),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, shorelineWaveRefIntensity),
                           PLATFORM_JSON_FIELD(ShorelineWaveSetting, shorelineDebug));
}

// Yields 16 entries: the enable switch and three foam layers of five members. A fourth layer would
// need its five members declared in the class and added here, since a member missing from this
// list is not part of what Fields() describes.
constexpr auto WaterfallSetting::Fields() {
    // Each layer keeps the same inner order: TexSt, Intensity, Contrast, ColorAdd, Speed. Layer k
    // therefore starts at index 1 + 5 x (k - 1), which puts waterfallFoamTexSt2 at 6 and
    // waterfallFoamTexSt3 at 11, and the last entry, waterfallFoamSpeed3, at 15.
    return std::make_tuple(PLATFORM_JSON_FIELD(WaterfallSetting, waterfallEnable),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamTexSt1),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamIntensity1),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamContrast1),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamColorAdd1),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamSpeed1),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamTexSt2),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamIntensity2),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamContrast2),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamColorAdd2),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamSpeed2),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamTexSt3),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamIntensity3),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamContrast3),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamColorAdd3),
                           PLATFORM_JSON_FIELD(WaterfallSetting, waterfallFoamSpeed3));
}

// The top level of the stored data: nine entries, each naming a whole settings group instead of a
// single value. The values inside a group are listed by the group's own type, so a new value
// belongs in that list, and this one changes only when a group is added, removed or renamed.
constexpr auto WaterSettingsData::Fields() {
    // The member name becomes the JSON name of the group, so renaming a group member here and in
    // the class changes the key under which the whole group is stored, not just one value.
    return std::make_tuple(
        PLATFORM_JSON_FIELD(WaterSettingsData, surfaceSetting),
        PLATFORM_JSON_FIELD(WaterSettingsData, reflectionSetting),
        PLATFORM_JSON_FIELD(WaterSettingsData, shadowSetting), PLATFORM_JSON_FIELD(WaterSettingsData, foamSetting),
        PLATFORM_JSON_FIELD(WaterSettingsData, waveSetting), PLATFORM_JSON_FIELD(WaterSettingsData, causticsSetting),
        PLATFORM_JSON_FIELD(WaterSettingsData, rippleSetting),
        PLATFORM_JSON_FIELD(WaterSettingsData, shorelineWaveSetting),
        PLATFORM_JSON_FIELD(WaterSettingsData, waterfallSetting));
}

} // namespace WaterSystem::Data
