#include "client/serialization/shared/Logger.h"

#include "platform/log/Log.h"

namespace Kavo::Shared::Util {

std::string Logger::Tagged(std::string_view tag, std::string_view msg) {
    std::string line;
    for (std::string_view format = kTaggedFormat; !format.empty();) {
        if (format.starts_with("{0}")) {
            line += tag;
            format.remove_prefix(3);
        } else if (format.starts_with("{1}")) {
            line += msg;
            format.remove_prefix(3);
        } else {
            line += format.front();
            format.remove_prefix(1);
        }
    }
    return line;
}

void Logger::D(std::string_view msg) {
    Platform::Log::Info(msg);
}
void Logger::W(std::string_view msg) {
    Platform::Log::Warning(msg);
}
void Logger::E(std::string_view msg) {
    Platform::Log::Error(msg);
}
void Logger::D(std::string_view tag, std::string_view msg) {
    Platform::Log::Info(Tagged(tag, msg));
}
void Logger::W(std::string_view tag, std::string_view msg) {
    Platform::Log::Warning(Tagged(tag, msg));
}
void Logger::E(std::string_view tag, std::string_view msg) {
    Platform::Log::Error(Tagged(tag, msg));
}

} // namespace Kavo::Shared::Util
