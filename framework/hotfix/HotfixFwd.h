// framework/hotfix/HotfixFwd.h
//
// Declarations of the hot-fix types, for headers that only pass them around.
#pragma once

namespace Vorex::Core {
class WaitForTrigger;
class WaitForYesOrNo;
} // namespace Vorex::Core

namespace Vorex::Framework::Hotfix {

class HotfixException;
struct DiffInfo;
struct DiffData;
struct UnzipTask;
class HFPatchProgressInfo;
class HFPatchInfo;
class ResVersionData;
struct HotfixLocalConfig;
struct HFControlData;
struct HFTestingData;
class HFPatchConfigData;
struct HotfixPatchFileInfo;
class HFPackagePatchInfo;
class HotfixService;
class HotfixStepBase;

} // namespace Vorex::Framework::Hotfix
