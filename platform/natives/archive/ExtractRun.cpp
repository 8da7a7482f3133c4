#include "platform/natives/archive/ExtractRun.h"

#include <exception>

#include <archive.h>

#include "platform/natives/archive/EntryBatches.h"
#include "platform/natives/archive/EntryPath.h"

namespace Platform::Natives::Archive {

namespace {

ExtractJob::Config WithoutTrailingSlashes(ExtractJob::Config config) {
    while (config.outputPath.size() > 1 && config.outputPath.back() == '/')
        config.outputPath.pop_back();
    return config;
}

} // namespace

template <class F> void ExtractRun::Guard(F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        Fail(VXA_ERROR_IO, std::string("internal error: ") + e.what());
    } catch (...) {
        Fail(VXA_ERROR_IO, "internal error");
    }
}

ExtractRun::ExtractRun(ExtractJob& job, const ExtractJob::Config& config)
    : m_config(WithoutTrailingSlashes(config)), m_failures(job, m_config.archivePath),
      m_planner(m_config, job.Id(), m_failures), m_writer(job, m_failures),
      m_workers([this](unsigned slot, std::size_t end) { Guard([&] { Work(slot, end); }); }) {}

void ExtractRun::FirstFile() {
    Guard([&] { FirstFileBody(); });
}

void ExtractRun::Sequential() {
    Guard([&] { SequentialBody(); });
}

void ExtractRun::Parallel(unsigned threads) {
    Guard([&] { ParallelBody(threads); });
}

// Opens the slot's reader once; false (failure recorded) when the archive cannot be read.
bool ExtractRun::Open(Slot& slot) {
    if (slot.opened)
        return !slot.broken;
    slot.opened = true;
    slot.broken = true;
    std::string why;
    switch (OpenReader(m_config, slot.reader, why)) {
    case OpenResult::NotExist:
        Fail(VXA_ERROR_ARCHIVE_NOT_EXIST, "archive " + Quote(m_config.archivePath) + " not found: " + why);
        return false;
    case OpenResult::Wrong:
        Fail(VXA_ERROR_WRONG_ARCHIVE_FILE, "archive " + Quote(m_config.archivePath) + " unreadable: " + why);
        return false;
    case OpenResult::Ok:
        break;
    }
    slot.broken = false;
    slot.buffer.resize(kCopyBuffer);
    return true;
}

// Moves the slot to the next entry. False at the end (`end` set) or on a failure (recorded).
bool ExtractRun::Next(Slot& slot, bool& end) {
    end = false;
    ExtractFailures::SetEntry(slot.at + 1);
    const int rc = archive_read_next_header(slot.reader.a, &slot.entry);
    if (rc == ARCHIVE_EOF) {
        end = true;
        return false;
    }
    if (rc < ARCHIVE_WARN) {
        slot.broken = true;
        m_failures.FailRead(slot.reader.a, "reading the next entry");
        return false;
    }
    ++slot.at;
    return true;
}

// What the entry the slot stands at asks for; none (failure recorded) when it is refused.
std::optional<Planned> ExtractRun::Plan(const Slot& slot) {
    return m_planner.Plan(slot.reader, slot.entry, slot.at, EntryName(slot.reader, slot.entry, m_config.archivePath));
}

void ExtractRun::FirstFileBody() {
    ExtractFailures::SetEntry(-1); // a failure to open stops everything
    Slot slot;
    if (!Open(slot))
        return;
    const std::optional<std::string> wanted = SafeEntryPath(m_config.firstFileName);
    bool end = false;
    while (Next(slot, end)) {
        const std::string name = EntryName(slot.reader, slot.entry, m_config.archivePath);
        if (name != m_config.firstFileName && !(wanted && SafeEntryPath(name) == wanted))
            continue;
        m_firstIndex = slot.at;
        if (const std::optional<Planned> planned = m_planner.Plan(slot.reader, slot.entry, slot.at, name))
            m_writer.Apply(slot.reader, slot.entry, slot.buffer, slot.folders, *planned, 0);
        return;
    }
}

// Reads the headers front to back on a slot of its own, but the member extracted first, and hands each
// planned entry to `take` with the slot standing at it; a refused or unreadable entry, or `take` returning
// false, ends the walk.
template <class F> void ExtractRun::EachPlanned(F&& take) {
    ExtractFailures::SetEntry(-1);
    Slot slot;
    if (!Open(slot))
        return;
    bool end = false;
    while (Next(slot, end)) {
        if (slot.at == m_firstIndex)
            continue;
        std::optional<Planned> planned = Plan(slot);
        if (!planned || !take(slot, *planned))
            return;
    }
}

void ExtractRun::SequentialBody() {
    EachPlanned([&](Slot& slot, const Planned& p) {
        return m_writer.Apply(slot.reader, slot.entry, slot.buffer, slot.folders, p, 0);
    });
}

void ExtractRun::ParallelBody(unsigned threads) {
    // The plan: every header in archive order, up to the first that is refused or unreadable.
    EachPlanned([&](Slot&, Planned& p) {
        m_plan.push_back(std::move(p));
        return true;
    });
    if (m_plan.empty())
        return;
    for (unsigned i = 0; i < threads; ++i)
        m_slots.push_back(std::make_unique<Slot>());
    m_workers.Start(m_plan.size() > 1 ? threads - 1 : 0);
    EntryBatches batches(m_plan, m_config.outputPath);
    for (std::size_t begin = 0; begin < m_plan.size() && m_failures.FailIndex() > m_plan[begin].index;) {
        const auto [end, madeLink] = batches.Form(begin);
        m_workers.RunBatch(begin, end);
        if (madeLink)
            batches.ForgetFolders(); // a folder checked before may be a link now
        begin = end;
    }
    m_workers.Stop();
}

// Takes the batch's entries one by one, in increasing order, so that the slot's reader only moves forward.
void ExtractRun::Work(unsigned slotIndex, std::size_t end) {
    Slot& slot = *m_slots[slotIndex];
    for (std::size_t next; (next = m_workers.TakeNext()) < end;) {
        const Planned& p = m_plan[next];
        ExtractFailures::SetEntry(p.index);
        if (p.index > m_failures.FailIndex() || !Reach(slot, p) ||
            !m_writer.Apply(slot.reader, slot.entry, slot.buffer, slot.folders, p, slotIndex))
            return;
    }
}

// Moves the slot's reader to the planned entry; false (failure recorded) when it cannot.
bool ExtractRun::Reach(Slot& slot, const Planned& p) {
    if (!Open(slot))
        return false;
    bool end = false;
    while (slot.at < p.index)
        if (!Next(slot, end))
            break;
    ExtractFailures::SetEntry(p.index);
    if (slot.at != p.index || EntryName(slot.reader, slot.entry, m_config.archivePath) != p.name) {
        slot.broken = true;
        if (slot.at == p.index || end)
            Fail(VXA_ERROR_WRONG_ARCHIVE_FILE, "archive " + Quote(m_config.archivePath) + " changed while extracting");
        return false;
    }
    return true;
}

} // namespace Platform::Natives::Archive
