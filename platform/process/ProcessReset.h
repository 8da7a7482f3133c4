// platform/process/ProcessReset.h
//
// ProcessReset — one list of the resets of process-wide state, so that a test can start over as a new process
// would without knowing every static class. A class that keeps state for the life of the process registers its
// reset beside that state, at namespace scope in the .cpp that holds it (so the registration is linked exactly
// when the state is):
//
//     [[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
//         Platform::ProcessReset::Layer::FrameworkCore, "VorexSetting", [] { Cached().reset(); });
//
// ResetAll() runs the resets from the highest layer down (state of an upper layer may stand on a lower one's,
// never the other way round), within a layer in reverse order of registration, each one guarded: a reset that
// throws is reported on stderr and in the returned list, and the others still run. Registration order across
// .cpp files is the linker's, so resets of one layer must not depend on one another.
// State that an engine object owns is not listed: the engine's destructor clears it.
//
// Header-only and standard library only, on the ground floor of the platform: any library registers without
// linking anything more. One list per program (the static of an inline function); a shared object built with
// hidden symbols would have its own, so the native libraries (natives/<lib>) register nothing.
// Threads: Register during static initialisation or on the main thread; ResetAll on the main thread, with no
// worker of ours running (a reset swaps state that workers would otherwise be reading).
#pragma once
#include <algorithm>
#include <exception>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

class ProcessReset {
public:
    // Where the state lives, lowest first; resets run from the highest value down. The gaps leave room for the
    // subsystems still to come, each at its place in the stack (asset, subpackage and hot-fix above the HTTP
    // layer; the client's shell and UI above the framework). The native memory layer stands on the standard
    // library alone, below everything that keeps data in it.
    enum class Layer : int {
        Platform = 0,
        NativeCore = 50,
        // The game layers stand on the native containers, one above the other as they are built.
        Ecs = 60,
        AppCore = 70,
        Engine = 80,
        World = 90,
        // The environment and weather stand on the world's stack.
        TimeOfDay = 95,
        FrameworkCore = 100,
        FrameworkHttp = 200,
        // The subpackage side stands on the core alone; the asset side stands on it.
        FrameworkSubpackage = 250,
        FrameworkAsset = 300,
        // The update service stands on the core and the download layer.
        FrameworkHotfix = 400,
        // The client's serializer stands on the platform alone; the shell's data store stands on it.
        ClientSerialization = 900,
        Client = 1000,
        // The UI widgets stand on the shell's helpers.
        ClientUI = 1100,
        // The development-operations tools stand on the framework core and the game layers.
        Devops = 1200,
    };

    static constexpr const char* kFailedMessage = "ProcessReset: a reset threw: ";

    // An ordered list of named resets. The process has one (Register, ResetAll); tests of the ordering make
    // their own.
    class List {
    public:
        // Adds `reset` under `name` (a null reset is ignored). Always true, for namespace-scope registration.
        bool Add(Layer layer, std::string name, std::function<void()> reset) {
            if (!reset)
                return true;
            std::lock_guard lock(m_mutex);
            m_entries.push_back({layer, std::move(name), std::move(reset)});
            return true;
        }

        // Runs every reset in order; returns "<name>: <what>" for each one that threw.
        std::vector<std::string> RunAll() const {
            std::vector<Entry> order;
            {
                std::lock_guard lock(m_mutex);
                order.assign(m_entries.rbegin(), m_entries.rend());
            }
            // Stable: within a layer the reverse registration order stays.
            std::stable_sort(order.begin(), order.end(),
                             [](const Entry& a, const Entry& b) { return a.layer > b.layer; });
            std::vector<std::string> failures;
            for (const Entry& entry : order) {
                try {
                    entry.reset();
                } catch (const std::exception& e) {
                    failures.push_back(entry.name + ": " + e.what());
                } catch (...) {
                    failures.push_back(entry.name + ": unknown exception");
                }
            }
            for (const std::string& failure : failures)
                std::cerr << kFailedMessage << failure << '\n';
            return failures;
        }

        std::size_t Size() const {
            std::lock_guard lock(m_mutex);
            return m_entries.size();
        }

    private:
        struct Entry {
            Layer layer;
            std::string name;
            std::function<void()> reset;
        };
        mutable std::mutex m_mutex;
        std::vector<Entry> m_entries; // in registration order; under m_mutex
    };

    static bool Register(Layer layer, const char* name, std::function<void()> reset) {
        return Process().Add(layer, name, std::move(reset));
    }

    // Puts every registered state back as a new process has it; returns the failures (see List::RunAll).
    static std::vector<std::string> ResetAll() { return Process().RunAll(); }

    static List& Process() {
        static List list; // one per program: the function is inline
        return list;
    }
};

} // namespace Platform
