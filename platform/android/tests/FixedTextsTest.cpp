// The platform layer's fixed texts that the framework relies on: the Java class names that the host classes
// answer to, the assets folder of the built-in package, the zip reader's refusals and the native downloader's
// temporary-file names, and the engine names the UI layer reads (tags, input axes, profiler journal).
// Pinned once against their literals; behaviour tests match them through the constants.
#include <gtest/gtest.h>

#include <string>

#include "platform/android/AssetPackHostClasses.h"
#include "platform/android/BridgeHostClasses.h"
#include "platform/android/DiskUtilsHostClass.h"
#include "platform/android/DownloaderHostClasses.h"
#include "platform/android/KeepAliveHostClass.h"
#include "platform/android/Permission.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/BundleFormat.h"
#include "platform/bundles/TemplateComponents.h"
#include "platform/codeload/CodeManifest.h"
#include "platform/codeload/CodeModules.h"
#include "platform/engine/Application.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Profiler.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemInfo.h"
#include "platform/input/Input.h"
#include "platform/natives/httpdownloader/DestPaths.h"
#include "platform/render/BlurShader.h"
#include "platform/render/Camera.h"
#include "platform/render/ScreenCapture.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/PushMessaging.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/storage/ZipArchive.h"
#include "platform/testing/FixedText.h"

