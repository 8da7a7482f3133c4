// The platform layer's fixed texts that the framework relies on: the Java class names that the host classes
// answer to, the assets folder of the built-in package, the zip reader's refusals and the native downloader's
// temporary-file names.
// Pinned once against their literals; behaviour tests match them through the constants.
#include <gtest/gtest.h>

#include <string>

#include "platform/android/DiskUtilsHostClass.h"
#include "platform/android/DownloaderHostClasses.h"
#include "platform/android/KeepAliveHostClass.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/BundleFormat.h"
#include "platform/natives/httpdownloader/DestPaths.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/storage/ZipArchive.h"
#include "platform/testing/FixedText.h"

namespace {

using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;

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
VOREX_PIN_FIXED_TEXTS(HostClasses, kHostClasses);

const FixedText kFiles[] = {
    {"BuiltinPackage_kAssetsPrefix", Platform::BuiltinPackage::kAssetsPrefix, "assets/"},
    {"VorexHttpDl_kTempExtension", VorexHttpDl::kTempExtension, ".temp"},
    {"VorexHttpDl_kTempMark", VorexHttpDl::kTempMark, "_temp_"},
};
VOREX_PIN_FIXED_TEXTS(Files, kFiles);

const FixedText kZipLog[] = {
    {"ZipArchive_kUnsafeEntryMessage", Platform::ZipArchive::kUnsafeEntryMessage,
     "ZipArchive: refused entry with an unsafe name: "},
    {"ZipArchive_kBadSizesMessage", Platform::ZipArchive::kBadSizesMessage,
     "ZipArchive: refused entry whose sizes cannot be right: "},
};
VOREX_PIN_FIXED_TEXTS(ZipLog, kZipLog);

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
};
VOREX_PIN_FIXED_TEXTS(Bundles, kBundles);

} // namespace
