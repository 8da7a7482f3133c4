// time-of-day/environment/lighting/SHTools.h
//
// Spherical-harmonics lighting of the environment, on probes in the engine's premultiplied layout
// (Platform::SphericalHarmonicsL2).
// SHTools builds the scene's final ambient probe from its ambient settings and the characters' probe from three
// colours (the trilight tables below, colours taken to linear space first), and packs a probe into the seven
// shader vectors (SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC; the w of SHC is always 1). A LinearTrilight kept by
// the caller spares the conversions of colours that did not change; the probes are the same to the bit.
// SHAdditionalLight adds extra directional lights (a list of items, or the scene objects tagged "SHLight" when it
// collects every frame) into the ambient probe; its lights light nothing themselves (light disabled, culling 0).
// SphericalHarmonicsUtility turns probes back into plain orthonormal coefficients (Reconstruct), finds the
// dominant direction by luminance ((0, 0, 0) for a probe without a directional part) and fits a directional light
// plus a constant ambient to the coefficients by least squares, for a point or for every baked probe.
// SH9Data indexed outside 0..8 logs "Invalid index!" and gives (or takes) nothing.
// Threads: main thread only (the class-wide light list and the scene's probes).
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Renderer.h"
#include "platform/render/SphericalHarmonicsL2.h"

namespace Elvora {

using Platform::SphericalHarmonicsL2;

struct Vector3Extensions {
    static Platform::Vector3 Multi(Platform::Vector3 a, Platform::Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static Platform::Vector3 ZeroClamp(Platform::Vector3 v) {
        return {v.x < 0 ? 0 : v.x, v.y < 0 ? 0 : v.y, v.z < 0 ? 0 : v.z};
    }
};

class SHTools {
public:
    static constexpr std::array<float, 9> TricolorToSHCoeff9_Sky = {0.166667f, 0.272166f,  0, 0,         0,
                                                                    0,         -0.026042f, 0, -0.078125f};
    static constexpr std::array<float, 9> TricolorToSHCoeff9_Equater = {0.666667f, 0,         0, 0,       0,
                                                                        0,         0.052083f, 0, 0.15625f};
    static constexpr std::array<float, 9> TricolorToSHCoeff9_Ground = {0.166667f, -0.272166f, 0, 0,         0,
                                                                       0,         -0.026042f, 0, -0.078125f};
    enum ShaderConstant { SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC };
    using ShaderVectors = std::array<Platform::Vector4, 7>;

    static Platform::Color GammaToLinearSpace(Platform::Color colour);
    // The three trilight colours (0 sky, 1 equator, 2 ground) kept between calls with their linear forms: a
    // channel is taken to linear space again only when its bits change, since ambient colours mostly move one or
    // two channels at a time. Probes come out the same to the bit as the plain conversions give.
    class LinearTrilight {
    public:
        Platform::Color Linear(int slot, Platform::Color colour);
        // Adds the three colours' linear forms times their tables into `probe`, as AddToCoefficients with the sky,
        // equator and ground tables in turn does (each coefficient takes the three in that order).
        void Add(Platform::Color sky, Platform::Color equator, Platform::Color ground, SphericalHarmonicsL2& probe);

    private:
        struct Entry {
            Platform::Color gamma, linear;
            bool valid = false;
        };
        const Platform::Color& Update(int slot, Platform::Color colour);
        std::array<Entry, 3> _entries{};
    };
    static void AddToCoefficients(Platform::Color colour, SphericalHarmonicsL2& probe,
                                  const std::array<float, 9>& table);
    static void AddWeighted(SphericalHarmonicsL2& probe, const SphericalHarmonicsL2& source, float weight);
    // From the scene's ambient mode: skybox with a skybox material takes the scene's ambient probe weighted by the
    // linear ambient intensity; custom takes it as it is; otherwise the linear ambient colours (constant for flat
    // and for skybox without material, the three tables for trilight).
    // `linear`, when given, keeps the conversions of the ambient colours between calls.
    static void UpdateFinalAmbientProbe(SphericalHarmonicsL2& probe, LinearTrilight* linear = nullptr);
    // Adds the three colours, taken to linear space, into `probe` with the sky, equator and ground tables.
    static void UpdateFinalRoleAmbientProbe(SphericalHarmonicsL2& probe, Platform::Color sky, Platform::Color equator,
                                            Platform::Color ground, LinearTrilight* linear = nullptr);
    static void GetShaderConstantsFromNormalizedSH(const SphericalHarmonicsL2& probe, ShaderVectors& vectors);
};

class SHAdditionalLightData {
public:
    static constexpr const char* SHLightTag = "SHLight";
    struct Item {
        Platform::Vector3 forward;
        Platform::Color color;
        float intensity = 1;
    };
    std::vector<Item> items;

