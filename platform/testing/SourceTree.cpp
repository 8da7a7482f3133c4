// platform/testing/SourceTree.cpp
#include "platform/testing/SourceTree.h"

namespace Vorex::Testing {

std::filesystem::path SourceFile(std::string_view relative) {
    return std::filesystem::path(VOREX_SOURCE_ROOT) / relative;
}

} // namespace Vorex::Testing
