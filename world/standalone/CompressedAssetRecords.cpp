/*
 * Cuts a joined string into parts in one pass from left to right.
 */
#include "world/standalone/CompressedAssetRecords.h"

namespace Elvora {

std::pair<int, std::vector<std::string>> SplitCompressedNames(const std::string& joined) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t hash = joined.find('#', start);
        parts.push_back(joined.substr(start, hash == std::string::npos ? std::string::npos : hash - start));
        if (hash == std::string::npos)
            break;
        // After a trailing '#', start equals the length; substr still accepts that and yields the
        // last, empty part.
        start = hash + 1;
    }
    return {static_cast<int>(parts.size()), std::move(parts)};
}

} // namespace Elvora
