#include "client/shell/sdk/SDKMessage.h"

#include <regex>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Tarsel::SDK {

namespace {

// Ordered: an argument that is an object keeps its keys in the order the native side wrote them.
std::optional<std::string> Field(const nlohmann::ordered_json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return it->get<std::string>();
    return it->dump();
}

std::string FirstMatch(const std::string& text, const std::regex& pattern) {
    std::smatch m;
    return std::regex_search(text, m, pattern) ? m.str() : std::string();
}

} // namespace

SDKMessage SDKMessage::FromJson(std::string_view json) {
    const nlohmann::ordered_json parsed =
        nlohmann::ordered_json::parse(json, nullptr, false); // no exceptions: discarded on error
    if (!parsed.is_object())
        throw std::invalid_argument(kNotAnObject);
    SDKMessage message;
    message.MethodName = Field(parsed, kMethodNameKey).value_or("");
    message.MethodArgs = Field(parsed, kMethodArgsKey);
    return message;
}

std::optional<std::string> SDKMessage::ToJson() const {
    if (MethodName.empty())
        return std::nullopt;
    nlohmann::ordered_json object;
    object[kMethodNameKey] = MethodName;
    if (MethodArgs && !MethodArgs->empty())
        object[kMethodArgsKey] = *MethodArgs;
    return object.dump(2);
}

void TarselProduct::SetSymbolPrice(const std::string& text) {
    static const std::regex symbolPattern(R"([^\d.]+)");
    static const std::regex pricePattern(R"([\d.]+)");
    symbolPrice = text;
    symbol = FirstMatch(text, symbolPattern);
    price = FirstMatch(text, pricePattern);
}

void TarselProduct::SetSymbolPrice(const std::string& symbolText, const std::string& priceText) {
    symbol = symbolText;
    price = priceText;
    symbolPrice = symbolText + priceText;
}

} // namespace Tarsel::SDK
