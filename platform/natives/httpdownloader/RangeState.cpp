/*
 * Limits how many range files stay open for a later sync: HoldForSync claims a slot in a count
 * shared through LibraryState, and CloseFile gives it back.
 */
#include "platform/natives/httpdownloader/RangeState.h"

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/natives/httpdownloader/LibraryState.h"

namespace VorexHttpDl {

std::int32_t MaxFilesHeldForSync() {
    static const std::int32_t limit = [] {
        rlimit files{};
        rlim_t soft = ::getrlimit(RLIMIT_NOFILE, &files) == 0 ? files.rlim_cur : 1024;
        if (soft == RLIM_INFINITY)
            soft = 1 << 16;
        // A soft limit of 1024 allows 512 files; a limit of 20 still allows 16.
        return static_cast<std::int32_t>(std::clamp<rlim_t>(soft / 2, 16, 8192));
    }();
    return limit;
}

void RangeState::CloseFile() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (heldForSync)
        LibraryState::Get().filesHeldForSync.fetch_sub(1);
    heldForSync = false;
}

bool RangeState::HoldForSync() {
    auto& count = LibraryState::Get().filesHeldForSync;
    // A range already held takes no second slot, since CloseFile returns just one.
    if (heldForSync || count.fetch_add(1) < MaxFilesHeldForSync())
        return heldForSync = true;
    count.fetch_sub(1);
    return false;
}

} // namespace VorexHttpDl
