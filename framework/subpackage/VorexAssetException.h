// framework/subpackage/VorexAssetException.h
//
// VorexAssetException — the error of the asset and subpackage subsystems: a message and nothing more.
// Header-only, and kept below both of them, so that the subpackage side, the asset side and the build-side
// tools all throw the one type without linking each other.
#pragma once
#include <string>

#include "framework/core/base/VorexException.h"

namespace Vorex::Framework::Asset {

class VorexAssetException : public VorexException {
public:
    explicit VorexAssetException(const std::string& message) : VorexException(message) {}
};

} // namespace Vorex::Framework::Asset
