// platform/testing/SourceTree.h
//
// SourceFile — the absolute path of a file in the source tree (a schema, a sample), for tests that hand it to
// an outside tool run in a temporary folder. __FILE__ is no help there: a build may name sources relative to
// its own folder (a compiler cache or a prefix map does).
#pragma once
#include <filesystem>
#include <string_view>

namespace Vorex::Testing {

std::filesystem::path SourceFile(std::string_view relative);

} // namespace Vorex::Testing
