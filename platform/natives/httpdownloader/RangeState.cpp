#include "platform/natives/httpdownloader/RangeState.h"

#include <unistd.h>

#include "platform/natives/httpdownloader/LibraryState.h"

namespace VorexHttpDl {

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
    if (heldForSync || count.fetch_add(1) < kMaxFilesHeldForSync)
        return heldForSync = true;
    count.fetch_sub(1);
    return false;
}

} // namespace VorexHttpDl
