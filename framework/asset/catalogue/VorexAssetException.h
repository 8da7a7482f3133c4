// framework/asset/catalogue/VorexAssetException.h
//
// VorexAssetException lives beside the subpackage side, which both subsystems stand on; this header keeps the
// asset side's include path.
#pragma once
#include "framework/subpackage/VorexAssetException.h"
