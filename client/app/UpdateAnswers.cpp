/*
 * Turns the update's errors and questions into finished answers. Nothing here sleeps, prints or
 * downloads: the wait and the line to print go back to the caller in the UpdateAnswer. ForError
 * decides network errors itself, passes a full disk to WaitForDisk and leaves the rest to
 * GiveUpOn, while ForTip maps each question to a fixed reply. Both entry points reach the same
 * WaitForDisk, so they draw on one disk budget. The two tallies rise only when a retry is granted
 * and are not set back, so the budgets span the object's whole life.
 */
#include "client/app/UpdateAnswers.h"

#include <cmath>

#include "client/app/Progress.h"

namespace Vorex::Client {
namespace {

using Framework::Hotfix::HotfixError;
using Framework::Hotfix::HotfixTips;
using Kind = UpdateAnswer::Kind;

std::string Seconds(double seconds) {
    return FormatFixed(seconds) + " s";
}

// The braces fill UpdateAnswer by position: kind, wait, line, cause, advice. The last three are
// all strings, so reordering the struct's fields would swap the texts without a compile error.
UpdateAnswer GiveUp(const std::string& question, std::string cause, std::string advice) {
    return {Kind::GiveUp, 0, "update: asked \"" + question + "\"; answered: give up", std::move(cause),
            std::move(advice)};
}

// What each error the policy gives up on at once means to the user.
UpdateAnswer GiveUpOn(HotfixError error, const std::string& question) {
    switch (error) {
    case HotfixError::CheckFail:
        return GiveUp(question, "a downloaded patch archive failed its checksum (damaged on the server or on the way)",
                      "rebuild or re-upload the release, then run again");
    case HotfixError::UnzipError:
        return GiveUp(question, "a downloaded patch archive could not be unpacked (damaged or cut short)",
                      "rebuild or re-upload the release, then run again");
    case HotfixError::HttpStatusCode404Error:
        return GiveUp(question, "the server has no release: its control document is missing (HTTP 404)",
                      "serve the release folder (build/samples/release) and run again");
    case HotfixError::InitError:
        return GiveUp(question, "the release's control data cannot be used", "check the served release");
    case HotfixError::NoResVersionData:
        return GiveUp(question, "no resource version data could be read or made", "start over with an empty --root");
    case HotfixError::MulTimesSameException:
        return GiveUp(question, "the same update error happened in an earlier run too",
                      "start over with an empty --root, or repair the release");
    // An error without a case of its own ends here, and its name in the cause is then the only
    // clue to which one it was.
    default:
        return GiveUp(question, "the update failed (" + Framework::Hotfix::HotfixErrorName(error) + ")",
                      "run again with --verbose to see the update's log");
    }
}

} // namespace

std::string UpdateAnswers::Size(std::int64_t bytes) {
    // The larger unit is tested first and each bound belongs to it: 1048576 bytes print as MiB,
    // 1048575 still as KiB, 1023 as plain bytes. A negative size passes both tests and prints as
    // plain bytes.
    if (bytes >= 1048576)
        return FormatFixed(static_cast<double>(bytes) / 1048576.0) + " MiB";
    if (bytes >= 1024)
        return FormatFixed(static_cast<double>(bytes) / 1024.0, 0) + " KiB";
    return std::to_string(bytes) + " bytes";
}

UpdateAnswer UpdateAnswers::WaitForDisk(const std::string& question, std::int64_t need, std::int64_t freeBytes) {
    const std::string cause =
        "not enough free space in the writable folder: " + Size(need) + " needed, " + Size(freeBytes) + " free";
    // The check asks whether one more wait would still fit. With the default policy the waits end
    // at 1, 2 and 3 s, and the fourth call gives up. The small slack absorbs rounding: with 0.1 s
    // checks and a 0.3 s bound, 0.1 added three times comes out just above 0.3 and would lose the
    // third wait.
    if (m_diskWaited + m_policy.diskCheckSeconds > m_policy.diskWaitSeconds + 1e-9)
        return GiveUp(question, cause, "free some space or choose a --root on another disk, then run again");
    // Raised before the line is built, so the text already counts the wait being granted. The
    // bound can only be reached while diskCheckSeconds is above zero.
    m_diskWaited += m_policy.diskCheckSeconds;
    return {Kind::Yes,
            m_policy.diskCheckSeconds,
            "update: asked \"" + question + "\"; answered: retry; waiting " + Seconds(m_policy.diskCheckSeconds) +
                " for disk space (" + cause + "; waited " + Seconds(m_diskWaited) + " of " +
                Seconds(m_policy.diskWaitSeconds) + ")",
            {},
            {}};
}

UpdateAnswer UpdateAnswers::ForError(HotfixError error, std::int64_t bytes, std::int64_t freeBytes) {
    const std::string question = "update error " + Framework::Hotfix::HotfixErrorName(error) + ", retry?";
    switch (error) {
    case HotfixError::NetError:
    // Both errors spend the same budget: two failures to reach the server and one failed download
    // use up the default three retries. Only the wording of the cause differs.
    case HotfixError::DownloadError: {
        // With networkRetries at 0 the first error already gives up, and the cause then reads "0
        // retries".
        if (m_networkRetriesUsed >= m_policy.networkRetries)
            return GiveUp(question,
                          error == HotfixError::NetError
                              ? "the update server " + (m_server.empty() ? std::string() : m_server + " ") +
                                    "cannot be reached (" + std::to_string(m_networkRetriesUsed) + " retries)"
                              : "a patch archive could not be downloaded (" + std::to_string(m_networkRetriesUsed) +
                                    " retries)",
                          "check that the content server runs and that --server names it, then run again");
        // Uses the count before it is raised, so the defaults wait 0.5, 1 and 2 s, 3.5 s in all.
        // Raising the count first would double every wait.
        const double wait = m_policy.retryWaitSeconds * std::pow(2.0, m_networkRetriesUsed);
        ++m_networkRetriesUsed;
        return {Kind::Yes,
                wait,
                "update: asked \"" + question + "\"; answered: retry " + std::to_string(m_networkRetriesUsed) + " of " +
                    std::to_string(m_policy.networkRetries) + " after waiting " + Seconds(wait) + " for the network",
                {},
                {}};
    }
    case HotfixError::HardDiskFull:
        return WaitForDisk(question, bytes, freeBytes);
    default:
        return GiveUpOn(error, question);
    }
}

UpdateAnswer UpdateAnswers::ForTip(HotfixTips tips, std::int64_t bytes, std::int64_t freeBytes) {
    const auto answered = [](Kind kind, const std::string& question, const std::string& answer) {
        return UpdateAnswer{kind, 0, "update: asked \"" + question + "\"; answered: " + answer, {}, {}};
    };
    switch (tips) {
    case HotfixTips::ForceDownload:
        return answered(Kind::Yes, "download the required update of " + Size(bytes) + "?", "yes");
    case HotfixTips::RecommendDownload:
        return answered(Kind::Yes, "download the recommended update of " + Size(bytes) + "?", "yes");
    case HotfixTips::PreDownload:
        return answered(Kind::No, "pre-download the next version (" + Size(bytes) + ")?", "no");
    // Unlike the disk error in ForError, the question text here states the size itself; the
    // waiting and the giving up are the same.
    case HotfixTips::HardDiskFull:
        return WaitForDisk("the disk is full: " + Size(bytes) + " needed, retry?", bytes, freeBytes);
    case HotfixTips::AppStoreRecommandDownload:
        return answered(Kind::No, "upgrade the client through the store (recommended)?", "no, later");
    case HotfixTips::AppStoreDownload:
        return GiveUp("upgrade the client through the store?", "the release asks for a newer client program",
                      "install the newer client, then run again");
    }
    // The switch has no default, so a value without a case falls through to here and is accepted,
    // with its number standing in for the question.
    return answered(Kind::Yes, "question " + std::to_string(static_cast<int>(tips)), "yes");
}

} // namespace Vorex::Client
