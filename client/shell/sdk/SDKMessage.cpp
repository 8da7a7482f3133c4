#include "client/shell/sdk/SDKMessage.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/json/JsonDepth.h"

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

bool IsPriceChar(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

// The first run of characters that are (or, with `inPrice` false, are not) digits or ".", as a search for [\d.]+
// (or [^\d.]+) finds it, in one pass: a price text comes from outside and may be long.
std::string FirstRun(std::string_view text, bool inPrice) {
    std::size_t begin = 0;
    while (begin < text.size() && IsPriceChar(text[begin]) != inPrice)
        ++begin;
    std::size_t end = begin;
    while (end < text.size() && IsPriceChar(text[end]) == inPrice)
        ++end;
    return std::string(text.substr(begin, end - begin));
}

} // namespace

SDKMessage SDKMessage::FromJson(std::string_view json) {
    // MethodArgs that are not a string are written back as text, one stack frame per level.
    if (auto tooDeep = Platform::JsonDepthError(json))
        throw std::invalid_argument(kTooDeep + *tooDeep);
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
    symbolPrice = text;
    symbol = FirstRun(text, false);
    price = FirstRun(text, true);
}

void TarselProduct::SetSymbolPrice(const std::string& symbolText, const std::string& priceText) {
    symbol = symbolText;
    price = priceText;
    symbolPrice = symbolText + priceText;
}

} // namespace Tarsel::SDK
