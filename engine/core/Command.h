// engine/core/Command.h
//
// CommandParameters, CommandFuntion and Command — the units of work the engine layer's worker runs.
//  - CommandParameters is copied whole into and out of every command: a matrix (the camera's world-to-projection
//    matrix for a culling update), a 32-bit value (an actor guid) and a flag; default: zero, 0, false. A culling
//    update also carries the camera's position, the position asset distances are measured from and the tangent
//    of half the vertical field of view, all taken on the main thread, so the worker reads no camera or player.
//  - CommandFuntion is a handler bound to a target (a member function of some object) or an unbound function.
//    Two handlers are equal when they name the same function on the same target. An empty handler runs nothing.
//  - Command is pooled (DataStructPool<Command>); NewCommand hands out one whose fields the caller overwrites.
// Threads: commands are filled on the main thread and run and recycled on the worker; the pool locks itself.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"

namespace ElvoraEngine {

struct CommandParameters {
    Platform::Matrix4x4 m_WorldToProjectionMatrix{};
    std::uint32_t m_CustomUintData = 0;
    bool m_CustomBooleanData = false;
    Platform::Vector3 m_CameraPos{};
    Platform::Vector3 m_ComputePos{};
    float m_HalfAngle = 0.57735026f;

    const Platform::Matrix4x4& WorldToProjectionMatrix() const { return m_WorldToProjectionMatrix; }
    void SetWorldToProjectionMatrix(const Platform::Matrix4x4& value) { m_WorldToProjectionMatrix = value; }
    std::uint32_t CustomUintData() const { return m_CustomUintData; }
    void SetCustomUintData(std::uint32_t value) { m_CustomUintData = value; }
    bool CustomBooleanData() const { return m_CustomBooleanData; }
    void SetCustomBooleanData(bool value) { m_CustomBooleanData = value; }
};

// The object argument of a command: any object or none; compared by identity.
using CommandObject = std::shared_ptr<void>;

class CommandFuntion {
public:
    using Invoke = void (*)(void* target, const CommandObject& obj, CommandParameters parameters);

    CommandFuntion() = default;
    // A member function of `target`: CommandFuntion::Bind<&ActorManager::Fun_Add>(manager).
    template <auto Method, class Target> static CommandFuntion Bind(Target* target) {
        return CommandFuntion(target, [](void* self, const CommandObject& obj, CommandParameters parameters) {
            (static_cast<Target*>(self)->*Method)(obj, parameters);
        });
    }
    // An unbound function taking (obj, parameters).
    template <auto Function> static CommandFuntion Static() {
        return CommandFuntion(
            nullptr, [](void*, const CommandObject& obj, CommandParameters parameters) { Function(obj, parameters); });
    }

    explicit operator bool() const { return m_invoke != nullptr; }
    void operator()(const CommandObject& obj, CommandParameters parameters) const {
        if (m_invoke)
            m_invoke(m_target, obj, parameters);
    }
    friend bool operator==(const CommandFuntion& a, const CommandFuntion& b) {
        return a.m_invoke == b.m_invoke && a.m_target == b.m_target;
    }

private:
    CommandFuntion(void* target, Invoke invoke) : m_target(target), m_invoke(invoke) {}
    void* m_target = nullptr;
    Invoke m_invoke = nullptr;
};

class Command {
public:
    static std::unique_ptr<Command> NewCommand();
    // Returns the command to the pool; its fields stay as they are.
    static void Recycle(std::unique_ptr<Command> command);

    void Execute() const {
        if (m_Action)
            m_Action(m_Object, m_Parameters);
    }
    // Execute, with an exception logged as an error (message, "\r\n", stack trace) instead of thrown.
    void ExecuteLogged() const;

    CommandParameters m_Parameters;
    CommandObject m_Object;
    CommandFuntion m_Action;
};

} // namespace ElvoraEngine
