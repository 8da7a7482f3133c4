// libFuzzer target for the messages the Android layer sends the client: arbitrary bytes as the incoming JSON text,
// parsed into an SDKMessage and written back. Every input must end in a message or in std::invalid_argument (not a
// JSON object); a message written back must read back to the same name and argument. Any other error, a crash or a
// sanitizer report is a finding. Seeds: the shell tests' incoming messages (client/shell/tests/fixtures/sdk).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "client/shell/sdk/SDKMessage.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Tarsel::SDK::SDKMessage;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SDKMessage message;
    try {
        message = SDKMessage::FromJson(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    using Vorex::Fuzz::Check;
    const auto written = message.ToJson();
    if (!written) {
        Check(message.MethodName.empty(), "a message with a method name is not written");
        return 0;
    }
    const SDKMessage again = SDKMessage::FromJson(*written);
    Check(again.MethodName == message.MethodName, "a message written back reads another method name");
    Check((message.MethodArgs && !message.MethodArgs->empty()) ? again.MethodArgs == message.MethodArgs
                                                               : !again.MethodArgs.has_value(),
          "a message written back reads another argument");
    return 0;
}
