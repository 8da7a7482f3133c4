/*
 * Writes text to a prefixed sibling of the target and renames it over the target; files with that
 * prefix are leftovers to sweep.
 */
#include "framework/core/report/ReportFiles.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "framework/core/report/ReportConsts.h"
#include "framework/core/utility/FileUtil.h"
#include "platform/io/IOException.h"

namespace Vorex::Core::ReportSystem {

void ReportFiles::ReplaceText(const std::string& path, std::string_view text) {
    const std::filesystem::path target(path);
    // Same folder as the target, because a rename cannot cross file systems.
    const std::string temp =
        (target.parent_path() / (std::string(ReportConsts::kTempPrefix) + target.filename().string())).string();
    FileUtil::SaveFileText(text, temp);
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first: std::remove may overwrite errno.
        const int error = errno;
        std::remove(temp.c_str());
        Platform::ThrowIOError(error, "rename", path);
    }
}

void ReportFiles::DeleteTemporaries(const std::string& folder) {
    for (const auto& file : FileUtil::GetFiles(folder, std::string(ReportConsts::kTempPrefix) + "*", false))
        FileUtil::DeleteFile(file);
}

} // namespace Vorex::Core::ReportSystem
