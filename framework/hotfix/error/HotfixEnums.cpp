/*
 * Turns the update's enumeration values into the text that messages print. Each function holds its
 * own name table and hands it with the value to NameOf, which uses the integer as the table index.
 * HotfixException takes its message prefix from here, and HFPatchInfo puts the names into its log
 * lines.
 */
#include "framework/hotfix/error/HotfixEnums.h"

#include <array>
#include <string>
#include <string_view>

namespace Vorex::Framework::Hotfix {

namespace {

// N is deduced from the table, so the bound follows each table's declared size. The test comes
// before the indexing because a cast can give an enumeration a value it does not name: a
// HotfixStep of 13 gives "Finish", while 14 gives "14" and -1 gives "-1".
template <std::size_t N> std::string NameOf(const std::array<std::string_view, N>& names, long long index) {
    return index >= 0 && index < static_cast<long long>(N) ? std::string(names[index]) : std::to_string(index);
}

} // namespace

std::string HotfixErrorName(HotfixError value) {
    // A name's position must equal its enumerator's value, as CheckFail = 6 is the seventh entry.
    // A new enumerator needs its name at the matching place and a larger array size; raising only
    // the size leaves an empty name at the end.
    static constexpr std::array<std::string_view, 12> kNames = {"Null",
                                                                "NetError",
                                                                "InitError",
                                                                "ServerError",
                                                                "HardDiskFull",
                                                                "DownloadError",
                                                                "CheckFail",
                                                                "UnzipError",
                                                                "Exception",
                                                                "HttpStatusCode404Error",
                                                                "NoResVersionData",
                                                                "MulTimesSameException"};
    return NameOf(kNames, static_cast<long long>(value));
}

std::string HotfixStepName(HotfixStep value) {
    static constexpr std::array<std::string_view, 14> kNames = {"None",
                                                                "CheckAndFinishLastPatch",
                                                                "UpdateUnfinishPatchResVersion",
                                                                "CheckAndFinishLastUnzip",
                                                                "FinishLastPatch",
                                                                "UpdateUnfinishUnzipResVersion",
                                                                "RequestPatchData",
                                                                "Check",
                                                                "Download",
                                                                "Unzip",
                                                                "Patch",
                                                                "UpdateResVersion",
                                                                "Report",
                                                                "Finish"};
    return NameOf(kNames, static_cast<long long>(value));
}

std::string PatchSubStepName(PatchSubStep value) {
    // EnterStep prints these names when it refuses a step.
    static constexpr std::array<std::string_view, 4> kNames = {"None", "Unzip", "Patch", "UpdateRes"};
    return NameOf(kNames, static_cast<long long>(value));
}

} // namespace Vorex::Framework::Hotfix
