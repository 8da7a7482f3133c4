// framework/core/utility/AppConfig.h
//
// AppConfig — the four build constants of the client.
#pragma once
#include <string_view>

class AppConfig {
public:
    static constexpr bool IsDebugMode = true;
    static constexpr std::string_view AppName = "Vorex";
    static constexpr std::string_view AssetDir = "";
    // The update server of a local development machine.
    static constexpr std::string_view UpdateURL = "http://127.0.0.1:8080/";
};
