/*
 * Builds each message as one string, then sends it to the platform log or appends it to a file.
 * Open files are kept in a shared map keyed by virtual path, so later messages reuse the stream.
 * That map and the opener are guarded by one mutex, and a quit action closes the files.
 */
#include "framework/core/kernel/Logger.h"

#include <ctime>
#include <map>
#include <mutex>

#include "framework/core/kernel/VorexCore.h"
#include "platform/engine/Application.h"
#include "platform/io/FileStream.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Core {
namespace {

struct FileState {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Platform::Stream>> writers; // written under mutex
    Logger::FileOpener opener;
};

// A function-local static is built on first use, so it is ready even for calls made during static
// initialisation.
FileState& Files() {
    static FileState state;
    return state;
}

// Closes the open log files and forgets a test's opener.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkCore, "Logger", [] {
        Logger::CloseAllFiles();
        // An empty opener makes LogToFile fall back to OpenUnderWritableFolder.
        Logger::SetFileOpener(nullptr);
    });

// Creates the parent folder first: for "logs/a.txt" that is the data path plus "/logs". Append
// mode keeps what the file already holds.
std::unique_ptr<Platform::Stream> OpenUnderWritableFolder(const std::string& virtualPath) {
    std::string path = Platform::Application::PersistentDataPath() + "/" + virtualPath;
    auto slash = path.rfind('/');
    if (slash != std::string::npos)
        Platform::FileSystem::CreateDirectory(path.substr(0, slash));
    return std::make_unique<Platform::FileStream>(path, Platform::FileMode::Append, Platform::FileAccess::Write);
}

const Action& CloseAllAction() {
    static const Action action = Action::From(&Logger::CloseAllFiles);
    return action;
}

} // namespace

// For example, without time, tag "Net" and the values 1 and nullptr give "[Net] 1 null " and a
// newline; the blank after the last value stays.
std::string Logger::Format(bool withTime, LogTag tag, const LogList& list) {
    std::string message;
    if (withTime) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        // localtime_r fills the caller's own struct, so threads formatting at once do not share a
        // result buffer.
        localtime_r(&now, &local);
        char buffer[32];
        std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S", &local);
        message += "[";
        message += buffer;
        message += "] ";
    }
    if (tag) {
        message += "[";
        message += *tag;
        message += "] ";
    }
    if (list.Present()) {
        for (auto& value : list.Values()) {
            message += value.IsNull() ? std::string("null") : value.Text();
            message += " ";
        }
    }
    message += "\n";
    return message;
}

void Logger::Log(LogTag tag, const LogList& list) {
    Platform::Log::Info(Format(false, tag, list));
}
void Logger::LogWarning(LogTag tag, const LogList& list) {
    Platform::Log::Warning(Format(false, tag, list));
}
void Logger::LogError(LogTag tag, const LogList& list) {
    Platform::Log::Error(Format(false, tag, list));
}
void Logger::Log(bool withTime, LogTag tag, const LogList& list) {
    Platform::Log::Info(Format(withTime, tag, list));
}

void Logger::SetFileOpener(FileOpener opener) {
    auto& files = Files();
    std::lock_guard lock(files.mutex);
    files.opener = std::move(opener);
}

void Logger::LogToFile(const std::string& virtualPath, LogTag tag, const LogList& list) {
    // Formatted before the lock is taken, so file order follows lock order and timestamps of
    // competing threads may be slightly out of sequence.
    std::string message = Format(true, tag, list);
    auto& files = Files();
    std::lock_guard lock(files.mutex);
    // The quit action is checked only while no file is open, which includes the first write after
    // CloseAllFiles; the lookup prevents a second registration.
    if (files.writers.empty()) {
        auto& hub = VorexCore::Instance();
        if (!hub.IsQuitRegistered(CloseAllAction()))
            hub.RegisterOnApplicationQuit(CloseAllAction());
    }
    auto it = files.writers.find(virtualPath);
    if (it == files.writers.end()) {
        // The opener runs with the mutex held, so it must not call back into LogToFile,
        // SetFileOpener or CloseAllFiles. If opening throws, no entry is added and the next call
        // tries again.
        auto stream = files.opener ? files.opener(virtualPath) : OpenUnderWritableFolder(virtualPath);
        it = files.writers.emplace(virtualPath, std::move(stream)).first;
    }
    auto& writer = *it->second;
    writer.Write(std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()));
    // Flushed after each message, so text does not wait in the stream until the file is closed.
    writer.Flush();
}

void Logger::CloseAllFiles() {
    auto& files = Files();
    std::lock_guard lock(files.mutex);
    for (auto& [path, writer] : files.writers)
        writer->Close();
    // Destroys the streams and empties the map, so a later LogToFile opens its file afresh.
    files.writers.clear();
}

std::size_t Logger::OpenFileCount() {
    auto& files = Files();
    std::lock_guard lock(files.mutex);
    return files.writers.size();
}

} // namespace Vorex::Core
