// platform/testing/SourceTree.cpp
#include "platform/testing/SourceTree.h"

namespace Vorex::Testing {

std::filesystem::path SourceFile(std::string_view relative) {
    static const char* const root =
#include "SourceRoot.inc"
        ;
    // An absolute `relative` replaces the root: "/tmp/a" comes back unchanged, by the rules of
    // path's operator/.
    return std::filesystem::path(root) / relative;
}

} // namespace Vorex::Testing
