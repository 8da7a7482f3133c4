#include "framework/core/filesystem/FileSourceStack.h"

#include <algorithm>

namespace Vorex::Core::FileSystem {

namespace {

// The first source's answer that is not empty (a stream, bytes, a path...), or the empty answer.
template <class Entries, class Ask>
auto FirstAnswer(const Entries& entries, Ask ask) -> decltype(ask(*entries[0].source)) {
    for (const auto& entry : entries)
        if (auto answer = ask(*entry.source))
            return answer;
    return {};
}

} // namespace

FileSourceStack::FileSourceStack() : m_entries(std::make_shared<const Entries>()) {}

FileSourceStack::~FileSourceStack() = default;

std::shared_ptr<const FileSourceStack::Entries> FileSourceStack::Snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

bool FileSourceStack::Mount(std::shared_ptr<const FileSource> source, std::int32_t priority) {
    if (!source || source.get() == this)
        return false;
    std::lock_guard lock(m_mutex);
    const Entries& current = *m_entries;
    if (std::any_of(current.begin(), current.end(), [&](const Entry& e) { return e.source == source; }))
        return false;
    auto next = std::make_shared<Entries>(current);
    // Before the first entry of equal or lower priority: the later of two equal mounts is asked first.
    const auto at = std::find_if(next->begin(), next->end(), [&](const Entry& e) { return e.priority <= priority; });
    next->insert(at, Entry{std::move(source), priority});
    m_entries = std::move(next);
    return true;
}

bool FileSourceStack::Unmount(const FileSource& source) {
    std::lock_guard lock(m_mutex);
    auto next = std::make_shared<Entries>(*m_entries);
    const auto it = std::find_if(next->begin(), next->end(), [&](const Entry& e) { return e.source.get() == &source; });
    if (it == next->end())
        return false;
    next->erase(it);
    m_entries = std::move(next);
    return true;
}

void FileSourceStack::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries = std::make_shared<const Entries>();
}

std::vector<std::shared_ptr<const FileSource>> FileSourceStack::Sources() const {
    const auto entries = Snapshot();
    std::vector<std::shared_ptr<const FileSource>> out;
    out.reserve(entries->size());
    for (const auto& entry : *entries)
        out.push_back(entry.source);
    return out;
}

bool FileSourceStack::ExistsFile(std::string_view virtualPath) const {
    const auto entries = Snapshot();
    return std::any_of(entries->begin(), entries->end(),
                       [&](const Entry& e) { return e.source->ExistsFile(virtualPath); });
}

bool FileSourceStack::ExistsDirectory(std::string_view virtualPath) const {
    const auto entries = Snapshot();
    return std::any_of(entries->begin(), entries->end(),
                       [&](const Entry& e) { return e.source->ExistsDirectory(virtualPath); });
}

std::unique_ptr<Platform::Stream> FileSourceStack::OpenRead(std::string_view virtualPath) const {
    return FirstAnswer(*Snapshot(), [&](const FileSource& s) { return s.OpenRead(virtualPath); });
}

std::optional<std::vector<std::uint8_t>> FileSourceStack::ReadAllBytes(std::string_view virtualPath) const {
    return FirstAnswer(*Snapshot(), [&](const FileSource& s) { return s.ReadAllBytes(virtualPath); });
}

std::optional<std::int64_t> FileSourceStack::GetFileSize(std::string_view virtualPath) const {
    return FirstAnswer(*Snapshot(), [&](const FileSource& s) { return s.GetFileSize(virtualPath); });
}

std::optional<std::string> FileSourceStack::GetRealPath(std::string_view virtualPath) const {
    return FirstAnswer(*Snapshot(), [&](const FileSource& s) { return s.GetRealPath(virtualPath); });
}

std::optional<FileSource::Location> FileSourceStack::Locate(std::string_view virtualPath) const {
    return FirstAnswer(*Snapshot(), [&](const FileSource& s) { return s.Locate(virtualPath); });
}

} // namespace Vorex::Core::FileSystem
