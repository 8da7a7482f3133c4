// client/shell/sdk/SDKMessage.h
//
// SDKMessage — one message between the client and the Android layer: a method name and one text argument, on the
// wire a JSON object {"MethodName": ..., "MethodArgs": ...}. ToJson writes the keys in that order, indented by two
// spaces, "MethodArgs" only when non-empty, and nothing (none) without a method name. Reading takes any JSON value
// under either key: a string gives its content, another value its JSON text, an absent key (or null) none.
// TarselProduct is a store product as the native side reports it.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "client/shell/data/ASerializer.h"

namespace Tarsel::SDK {

class SDKMessage {
public:
    static constexpr const char* kMethodNameKey = "MethodName";
    static constexpr const char* kMethodArgsKey = "MethodArgs";
    static constexpr const char* kNotAnObject = "SDKMessage: the text is not a JSON object";
    // Followed by the nesting error of Platform::JsonDepthError.
    static constexpr const char* kTooDeep = "SDKMessage: ";

    SDKMessage() = default;
    // Parses `json`; a text that is not a JSON object (no JSON at all included) raises
    // std::invalid_argument(kNotAnObject), one nested deeper than Platform::kJsonMaxDepth
    // std::invalid_argument(kTooDeep + the nesting error).
    static SDKMessage FromJson(std::string_view json);
    // The argument is the JSON text of `obj` (ASerializer::Serialize).
    template <class T> static SDKMessage WithObject(std::string methodName, const T& obj) {
        return SDKMessage(std::move(methodName), Vorex::Shell::ASerializer::Serialize(obj));
    }
    SDKMessage(std::string methodName, std::optional<std::string> methodArgs)
        : MethodName(std::move(methodName)), MethodArgs(std::move(methodArgs)) {}

    std::optional<std::string> ToJson() const;

    std::string MethodName;
    std::optional<std::string> MethodArgs;
};

class TarselProduct {
public:
    std::string productid, title, desc, currency, symbolPrice, symbol, price;

    // symbol: the first run of characters other than digits and points; price: the first run of digits and
    // points; the empty text for a part that does not occur.
    void SetSymbolPrice(const std::string& symbolPrice);
    void SetSymbolPrice(const std::string& symbol, const std::string& price);
};

} // namespace Tarsel::SDK