namespace {

using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;

// A row holds a label, the constant under test and the text it must equal. The text is typed out
// again here; taking it from the constant would make the row compare a value with itself.
// JavaBridge finds classes by their registered name, so with one letter changed in
// KeepAliveHostClass::kClassName, a class registered under it would no longer answer to the name
// Java uses.
const FixedText kHostClasses[] = {
    {"DownloaderHostClasses_kInternetUtil", Platform::DownloaderHostClasses::kInternetUtil,
     "com.vorex.vorexnativedownloader.InternetUtil"},
    {"DownloaderHostClasses_kNotificationUtil", Platform::DownloaderHostClasses::kNotificationUtil,
     "com.vorex.vorexnativedownloader.NotificationUtil"},
    {"DownloaderHostClasses_kBackgroundUtil", Platform::DownloaderHostClasses::kBackgroundUtil,
     "com.vorex.vorexnativedownloader.BackgroundUtil"},
    {"DiskUtilsHostClass_kClassName", Platform::DiskUtilsHostClass::kClassName, "com.marnu.diskutils.DiskUtils"},
    {"KeepAliveHostClass_kClassName", Platform::KeepAliveHostClass::kClassName,
     "com.vorex.androidkeepalive.KeepAliveManager"},
};
// Each table in the file goes to this macro once, under a name of its own. Declaring a table does
// not check it, so a new one needs its own line like this.
VOREX_PIN_FIXED_TEXTS(HostClasses, kHostClasses);

using Platform::AssetPackHostClasses;
// These names are not all the project's to choose. The assetpacks classes belong to the Google
// Play library, and HashMap and ArrayList to the Java runtime, so a mismatch there is settled by
// changing the constant, not the literal. AssetPackObserver lies in a com.vorex package, and the
// last row is a plain word rather than a class name.
const FixedText kAssetPackHostClasses[] = {
    {"AssetPackHostClasses_kManagerFactory", AssetPackHostClasses::kManagerFactory,
     "com.google.android.play.core.assetpacks.AssetPackManagerFactory"},
    {"AssetPackHostClasses_kManagerClass", AssetPackHostClasses::kManagerClass,
     "com.google.android.play.core.assetpacks.AssetPackManager"},
    {"AssetPackHostClasses_kLocationClass", AssetPackHostClasses::kLocationClass,
     "com.google.android.play.core.assetpacks.AssetPackLocation"},
    {"AssetPackHostClasses_kStateClass", AssetPackHostClasses::kStateClass,
     "com.google.android.play.core.assetpacks.AssetPackState"},
    {"AssetPackHostClasses_kObserver", AssetPackHostClasses::kObserver,
     "com.vorex.assetpackobserver.AssetPackObserver"},
    {"AssetPackHostClasses_kMapClass", AssetPackHostClasses::kMapClass, "java.util.HashMap"},
    {"AssetPackHostClasses_kArrayList", AssetPackHostClasses::kArrayList, "java.util.ArrayList"},
    {"AssetPackHostClasses_kFacility", AssetPackHostClasses::kFacility, "AssetPacks"},
};
VOREX_PIN_FIXED_TEXTS(AssetPackHostClasses, kAssetPackHostClasses);

// The separators belong to the texts. The prefix ends in a slash and has none in front, as entry
// names inside an APK do, so "assets/" plus "a.txt" gives "assets/a.txt". The extension brings its
// dot and the mark both its underscores, so code that joins them must not add its own.
const FixedText kFiles[] = {
    {"BuiltinPackage_kAssetsPrefix", Platform::BuiltinPackage::kAssetsPrefix, "assets/"},
    {"VorexHttpDl_kTempExtension", VorexHttpDl::kTempExtension, ".temp"},
    {"VorexHttpDl_kTempMark", VorexHttpDl::kTempMark, "_temp_"},
};
VOREX_PIN_FIXED_TEXTS(Files, kFiles);

// Both refusals open with "ZipArchive: refused entry" and differ after that, so a log check on the
// opening alone cannot tell an unsafe name from impossible sizes. The colon and the blank at the
// end are part of the text.
const FixedText kZipLog[] = {
    {"ZipArchive_kUnsafeEntryMessage", Platform::ZipArchive::kUnsafeEntryMessage,
     "ZipArchive: refused entry with an unsafe name: "},
    {"ZipArchive_kBadSizesMessage", Platform::ZipArchive::kBadSizesMessage,
     "ZipArchive: refused entry whose sizes cannot be right: "},
};
VOREX_PIN_FIXED_TEXTS(ZipLog, kZipLog);

// Blanks and capitals count in these names: "Mouse ScrollWheel" has one blank, "MainCamera" none.
// The two Profiler texts are pinned apart, while the bridge and recording tables each have a row
// that pins a facility joined to its call.
const FixedText kEngineNames[] = {
    {"Camera_kMainCameraTag", Platform::Camera::kMainCameraTag, "MainCamera"},
    {"Input_kScrollWheelAxis", Platform::Input::kScrollWheelAxis, "Mouse ScrollWheel"},
    {"Input_kSubmitButton", Platform::Input::kSubmitButton, "Submit"},
    {"Profiler_kFacility", Platform::Profiler::kFacility, "Profiler"},
    {"Profiler_kAddMarker", Platform::Profiler::kAddMarker, "AddMarker"},
};
VOREX_PIN_FIXED_TEXTS(EngineNames, kEngineNames);
// Checked further down, after the system info table; a table may stand apart from its macro line
// as long as it is declared first.
const FixedText kClock[] = {
    {"ClockReadError_kMessage", Platform::ClockReadError::kMessage, "The system clock could not be read"},
};
// The last row checks two constants at once: facility, dot and call name join to
// "Application.OpenURL", so a change in either half fails it. The rows above mix full class names
// with currentActivity, a bare name without a package.
const FixedText kBridge[] = {
    {"BridgeHostClasses_kNativeHelper", Platform::BridgeHostClasses::kNativeHelper,
     "com.qmvd.tarsel.bridge.NativeHelper"},
    {"BridgeHostClasses_kPlayer", Platform::BridgeHostClasses::kPlayer, "com.elvora.player.ElvoraPlayer"},
    {"BridgeHostClasses_kCurrentActivity", Platform::BridgeHostClasses::kCurrentActivity, "currentActivity"},
    {"BridgeHostClasses_kActivityClass", Platform::BridgeHostClasses::kActivityClass, "android.app.Activity"},
    {"Application_kOpenURL",
     std::string(Platform::Application::kJournalFacility) + "." + Platform::Application::kOpenURLCall,
     "Application.OpenURL"},
};
VOREX_PIN_FIXED_TEXTS(Bridge, kBridge);
// Permission::RequestUserPermission records under the two constants joined in the first row. Both
// are plain character pointers, which + cannot join, so the first becomes a std::string before the
// dot is added. In "Settings$Secure" the dollar sign is Java's binary form for a nested class;
// looking a class up by name needs that form, and a dot in its place would not find it.
const FixedText kRecording[] = {
    {"Permission_kRequest",
     std::string(Platform::Permission::kJournalFacility) + "." + Platform::Permission::kRequestCall,
     "Permission.RequestUserPermission"},
    {"PushMessaging_kJournalFacility", Platform::PushMessaging::kJournalFacility, "PushMessaging"},
    {"PushMessaging_kAvailable", Platform::PushMessaging::kAvailable, "Available"},
    {"AttributionSdk_kJournalFacility", Platform::AttributionSdk::kJournalFacility, "AttributionSdk"},
    {"AnalyticsSdk_kJournalFacility", Platform::AnalyticsSdk::kJournalFacility, "AnalyticsSdk"},
    {"BridgeHostClasses_kSecureSettings", Platform::BridgeHostClasses::kSecureSettings,
     "android.provider.Settings$Secure"},
    {"BridgeHostClasses_kImeiHelper", Platform::BridgeHostClasses::kImeiHelper, "com.qmvd.imeilib.IMEIHelper"},
    {"BridgeHostClasses_kOaidWrapper", Platform::BridgeHostClasses::kOaidWrapper, "com.custom.OaidWrapper"},
    {"BridgeHostClasses_kAdvertisingIdClient", Platform::BridgeHostClasses::kAdvertisingIdClient,
     "com.google.android.gms.ads.identifier.AdvertisingIdClient"},
};
VOREX_PIN_FIXED_TEXTS(Recording, kRecording);
// Model and name differ in capitals and in blank against hyphen, so swapping the two constants
// fails both rows. The default operating system is pinned in the code-load table at the end.
const FixedText kSystemInfo[] = {
    {"SystemInfo_kDefaultModel", Platform::SystemInfo::kDefaultModel, "Vorex Headless"},
    {"SystemInfo_kDefaultName", Platform::SystemInfo::kDefaultName, "vorex-headless"},
    {"SystemInfo_kDefaultGraphicsDeviceName", Platform::SystemInfo::kDefaultGraphicsDeviceName,
     "Vorex Recording Renderer"},
    {"SystemInfo_kDefaultGraphicsDeviceVersion", Platform::SystemInfo::kDefaultGraphicsDeviceVersion, "Recording 1.0"},
};
VOREX_PIN_FIXED_TEXTS(SystemInfo, kSystemInfo);
VOREX_PIN_FIXED_TEXTS(Clock, kClock);
// The bundle container's asset kinds and the engine manifest's asset name, as the build side writes them.
const FixedText kBundles[] = {
    {"BundleFormat_kTextAsset", Platform::BundleFormat::kTextAsset, "TextAsset"},
    {"BundleFormat_kManifestAsset", Platform::BundleFormat::kManifestAsset, "AssetBundleManifest"},
    {"BundleFormat_kManifestAssetName", Platform::BundleFormat::kManifestAssetName, "assetbundlemanifest"},
    {"AssetBundle_kLoadFailed", Platform::AssetBundle::kLoadFailed, "Unable to open asset bundle {0}: {1}"},
    {"BundleFormat_kAudioClipAsset", Platform::BundleFormat::kAudioClipAsset, "AudioClip"},
    {"BundleFormat_kTexture2DAsset", Platform::BundleFormat::kTexture2DAsset, "Texture2D"},
    {"AssetBundle_kAlreadyLoaded", Platform::AssetBundle::kAlreadyLoaded,
     "The AssetBundle '{0}' can't be loaded because another AssetBundle with the same files is already loaded."},
    {"BundleFormat_kTemplateAsset", Platform::BundleFormat::kTemplateAsset, "SceneObject"},
    {"BundleFormat_kSceneAsset", Platform::BundleFormat::kSceneAsset, "Scene"},
    {"BundleFormat_kSpriteAsset", Platform::BundleFormat::kSpriteAsset, "Sprite"},
    {"BundleFormat_kSpriteAtlasAsset", Platform::BundleFormat::kSpriteAtlasAsset, "SpriteAtlas"},
    {"BundleFormat_kMaterialAsset", Platform::BundleFormat::kMaterialAsset, "Material"},
    {"BundleFormat_kMeshAsset", Platform::BundleFormat::kMeshAsset, "Mesh"},
    {"BundleFormat_kTexture2DArrayAsset", Platform::BundleFormat::kTexture2DArrayAsset, "Texture2DArray"},
    {"BundleFormat_kShaderAsset", Platform::BundleFormat::kShaderAsset, "Shader"},
    {"Shader_kUnknownPassKernel", Platform::Shader::kUnknownPassKernel, "no shader pass kernel named "},
    {"kBlurResampleKernel", Platform::kBlurResampleKernel, "Blur/Resample"},
    {"kBlurHorizontalKernel", Platform::kBlurHorizontalKernel, "Blur/Horizontal"},
    {"kBlurVerticalKernel", Platform::kBlurVerticalKernel, "Blur/Vertical"},
    {"BundleFormat_kDamagedAsset", Platform::BundleFormat::kDamagedAsset, "asset data damaged"},
    {"AssetBundle_kMissingTexture", Platform::AssetBundle::kMissingTexture,
     "Material {0} of asset bundle {1}: texture {2} not found"},
    {"AssetBundle_kUnresolvedAsset", Platform::AssetBundle::kUnresolvedAsset,
     "Template {0} of asset bundle {1}: asset {2} not found, of another kind or still being built"},
    {"TemplateComponents_kNoAssetResolver", Platform::TemplateComponents::kNoAssetResolver,
     "Asset '{0}' named outside a bundle load: left empty"},
    {"TemplateComponents_kUnknownComponent", Platform::TemplateComponents::kUnknownComponent,
     "Unknown component type '{0}' on '{1}' skipped"},
    {"TemplateComponents_kUnknownTransform", Platform::TemplateComponents::kUnknownTransform,
     "Unknown transform type '{0}' on '{1}': a plain transform is used"},
    {"TemplateComponents_kBadField", Platform::TemplateComponents::kBadField,
     "Bad field '{0}' = '{1}' on '{2}' skipped"},
    {"TemplateComponents_kLocalPosition", Platform::TemplateComponents::kLocalPosition, "localPosition"},
    {"TemplateComponents_kLocalEulerAngles", Platform::TemplateComponents::kLocalEulerAngles, "localEulerAngles"},
    {"TemplateComponents_kLocalScale", Platform::TemplateComponents::kLocalScale, "localScale"},
    {"ScreenCapture_kCaptureFailed", Platform::ScreenCapture::kCaptureFailed, "Screenshot {0} failed: {1}"},
    {"SceneObject_kTemplateSceneName", Platform::SceneObject::kTemplateSceneName, "Templates"},
};
// Numbered braces are places for values, and their numbers matter to the code that fills them:
// kBadField filled with localScale, x and Button reads "Bad field 'localScale' = 'x' on 'Button'
// skipped". Renumbering changes which value lands where. kUnknownPassKernel has no braces and ends
// in a blank, so a name can follow directly. The manifest's asset kind and asset name differ in
// capitals alone, so an exact comparison cannot use one for the other. The kind of a template is
// "SceneObject", while "Templates" is the name of a scene.
VOREX_PIN_FIXED_TEXTS(Bundles, kBundles);
// The hot-update runtime's file names and refusals, shared with the content builder.
const FixedText kCodeLoad[] = {
    {"CodeManifest_kManifestFile", Platform::CodeLoad::CodeManifest::kManifestFile, "VorexSetting/CodeManifest.json"},
    {"CodeManifest_kSignatureFile", Platform::CodeLoad::CodeManifest::kSignatureFile,
     "VorexSetting/CodeManifest.json.sig"},
    {"CodeManifest_kPublicKeyFile", Platform::CodeLoad::CodeManifest::kPublicKeyFile,
     "VorexSetting/BuildinSetting/CodeSigningKey.pem"},
    {"CodeManifest_kBadManifest", Platform::CodeLoad::CodeManifest::kBadManifest, "code manifest is not valid: "},
    {"CodeModules_kEmptyImage", Platform::CodeLoad::CodeModules::kEmptyImage, "code module has no bytes: "},
    {"CodeModules_kDigestMismatch", Platform::CodeLoad::CodeModules::kDigestMismatch,
     "code module does not match its verified digest: "},
    {"CodeModules_kNotLoadable", Platform::CodeLoad::CodeModules::kNotLoadable, "code module cannot be loaded: "},
    {"CodeModules_kNoEntry", Platform::CodeLoad::CodeModules::kNoEntry, "code module has no entry: "},
    {"CodeModules_kEntryRefused", Platform::CodeLoad::CodeModules::kEntryRefused,
     "code module refused the services table: "},
    {"CodeType_kNoMethod", Platform::CodeLoad::CodeType::kNoMethod, "Method not found: "},
    {"CodeModuleAbi_EntryName", VX_CODE_ENTRY_NAME, "VxCodeModule_Entry"},
    {"SystemInfo_kDefaultOperatingSystem", Platform::SystemInfo::kDefaultOperatingSystem, "Linux Vorex Headless"},
};
// The file texts are relative paths with forward slashes. The signature's path is the manifest's
// plus ".sig", so renaming the manifest means changing both rows here. The refusals end in a colon
// and a blank, which leaves room for the detail. The entry name is one that code modules and the
// runtime must agree on letter for letter, so changing it affects modules already built. The last
// row belongs with the system info defaults, though it is checked here.
VOREX_PIN_FIXED_TEXTS(CodeLoad, kCodeLoad);

} // namespace
