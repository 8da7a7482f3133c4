/*
 * Turns one JSON object into a package entry, checking path and value before any text is made.
 */
#include "tools/content-builder/ResourceEntries.h"

#include <stdexcept>

namespace Vorex::Tools::ContentBuilder {

RawEntry ResourceEntries::JsonRecord(const std::string& resourcePath, const nlohmann::ordered_json& record) {
    // Refuses ".." anywhere in the path, even inside a name such as "a..b".
    if (resourcePath.empty() || resourcePath.find("..") != std::string::npos)
        throw std::invalid_argument("resource path not usable: \"" + resourcePath + "\"");
    if (!record.is_object())
        throw std::invalid_argument("resource record is not a JSON object: " + resourcePath);
    // The ordered type keeps the members' given order in the dump.
    const std::string text = record.dump(4);
    return RawEntry{"resources/" + resourcePath + ".json", std::vector<std::uint8_t>(text.begin(), text.end())};
}

} // namespace Vorex::Tools::ContentBuilder
