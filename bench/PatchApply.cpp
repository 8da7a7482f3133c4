// vorex-hdiffz-apply: applies one patch through the binary-diff patcher, as the hot-fix does, so the patch
// benchmark times it as a process beside the other tools' commands.
//   vorex-hdiffz-apply name OLD PATCH OUT     the by-path entry
//   vorex-hdiffz-apply stream OLD PATCH OUT   the by-stream entry, the old file served through the callback
//                                            from an open file, each call's range in reads of its own size
//   vorex-hdiffz-apply --peak name|stream ...  as above, then prints "<result> <peak resident KiB>": this fresh
//                                            process's high-water mark (VmHWM), the apply's own peak
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/nativeload/NativeEntry.h"
#include "platform/natives/hdiffz/VorexHdiffz.h"

namespace {

int g_old = -1;

// Serves a range the way a file-backed caller would at its best: positioned reads of the whole range asked
// for, so the patcher's choice of range size is what the figure shows.
void ServeOld(const char*, int64_t offset, uint8_t* begin, uint8_t* end) {
    while (begin < end) {
        const ssize_t n = ::pread(g_old, begin, static_cast<size_t>(end - begin), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        begin += n;
        offset += n;
    }
}

// This process's peak resident size so far, in KiB (0 where the kernel does not say).
unsigned long long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool peak = argc > 1 && std::string(argv[1]) == "--peak";
    if (peak) {
        --argc;
        ++argv;
    }
    if (argc != 5) {
        std::fprintf(stderr, "usage: vorex-hdiffz-apply [--peak] name|stream OLD PATCH OUT\n");
        return 2;
    }
    const std::string how = argv[1];
    auto library = Platform::NativeLibrary::Load("hdiffz");
    int32_t result = 0;
    if (how == "name") {
        result = VOREX_NATIVE_ENTRY(*library, patch_entry_with_name)(argv[2], argv[3], argv[4]);
    } else {
        g_old = ::open(argv[2], O_RDONLY | O_CLOEXEC);
        if (g_old < 0)
            return 1;
        const auto size = static_cast<int64_t>(std::filesystem::file_size(argv[2]));
        result = VOREX_NATIVE_ENTRY(*library, patch_entry_with_stream)(argv[2], size, argv[3], argv[4], ServeOld);
        ::close(g_old);
    }
    if (peak)
        std::printf("%d %llu\n", result, PeakResidentKiB());
    if (result != HDIFFZ_OK)
        std::fprintf(stderr, "vorex-hdiffz-apply: result %d\n", result);
    return result == HDIFFZ_OK ? 0 : 1;
}
