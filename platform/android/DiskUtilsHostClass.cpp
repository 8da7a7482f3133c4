#include "platform/android/DiskUtilsHostClass.h"

#include <limits>
#include <sys/statvfs.h>

#include "platform/engine/Application.h"

namespace Platform {

std::int32_t DiskUtilsHostClass::ToMegabytes(std::uint64_t bytes) {
    std::uint64_t mb = bytes / (1024 * 1024);
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(mb > kMax ? kMax : mb);
}

JavaValue DiskUtilsHostClass::CallStatic(const std::string& method, const std::vector<JavaValue>& args) {
    bool known = method == "availableSpace" || method == "totalSpace" || method == "busySpace";
    if (!known || args.size() != 1 || !std::holds_alternative<bool>(args[0]))
        ThrowNoSuchMethod(kClassName, method, args);
    bool external = std::get<bool>(args[0]);
    std::string folder = external || Application::TemporaryCachePath().empty() ? Application::PersistentDataPath()
                                                                               : Application::TemporaryCachePath();
    struct statvfs st {};
    if (folder.empty() || ::statvfs(folder.c_str(), &st) != 0)
        throw JavaException("java.lang.IllegalArgumentException: Invalid path: " + folder);
    std::uint64_t block = st.f_frsize;
    std::uint64_t bytes = method == "availableSpace" ? st.f_bavail * block
                          : method == "totalSpace"   ? st.f_blocks * block
                                                     : (st.f_blocks - st.f_bfree) * block;
    return ToMegabytes(bytes);
}

} // namespace Platform
