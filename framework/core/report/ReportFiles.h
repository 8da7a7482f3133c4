// framework/core/report/ReportFiles.h
//
// File replacement for the report folder: the new text goes to "~tmp_<name>" beside the target and is renamed
// over it, so a process killed at any point leaves either the old file or the complete new one.
// Errors of the file system are raised as the platform's I/O errors. Internal to the report system.
#pragma once
#include <string>
#include <string_view>

namespace Vorex::Core::ReportSystem {

struct ReportFiles {
    // Writes `text` (UTF-8) to `path` through a temporary file and a rename.
    static void ReplaceText(const std::string& path, std::string_view text);
    // Deletes leftover temporaries of `folder` (from a process that died while writing).
    static void DeleteTemporaries(const std::string& folder);
};

} // namespace Vorex::Core::ReportSystem
