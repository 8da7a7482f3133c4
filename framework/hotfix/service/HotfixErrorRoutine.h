// framework/hotfix/service/HotfixErrorRoutine.h
//
// HotfixErrorRoutine — the update service's one error routine. A raised error is first recorded in the progress
// model (HFPatchInfo::TriggerError, when the service holds version data and the caller asks for it), then logged
// ("HotfixService Error :" + name + "   msg:" + message) and shown to the player; the running step is dropped.
// What the player is shown:
//   NetError, InitError, ServerError, HardDiskFull, CheckFail, UnzipError, Exception, NoResVersionData: a
//     confirmation (OnErrorConfirm), then the run starts again;
//   DownloadError, HttpStatusCode404Error: a confirmation when a reached patch is forced or a patch is unfinished,
//     else a choice (OnErrorChoice): yes starts the run again, no finishes it;
//   MulTimesSameException: a choice: yes wipes the writable package on the next launch and quits, no starts the
//     run again;
//   any other type raises VorexException (kUnhandledErrorType + its name) inside the routine.
// Threads: main thread. The dialog waits in a routine on the core's host, resumed each frame; a service destroyed
// meanwhile ends it quietly.
#pragma once

#include "framework/hotfix/HotfixFwd.h"

namespace Vorex::Framework::Hotfix {

class HotfixErrorRoutine {
public:
    // "HotfixService Error :" + error name + "   msg:" + message.
    static constexpr const char* kErrorLogPrefix = "HotfixService Error :";
    static constexpr const char* kErrorLogMessage = "   msg:";
    static constexpr const char* kUnhandledErrorType = "unhandle error type:";

    // HotfixService::RaiseError: records (when `recordFirst`), logs and shows `raised` as above.
    static void Raise(HotfixService& service, const HotfixException& raised, bool recordFirst);
};

} // namespace Vorex::Framework::Hotfix
