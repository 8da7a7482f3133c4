// platform/android/SceneMessage.h
//
// SceneMessage — a message from the Java side to a named scene object, as the engine's bridge delivers them:
// the method name and one text argument reach the first component of the active object of that name that takes
// scene messages (ISceneMessageReceiver). Every message is recorded in the Journal (facility "SceneMessage", call
// "<object>.<method>", the text), delivered or not, so tests see what the Java side sent.
// Threads: main thread (the bridge hands its messages to the main thread before delivering them).
#pragma once
#include <string>
#include <string_view>

namespace Platform {

struct ISceneMessageReceiver {
    virtual ~ISceneMessageReceiver() = default;
    // True when the method is one this receiver has.
    virtual bool ReceiveSceneMessage(const std::string& method, const std::string& text) = 0;
};

class SceneMessage {
public:
    static constexpr const char* kJournalFacility = "SceneMessage";
    // False when no active object of that name has a receiver taking the method.
    static bool Send(std::string_view objectName, const std::string& method, const std::string& text);
};

} // namespace Platform
