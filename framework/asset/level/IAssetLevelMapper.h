// framework/asset/level/IAssetLevelMapper.h
//
// IAssetLevelMapper — turns an asset's normal path into the path of its variant for one asset level.
#pragma once
#include <string>

#include "framework/asset/AssetFwd.h"

namespace Vorex::Framework::Asset {

class IAssetLevelMapper {
public:
    virtual ~IAssetLevelMapper() = default;
    virtual std::string Level() const = 0;
    virtual std::string GetAssetPathForLevel(const std::string& defaultName) const = 0;
    virtual std::string GetFinalAssetPathForLevel(const std::string& defaultName, AssetLoaderType loaderType) const = 0;
    virtual bool IsPathForThisLevel(const std::string& path) const = 0;
};

} // namespace Vorex::Framework::Asset
