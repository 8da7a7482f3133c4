// client/serialization/shared/Logger.h
//
// The serializer's log facade over the engine log (platform/log): D information, W warning, E error; the tagged forms
// write "[tag] message". LA and Assert are kept for callers and do nothing.
#pragma once
#include <string>
#include <string_view>

namespace Kavo::Shared::Util {

class Logger {
public:
    // How a tagged line is made: {0} is the tag, {1} the message.
    static constexpr const char* kTaggedFormat = "[{0}] {1}";

    static void D(std::string_view msg);
    static void W(std::string_view msg);
    static void E(std::string_view msg);
    static void D(std::string_view tag, std::string_view msg);
    static void W(std::string_view tag, std::string_view msg);
    static void E(std::string_view tag, std::string_view msg);
    static void LA(std::string_view) {}
    static void LA(std::string_view, std::string_view) {}
    static void Assert(bool) {}

    static std::string Tagged(std::string_view tag, std::string_view msg);
};

} // namespace Kavo::Shared::Util