    // The directional lights of the objects tagged "SHLight", in the engine's order.
    void AutoCollectData();
    // Each item as a light arriving from -forward.
    void ApplyToSH(SphericalHarmonicsL2& probe) const;
};

class SHAdditionalLight {
public:
    static constexpr const char* kRootName = "SHLightRoot";
    static bool enableSHAdditionalLight;
    static std::shared_ptr<SHAdditionalLightData> shAdditionalLightData;

    static void AddAdditionalLights(SphericalHarmonicsL2& probe);
    static void SetupAdditionalSHLight(std::shared_ptr<SHAdditionalLightData> data);
    static bool AutoCollectSHLightsEveryFrame();
    // A different value rebuilds the "SHLightRoot" objects (made only when on and a list exists); the same does
    // nothing.
    static void SetAutoCollectSHLightsEveryFrame(bool value);
    // Back to off without touching the scene (the process reset).
    static void ResetAutoCollect();

private:
    static bool autoCollectSHLightsEveryFrame;
    static void CreateLightObjectsForRuntimeModify();
};

class SphericalHarmonicsUtility {
public:
    static constexpr float BAND0_FACTOR = 0.28209478f;
    static constexpr float BAND1_FACTOR = 0.325735f;
    static constexpr float BAND2_FACTOR_COMMON = 0.2731371f;
    static constexpr float BAND2_FACTOR_MO = 0.07884789f;
    static constexpr float AMBIENT = 3.5449078f;
    static constexpr Platform::Vector3 AA{12.566371f, 12.566371f, 12.566371f};
    static constexpr Platform::Vector3 AD{2.956793f, 2.956793f, 2.956793f};
    static constexpr const char* kInvalidIndex = "Invalid index!";

    struct SH9Data {
        Platform::Vector3 SH9Data0, SH9Data1, SH9Data2, SH9Data3, SH9Data4, SH9Data5, SH9Data6, SH9Data7, SH9Data8;
        // Index 0..8; anything else logs kInvalidIndex and gives (0, 0, 0).
        Platform::Vector3 Get(int index) const;
        // Index 0..8; anything else logs kInvalidIndex and changes nothing.
        void Set(int index, Platform::Vector3 value);
        // Per channel, the sum over the nine coefficients of a x b.
        static Platform::Vector3 Dot(const SH9Data& a, const SH9Data& b);
    };
    struct SHL2ScaledData {
        std::array<Platform::Vector3, 9> scaledSHData;
    };
    struct SHL2Data {
        SH9Data sh9Data;
    };
    struct SHl2DataLuminance {
        std::array<float, 9> sh9Data{};
        static SHl2DataLuminance ToLuminance(const SHL2Data& data);
        static float Luminance(Platform::Vector3 rgb) { return 0.3f * rgb.x + 0.59f * rgb.y + 0.11f * rgb.z; }
    };
    struct ExtractSHLightInfo {
        Platform::Vector3 mainLightDir, mainLightCol, ambient;
    };

    static SHL2ScaledData Scaled(const SphericalHarmonicsL2& probe);
    // One scaled record per baked probe of the scene, or none without light probes.
    static std::optional<std::vector<SHL2ScaledData>> ParsingKeldarSHData();
    static SHL2Data Reconstruct(const SHL2ScaledData& scaled);
    static SH9Data DirectionalProject(Platform::Vector3 dir, Platform::Color colour = Platform::Color::White());
    static Platform::Vector3 ExtractOneDirectionByLuminance(const SHL2Data& data);
    static void ExtractDirectionLight(ExtractSHLightInfo& info, const SHL2Data& data);
    // The full extraction of one probe: reconstruct, direction by luminance, fit.
    static ExtractSHLightInfo Extract(const SphericalHarmonicsL2& probe);
    static ExtractSHLightInfo ExtractObjectSH(Platform::Vector3 position, const Platform::Renderer* renderer);
    static std::optional<std::vector<ExtractSHLightInfo>> ExtractSceneSH();
    static Platform::Vector3 VectorDevide(Platform::Vector3 a, Platform::Vector3 b) {
        return {a.x / b.x, a.y / b.y, a.z / b.z};
    }
};

} // namespace Elvora
