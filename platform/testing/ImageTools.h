// platform/testing/ImageTools.h
//
// Image files checked by the tools a person would run on them: ImageMagick's `convert` (makes pictures) and
// `compare -metric AE` (counts differing pixels), and `pngcheck`. A test that needs them skips, naming the tool,
// when one is not installed (MissingImageTool) rather than failing for the host's sake.
#pragma once
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace Vorex::Testing {

// Runs `command` through the shell, its output discarded; the exit status.
inline int RunQuiet(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// "<tool> is not installed" for the first image tool the host lacks, or empty when all are there.
inline std::string MissingImageTool() {
    for (const char* tool : {"convert", "compare", "pngcheck"})
        if (RunQuiet(std::string("command -v ") + tool) != 0)
            return std::string(tool) + " is not installed";
    return {};
}

// The number of pixels that differ between two image files (`fuzz`, e.g. "1%", allows a colour distance), as
// `compare -metric AE` prints it; none when compare cannot read them.
inline std::optional<std::uint64_t> DifferingPixels(const std::string& a, const std::string& b,
                                                    const std::string& fuzz = "") {
    const std::string command =
        "compare -metric AE " + (fuzz.empty() ? "" : "-fuzz " + fuzz + " ") + "'" + a + "' '" + b + "' null: 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) // 2: compare could not compare
        return std::nullopt;
    try {
        return static_cast<std::uint64_t>(std::stod(out)); // IM prints large counts in exponent form
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// pngcheck finds the file a valid PNG (signature, chunk CRCs, the compressed image data).
inline bool IsValidPng(const std::string& path) {
    return RunQuiet("pngcheck -q '" + path + "'") == 0;
}

} // namespace Vorex::Testing
