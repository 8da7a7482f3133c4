// framework/subpackage/bridge/AndroidJNIUtilBridge.h
//
// AndroidJNIUtilBridge — the subpackage side's name for the core's thread attach bridge
// (framework/core/device/AndroidJNIUtilBridge.h): one set of slots for every subsystem that calls into Java.
#pragma once
#include "framework/core/device/AndroidJNIUtilBridge.h"

namespace Vorex::Framework::Asset::Subpackage::Bridge {

using AndroidJNIUtilBridge = Vorex::Core::AndroidJNIUtilBridge;

} // namespace Vorex::Framework::Asset::Subpackage::Bridge
