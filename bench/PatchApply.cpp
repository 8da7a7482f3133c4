// vorex-hdiffz-apply: applies one patch through the binary-diff patcher, as the hot-fix does, so the patch
// benchmark times it as a process beside the other tools' commands.
//   vorex-hdiffz-apply name OLD PATCH OUT     the by-path entry
//   vorex-hdiffz-apply stream OLD PATCH OUT   the by-stream entry, the old file served through the callback
//                                            from an open file in 4096-byte reads
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/natives/hdiffz/VorexHdiffz.h"
#include "platform/nativeload/NativeEntry.h"

namespace {

std::FILE* g_old = nullptr;

void ServeOld(const char*, int64_t offset, uint8_t* begin, uint8_t* end) {
    std::fseek(g_old, static_cast<long>(offset), SEEK_SET);
    while (begin < end) {
        const size_t n = std::fread(begin, 1, std::min<size_t>(4096, static_cast<size_t>(end - begin)), g_old);
        if (n == 0)
            return;
        begin += n;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: vorex-hdiffz-apply name|stream OLD PATCH OUT\n");
        return 2;
    }
    const std::string how = argv[1];
    auto library = Platform::NativeLibrary::Load("hdiffz");
    int32_t result = 0;
    if (how == "name") {
        result = VOREX_NATIVE_ENTRY(*library, patch_entry_with_name)(argv[2], argv[3], argv[4]);
    } else {
        g_old = std::fopen(argv[2], "rb");
        if (g_old == nullptr)
            return 1;
        const auto size = static_cast<int64_t>(std::filesystem::file_size(argv[2]));
        result = VOREX_NATIVE_ENTRY(*library, patch_entry_with_stream)(argv[2], size, argv[3], argv[4], ServeOld);
        std::fclose(g_old);
    }
    if (result != HDIFFZ_OK)
        std::fprintf(stderr, "vorex-hdiffz-apply: result %d\n", result);
    return result == HDIFFZ_OK ? 0 : 1;
}
