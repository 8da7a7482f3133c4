// platform/testing/SourceFile.h
//
// The absolute path of a file of the source tree, from a test's __FILE__. The compiler may be handed a source
// path relative to the build folder (a compiler cache rewrites absolute paths so that several checkouts share its
// entries), and a test that changes folder before it uses the path would then miss the file.
#pragma once
#include <filesystem>

namespace Vorex::Testing {

// `file` (a __FILE__) made absolute: as it is, or, when relative, against the build folder the compiler ran in,
// which holds the test programs under bin/.
inline std::filesystem::path SourceFile(const std::filesystem::path& file) {
    if (file.is_absolute())
        return file;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / file).lexically_normal();
}

} // namespace Vorex::Testing
