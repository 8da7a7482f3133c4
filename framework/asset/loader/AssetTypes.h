// framework/asset/loader/AssetTypes.h
//
// The enumerations and the error record that the loader contract, the facade and the loaders share. Values are
// stored (settings files keep AssetLoaderType and AssetAbsenceLogLevel as integers) and must not change.
#pragma once
#include <cstdint>
#include <string>

#include "framework/asset/AssetFwd.h"

namespace Vorex::Framework::Asset {

// Which loader the asset manager builds.
enum class AssetLoaderType : std::int32_t { AssetBundle = 0, Resources = 1, EditorAssets = 2 };

// What went wrong in an asset load, as bit values. The low values repeat the download error type's bits
// (1024 and 2048 are not used).
enum class AssetLoadErrorType : std::int32_t {
    None = 0,
    Exception = 1,
    IOException = 2,
    NetError = 4,
    CombineFile = 8,
    MissingFile = 16,
    HardDiskFull = 32,
    MD5Error = 64,
    RemoveOldFile = 128,
    RenameFinalFile = 256,
    ParamsException = 512,
    AssetNotExist = 4096,
    BundleLoadFailed = 8192,
    AssetLoadFailed = 16384,
    AssetSyncLoadBundleNotReady = 32768,
    Others = 65536,
};

// Whether an asset can be had from the device now.
enum class LocalAssetStatus : std::int32_t { NonExistent = 0, Ready = 1, AsyncLoading = 2, LocalNonExistent = 3 };

// When a missing asset is logged: always, only in a development build, or never on a device.
enum class AssetAbsenceLogLevel : std::int32_t { EditorDevice = 0, EditorDevelopmentDevice = 1, EditorOnly = 2 };

// The answer of a remote chunk-list check.
enum class ChunkListStatus : std::int32_t { Ready = 0, MissingFile = 1, NetError = 2 };

// One asset error.
struct ErrorData {
    AssetLoadErrorType ErrorType = AssetLoadErrorType::None;
    std::string AssetPath;
};

} // namespace Vorex::Framework::Asset
