/*
 * Registers the eleven lighting volume component types with the reflection registry, so that they
 * and their parameters can be found by name at run time. RegisterLightingComponents is the only
 * entry point; it hands Describe to the registry, and Describe makes one registration call per
 * component class, pairing each stored field name with a pointer to its member. Type names are
 * built from ComponentEnum through Name, so the enum and the registered names stay tied together.
 * Nothing here runs at program start by itself: the entry point has to be called before these
 * types are looked up.
 */
#include "time-of-day/environment/lighting/LightingComponents.h"

#include "time-of-day/environment/lighting/EnvironmentLighting.h"
#include "time-of-day/environment/lighting/WindWaterControllers.h"
#include "time-of-day/environment/sky/CelestialControllers.h"
#include "time-of-day/environment/sky/SkyController.h"

namespace Elvora {

namespace {
// Builds the full type name of a component kind by joining the namespace prefix and the kind's
// name. No separator is added between the two, so any dot has to be part of kNamespace itself.
std::string Name(ComponentEnum kind) {
    // The enumerator's integer value picks the name, so KindName has to agree with the numbering
    // of ComponentEnum; renumbering one without the other would register a class under another
    // kind's name. Making the prefix a std::string first lets + append text.
    return std::string(VolumeComponentUtility::kNamespace) + VolumeComponent::KindName(static_cast<int>(kind));
}

// Fills the module with the component classes. In every row the compiler checks that the member
// exists, but not that the string matches it: renaming a member leaves the registered name as it
// was, and changing the string changes the name that lookups see. A parameter left out of its list
// is not registered here, even though the class still has it.
void Describe(Platform::Reflection::ModuleBuilder& m) {
    using E = EnvironmentComponent;
    VolumeComponentUtility::RegisterComponentClass<E>(
        m, Name(ComponentEnum::EnvironmentComponent),
        {ParameterField("dayNightLevel", &E::dayNightLevel),
         ParameterField("ambientSkyColor", &E::ambientSkyColor),
         ParameterField("ambientEquatorColor", &E::ambientEquatorColor),
         ParameterField("ambientGroundColor", &E::ambientGroundColor),
         ParameterField("ambientRoleSkyColor", &E::ambientRoleSkyColor),
         ParameterField("ambientRoleEquatorColor", &E::ambientRoleEquatorColor),
         ParameterField("ambientRoleGroundColor", &E::ambientRoleGroundColor),
         ParameterField("reflection", &E::reflection),
         ParameterField("reflectionIntensity", &E::reflectionIntensity),
         ParameterField("bakeSpecularIntensity", &E::bakeSpecularIntensity),
         ParameterField("bakeMainIndirectIntensity", &E::bakeMainIndirectIntensity),
         ParameterField("bakeSkyOcclusion", &E::bakeSkyOcclusion),
         ParameterField("shadowIntensity", &E::shadowIntensity),
         ParameterField("fillLightStrength", &E::fillLightStrength),
         ParameterField("fillLightDirectionOffset", &E::fillLightDirectionOffset),
         ParameterField("fillLightStrengthCloseUp", &E::fillLightStrengthCloseUp),
         ParameterField("fillLightDirectionOffsetCloseUp", &E::fillLightDirectionOffsetCloseUp),
         ParameterField("fillLightDarkSideColor", &E::fillLightDarkSideColor),
         ParameterField("fillLightBrightSideColor", &E::fillLightBrightSideColor),
         ParameterField("roleReflection", &E::roleReflection),
         ParameterField("roleReflectionIntensity", &E::roleReflectionIntensity),
         ParameterField("indoor", &E::indoor)});
    using F = FogComponent;
    // FogComponent and BilinearFogComponent are registered as two separate types with no field
    // name in common, so values stored for one do not fit the other.
    VolumeComponentUtility::RegisterComponentClass<F>(
        m, Name(ComponentEnum::FogComponent),
        {ParameterField("start", &F::start), ParameterField("end", &F::end), ParameterField("density", &F::density),
         ParameterField("color", &F::color)});
    using B = BilinearFogComponent;
    VolumeComponentUtility::RegisterComponentClass<B>(
        m, Name(ComponentEnum::BilinearFogComponent),
        {ParameterField("firstDistanceColor", &B::firstDistanceColor),
         ParameterField("secondDistanceColor", &B::secondDistanceColor), ParameterField("sunFogColor", &B::sunFogColor),
         ParameterField("colorChangeDistance", &B::colorChangeDistance),
         ParameterField("colorChangeInterval", &B::colorChangeInterval),
         ParameterField("fogStartDistance", &B::fogStartDistance),
         ParameterField("distanceDensity", &B::distanceDensity), ParameterField("densityRate", &B::densityRate),
         ParameterField("heightStart", &B::heightStart), ParameterField("heightFallOff", &B::heightFallOff),
         ParameterField("farHeightStart", &B::farHeightStart), ParameterField("farHeightFallOff", &B::farHeightFallOff),
         ParameterField("heightChangeDistance", &B::heightChangeDistance),
         ParameterField("heightChangeInterval", &B::heightChangeInterval),
         ParameterField("skyboxHeightFogDistance", &B::skyboxHeightFogDistance)});
    using W = WindComponent;
    // Names are registered exactly as the members spell them, including the global_ prefix and
    // stormSlientTime; whoever looks a field up has to use the same spelling.
    VolumeComponentUtility::RegisterComponentClass<W>(
        m, Name(ComponentEnum::WindComponent),
        {ParameterField("windDirection", &W::windDirection),
         ParameterField("global_TurbulenceMap", &W::global_TurbulenceMap),
         ParameterField("detailNoiseH", &W::detailNoiseH), ParameterField("detailNoiseL", &W::detailNoiseL),
         ParameterField("global_TreeSpeed", &W::global_TreeSpeed),
         ParameterField("global_GrassSpeed", &W::global_GrassSpeed),
         ParameterField("stormFrontTime", &W::stormFrontTime), ParameterField("stormMiddleTime", &W::stormMiddleTime),
         ParameterField("stormBackTime", &W::stormBackTime), ParameterField("stormSlientTime", &W::stormSlientTime),
         ParameterField("stormStrength", &W::stormStrength)});
    using A = WaterComponent;
    // The alias is A because W already stands for WindComponent in this function.
    VolumeComponentUtility::RegisterComponentClass<A>(
        m, Name(ComponentEnum::WaterComponent),
        {ParameterField("reflection2D", &A::reflection2D), ParameterField("reflectionCube", &A::reflectionCube)});
    using R = PSRimLightComponent;
    // Capitals differ from row to row, as in RimlightColor and RimLightUseMask. Each string
    // repeats its member letter for letter, so copy the name rather than retype it.
    VolumeComponentUtility::RegisterComponentClass<R>(
        m, Name(ComponentEnum::PSRimLightComponent),
        {ParameterField("RimlightUseScreenSpaceDirection", &R::RimlightUseScreenSpaceDirection),
         ParameterField("RimLightUseMask", &R::RimLightUseMask),
         ParameterField("RimlightCutPosition", &R::RimlightCutPosition),
         ParameterField("RimlightSharpness", &R::RimlightSharpness),
         ParameterField("RimlightBlendToAdditive", &R::RimlightBlendToAdditive),
         ParameterField("RimLightMultiplyLightColor", &R::RimLightMultiplyLightColor),
         ParameterField("RimlightColor", &R::RimlightColor)});
    using P = PostProcessComponent;
    // The braces stay even for a single field, since the fields are passed as a list.
    VolumeComponentUtility::RegisterComponentClass<P>(m, Name(ComponentEnum::PostProcessComponent),
                                                      {ParameterField("postProcessProfile", &P::postProcessProfile)});
    using S = SkyComponent;
    VolumeComponentUtility::RegisterComponentClass<S>(
        m, Name(ComponentEnum::SkyComponent),
        {ParameterField("enableArtificialSkyboxMap", &S::enableArtificialSkyboxMap),
         ParameterField("artificialRotation", &S::artificialRotation),
         ParameterField("rotationSpeed", &S::rotationSpeed), ParameterField("artificialColor", &S::artificialColor),
         ParameterField("artificialSkyboxMap", &S::artificialSkyboxMap),
         ParameterField("enableBlendSkyboxMap", &S::enableBlendSkyboxMap),
         ParameterField("blendSkyboxMap", &S::blendSkyboxMap),
         ParameterField("blendSkyBoxMapColor", &S::blendSkyBoxMapColor), ParameterField("skyGradient", &S::skyGradient),
         ParameterField("skyExposure", &S::skyExposure), ParameterField("skyTint", &S::skyTint),
         ParameterField("skyMaskIntenstiy", &S::skyMaskIntenstiy)});
    using Sun = SunComponent;
    // The alias is a whole word from here on because S is already taken by SkyComponent.
    VolumeComponentUtility::RegisterComponentClass<Sun>(
        m, Name(ComponentEnum::SunComponent),
        {ParameterField("mainLightIntensity", &Sun::mainLightIntensity),
         ParameterField("mainLightColor", &Sun::mainLightColor),
         ParameterField("mainLightDirection", &Sun::mainLightDirection),
         ParameterField("roleMainLightIntensity", &Sun::roleMainLightIntensity),
         ParameterField("roleMainLightColor", &Sun::roleMainLightColor),
         ParameterField("enableSunDisk", &Sun::enableSunDisk),
         ParameterField("sunDiskDirection", &Sun::sunDiskDirection), ParameterField("sunTex", &Sun::sunTex),
         ParameterField("sunColor", &Sun::sunColor), ParameterField("sunSize", &Sun::sunSize),
         ParameterField("sunDiskIntensity", &Sun::sunDiskIntensity),
         ParameterField("sunLightColor", &Sun::sunLightColor),
         ParameterField("sunLightIntensity", &Sun::sunLightIntensity),
         ParameterField("sunLightAttenuationFactor", &Sun::sunLightAttenuationFactor)});
    using Moon = MoonComponent;
    // The first five field names, mainLightIntensity to roleMainLightColor, are the same as in the
    // SunComponent list. A field name therefore identifies a parameter only together with its
    // type, and a row copied between the two lists needs its member pointer changed as well as its
    // string.
    VolumeComponentUtility::RegisterComponentClass<Moon>(
        m, Name(ComponentEnum::MoonComponent),
        {ParameterField("mainLightIntensity", &Moon::mainLightIntensity),
         ParameterField("mainLightColor", &Moon::mainLightColor),
         ParameterField("mainLightDirection", &Moon::mainLightDirection),
         ParameterField("roleMainLightIntensity", &Moon::roleMainLightIntensity),
         ParameterField("roleMainLightColor", &Moon::roleMainLightColor),
         ParameterField("enableMoonDisk", &Moon::enableMoonDisk),
         ParameterField("moonDiskDirection", &Moon::moonDiskDirection), ParameterField("moonTex", &Moon::moonTex),
         ParameterField("moonColor", &Moon::moonColor), ParameterField("moonSize", &Moon::moonSize),
         ParameterField("moonDiskIntensity", &Moon::moonDiskIntensity),
         ParameterField("moonLightColor", &Moon::moonLightColor),
         ParameterField("moonLightIntensity", &Moon::moonLightIntensity),
         ParameterField("moonLightAttenuationFactor", &Moon::moonLightAttenuationFactor)});
    using Star = StarComponent;
    // A further component kind needs its own call like this one, with its own enumerator and
    // member list.
    VolumeComponentUtility::RegisterComponentClass<Star>(
        m, Name(ComponentEnum::StarComponent),
        {ParameterField("starDensity", &Star::starDensity), ParameterField("starIntensity", &Star::starIntensity)});
}
} // namespace

// Does its work on the first call and returns at once on later ones, so several callers may each
// ask for the registration without knowing who came first. The flag is a plain bool without a
// lock, so calls belong on one thread.
void RegisterLightingComponents() {
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a nested call made while registration is under way returns
    // instead of starting it again.
    done = true;
    // Comes ahead of the module so that the base types are in place before Describe registers the
    // component classes.
    VolumeComponentUtility::EnsureBaseTypes();
    Platform::Reflection::TypeRegistry::EnsureModule("Elvora.Lighting", Describe);
    // Comes last, once the module with the component classes has been requested; keep it after
    // EnsureModule.
    VolumeComponentUtility::InitCompEnumDict();
}

} // namespace Elvora
