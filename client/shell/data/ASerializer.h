// client/shell/data/ASerializer.h
//
// ASerializer — the shell's serialization facade: values as Base64 text of their Kavo bytes (option Zlib: one raw
// DEFLATE stream unless the root type is one the format never compresses), as the local data store keeps them, and
// values as JSON text (nlohmann-json's defaults) for other callers. Init registers the big-integer hooks
// (BigInteger.h); the game code calls it before the first big integer is written or read.
//     SerializeNoJson(300) == "DSwB", SerializeNoJson(true) == "AQ==", SerializeNoJson(1) == "CgE="
// The Kavo side covers the root types of detail/KavoRoot.h: bool, integers, char16_t, float, double, enums, strings
// and hooked types.
// Threads: any thread; Init once on the main thread before use.
#pragma once
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/shell/data/Base64.h"
#include "client/shell/data/detail/KavoRoot.h"
#include "client/shell/foundation/Log.h"
#include "platform/engine/CallStack.h"
#include "platform/json/JsonDepth.h"

namespace Vorex::Shell {

class ASerializer {
public:
    static constexpr const char* kDeserializeFailed = "DeserializeNoJson failed";

    template <class T> static std::string SerializeNoJson(const T& obj) {
        return Base64::Encode(detail::EncodeRoot<T>(obj));
    }
    // A null object gives null.
    template <class T> static std::optional<std::string> SerializeNoJson(const T* obj) {
        if (!obj)
            return std::nullopt;
        return SerializeNoJson(*obj);
    }

    // T's default value on any failure (bad Base64, bad bytes), logged through Log::Error with four values:
    // kDeserializeFailed, the buffer, the error's message and the call stack where it was caught.
    template <class T> static T DeserializeNoJson(std::string_view buffer) {
        try {
            // Short values (the common case: numbers, flags) decode on the stack instead of into a heap array.
            std::array<std::uint8_t, 64> small;
            if (const std::size_t size = Base64::DecodedSize(buffer); size <= small.size()) {
                Base64::DecodeInto(buffer, std::span(small.data(), size));
                return detail::DecodeRoot<T>(std::span<const std::uint8_t>(small.data(), size));
            }
            return detail::DecodeRoot<T>(Base64::Decode(buffer));
        } catch (const std::exception& e) {
            Log::Error(kDeserializeFailed, buffer, e.what(), Platform::CallStack::Current());
            return T{};
        }
    }

    template <class T> static std::string Serialize(const T& obj) { return nlohmann::json(obj).dump(); }
    // The JSON library's errors reach the caller; text nested deeper than Platform::kJsonMaxDepth raises
    // std::invalid_argument with the nesting error.
    template <class T> static T Deserialize(std::string_view json) {
        if (auto tooDeep = Platform::JsonDepthError(json))
            throw std::invalid_argument(*tooDeep);
        return nlohmann::json::parse(json).get<T>();
    }

    // Registers the big-integer hooks, once.
    static void Init();
    static bool Inited();
};

} // namespace Vorex::Shell
