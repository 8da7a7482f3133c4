// framework/asset/catalogue/VorexAssetException.h
//
// VorexAssetException — the error of the asset and subpackage subsystems: a message and nothing more.
// Header-only, so that code which throws it (the subpackage side, the build-side tools) links nothing of the
// asset runtime.
#pragma once
#include <string>

#include "framework/core/base/VorexException.h"

namespace Vorex::Framework::Asset {

class VorexAssetException : public VorexException {
public:
    explicit VorexAssetException(const std::string& message) : VorexException(message) {}
};

} // namespace Vorex::Framework::Asset
