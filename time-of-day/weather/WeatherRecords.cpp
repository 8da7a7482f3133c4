/*
 * Turns the JSON of a weather record into a live asset object in two steps. The Stored structs
 * first take the JSON as plain strings, then a lambda for each kind builds the asset and looks up
 * its references by name through Resolve. RegisterKind joins both steps into one loader and hands
 * it to the bundle system's type table, so nothing is parsed until a bundle loads such a record. A
 * reference that cannot be resolved throws, which abandons the half-built asset.
 */
#include "time-of-day/weather/WeatherRecords.h"

#include <string>
#include <typeindex>
#include <vector>

#include "platform/bundles/DataAsset.h"
#include "platform/json/JsonException.h"
#include "platform/json/JsonRecord.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"
#include "time-of-day/environment/EnvironmentLoader.h"

namespace Elvora {

namespace {
using Resolver = Platform::TemplateComponents::AssetResolver;

// Shorthand for the field tables below; it is undefined again after the last of them so that the
// short name does not reach the rest of the file.
#define FIELD(Type, member) PLATFORM_JSON_FIELD(Type, member)

// Holds asset names, not assets, since the JSON can only name them. The member names serve as the
// stored field names, so their spelling, such as lightningMeshs, is part of the data format. A new
// field needs three edits: the member, its entry in Fields, and its Resolve line in Register.
struct StoredRain {
    std::string rainMaterial, rippleShader, rainParticlesObj, rainDropsMaterial, rainSplash, rainSplashMesh, rainFlower,
        rainFlowerMesh, lightningMaterial;
    std::vector<std::string> lightningMeshs;
    std::string vapourMaterial, waterVapour;
    static constexpr auto Fields() {
        using S = StoredRain;
        return std::make_tuple(FIELD(S, rainMaterial), FIELD(S, rippleShader), FIELD(S, rainParticlesObj),
                               FIELD(S, rainDropsMaterial), FIELD(S, rainSplash), FIELD(S, rainSplashMesh),
                               FIELD(S, rainFlower), FIELD(S, rainFlowerMesh), FIELD(S, lightningMaterial),
                               FIELD(S, lightningMeshs), FIELD(S, vapourMaterial), FIELD(S, waterVapour));
    }
};

struct StoredSnow {
    // SnowRoadagName is the one member here that is no asset name: it is plain text with a default
    // of its own.
    std::string snowMaterial, vapourMaterial, snowParticlesObj, waterVapour, SnowRoadagName = "SnowRoad", snowAlbedo,
                                                                             snowNormal;
    static constexpr auto Fields() {
        using S = StoredSnow;
        return std::make_tuple(FIELD(S, snowMaterial), FIELD(S, vapourMaterial), FIELD(S, snowParticlesObj),
                               FIELD(S, waterVapour), FIELD(S, SnowRoadagName), FIELD(S, snowAlbedo),
                               FIELD(S, snowNormal));
    }
};

struct StoredAsh {
    std::string ashMaterial, vapourMaterial, ashParticlesObj, waterVapour;
    static constexpr auto Fields() {
        using S = StoredAsh;
        return std::make_tuple(FIELD(S, ashMaterial), FIELD(S, vapourMaterial), FIELD(S, ashParticlesObj),
                               FIELD(S, waterVapour));
    }
};

struct StoredMultiLightning {
    std::string lightningShader;
    std::vector<std::string> LightningList;
    static constexpr auto Fields() {
        using S = StoredMultiLightning;
        return std::make_tuple(FIELD(S, lightningShader), FIELD(S, LightningList));
    }
};

#undef FIELD

// The bundle's asset of kind T named `name` ("" gives none); a name it does not hold so refuses the record.
template <class T>
std::shared_ptr<T> Resolve(const Resolver& resolver, const std::string& name, const std::string& field) {
    // An empty name is a valid "no asset" and gives null without asking the resolver, so users of
    // a record must expect null in its references.
    if (name.empty())
        return nullptr;
    // A missing resolver, an unknown name and an asset of another type all end up as null here and
    // are refused alike. For example, a mesh name stored in rainMaterial fails the cast to
    // Material and throws with "rainMaterial" at the front of the message.
    auto object = resolver ? std::dynamic_pointer_cast<T>(resolver(name, typeid(T))) : nullptr;
    if (!object)
        throw Platform::JsonException(field + ": '" + name + "' is not an asset of this bundle");
    return object;
}

// Stored is the JSON form and make turns it into the asset. The loader parses first, so a
// malformed record fails before any reference is looked up.
template <class Stored, class Make> void RegisterKind(const char* type, Make make) {
    Platform::DataAssetTypes::Register(
        type, [make](const std::string& assetName, std::string_view json, const Resolver& resolver) {
            const auto stored = Platform::JsonRecord::FromJson<Stored>(json);
            std::shared_ptr<AssetBase> made = make(assetName, stored, resolver);
            // Set here for every kind, so the make lambdas need not do it.
            made->Identify = assetName;
            return std::shared_ptr<Platform::Object>(std::move(made));
        });
}
} // namespace

void WeatherRecords::Register() {
    using Platform::Material;
    using Platform::Mesh;
    using Platform::SceneObject;
    using Platform::Shader;
    // The field strings passed to Resolve only serve the error text; the lookup uses the stored
    // value. Keep them equal to the member names so that a refusal points to the right field.
    RegisterKind<StoredRain>(kRain, [](const std::string& name, const StoredRain& s, const Resolver& r) {
        auto a = std::make_shared<RainAssets>(name);
        a->rainMaterial = Resolve<Material>(r, s.rainMaterial, "rainMaterial");
        a->rippleShader = Resolve<Shader>(r, s.rippleShader, "rippleShader");
        a->rainParticlesObj = Resolve<SceneObject>(r, s.rainParticlesObj, "rainParticlesObj");
        a->rainDropsMaterial = Resolve<Material>(r, s.rainDropsMaterial, "rainDropsMaterial");
        a->rainSplash = Resolve<Material>(r, s.rainSplash, "rainSplash");
        a->rainSplashMesh = Resolve<Mesh>(r, s.rainSplashMesh, "rainSplashMesh");
        a->rainFlower = Resolve<Material>(r, s.rainFlower, "rainFlower");
        a->rainFlowerMesh = Resolve<Mesh>(r, s.rainFlowerMesh, "rainFlowerMesh");
        a->lightningMaterial = Resolve<Material>(r, s.lightningMaterial, "lightningMaterial");
        // One entry is pushed for each stored name, so the indices match the JSON. An empty name
        // leaves a null entry in its place, while an unknown third name refuses the whole record
        // as "lightningMeshs[2]".
        for (std::size_t i = 0; i < s.lightningMeshs.size(); ++i)
            a->lightningMeshs.push_back(
                Resolve<Mesh>(r, s.lightningMeshs[i], "lightningMeshs[" + std::to_string(i) + "]"));
        a->vapourMaterial = Resolve<Material>(r, s.vapourMaterial, "vapourMaterial");
        a->waterVapour = Resolve<SceneObject>(r, s.waterVapour, "waterVapour");
        return a;
    });
    RegisterKind<StoredSnow>(kSnow, [](const std::string& name, const StoredSnow& s, const Resolver& r) {
        auto a = std::make_shared<SnowAssets>(name);
        a->snowMaterial = Resolve<Material>(r, s.snowMaterial, "snowMaterial");
        a->vapourMaterial = Resolve<Material>(r, s.vapourMaterial, "vapourMaterial");
        a->snowParticlesObj = Resolve<SceneObject>(r, s.snowParticlesObj, "snowParticlesObj");
        a->waterVapour = Resolve<SceneObject>(r, s.waterVapour, "waterVapour");
        // Copied as it stands, without Resolve, so no value of it can refuse the record.
        a->SnowRoadagName = s.SnowRoadagName;
        a->snowAlbedo = Resolve<Platform::Texture2D>(r, s.snowAlbedo, "snowAlbedo");
        a->snowNormal = Resolve<Platform::Texture2D>(r, s.snowNormal, "snowNormal");
        return a;
    });
    RegisterKind<StoredAsh>(kAsh, [](const std::string& name, const StoredAsh& s, const Resolver& r) {
        auto a = std::make_shared<AshAssets>(name);
        a->ashMaterial = Resolve<Material>(r, s.ashMaterial, "ashMaterial");
        a->vapourMaterial = Resolve<Material>(r, s.vapourMaterial, "vapourMaterial");
        a->ashParticlesObj = Resolve<SceneObject>(r, s.ashParticlesObj, "ashParticlesObj");
        a->waterVapour = Resolve<SceneObject>(r, s.waterVapour, "waterVapour");
        return a;
    });
    RegisterKind<StoredMultiLightning>(
        kMultiLightning, [](const std::string& name, const StoredMultiLightning& s, const Resolver& r) {
            auto a = std::make_shared<MultiLightningAssets>(name);
            a->lightningShader = Resolve<Shader>(r, s.lightningShader, "lightningShader");
            // Same rule as the rain record's mesh list: order and length are kept, and an empty
            // name becomes a null entry.
            for (std::size_t i = 0; i < s.LightningList.size(); ++i)
                a->LightningList.push_back(
                    Resolve<SceneObject>(r, s.LightningList[i], "LightningList[" + std::to_string(i) + "]"));
            return a;
        });
}

} // namespace Elvora
