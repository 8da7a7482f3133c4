// platform/natives/archive/ExtractRun.h
//
// ExtractRun — one extraction run: the configuration copy, the failure mark shared by its threads
// (ExtractFailures), and their work. The result is always that of extracting the entries one after another in
// archive order. A tar or a compressed stream is read front to back by one thread. A zip's entries can be
// reached independently, so its headers are read first into a plan (EntryPlanner), and the plan is cut into
// batches of entries that cannot affect each other (EntryBatches); a batch is shared by a few threads
// (BatchWorkers) and ends before the next begins. Each entry is written by EntryWriter.
// Threads: the calls from the one thread that made the run; it starts and stops its workers itself.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/natives/archive/ArchiveReader.h"
#include "platform/natives/archive/BatchWorkers.h"
#include "platform/natives/archive/EntryPlanner.h"
#include "platform/natives/archive/EntryWriter.h"
#include "platform/natives/archive/ExtractFailures.h"
#include "platform/natives/archive/ExtractJob.h"

namespace Platform::Natives::Archive {

class ExtractRun {
public:
    ExtractRun(ExtractJob& job, const ExtractJob::Config& config);
    ExtractRun(const ExtractRun&) = delete;
    ExtractRun& operator=(const ExtractRun&) = delete;

    // Extracts the member named first, before all others.
    void FirstFile();
    // Extracts the entries (but the first member) front to back on this thread.
    void Sequential();
    // Extracts the entries (but the first member) of a zip on this thread and up to `threads - 1` more.
    void Parallel(unsigned threads);

    bool Stopped() const { return m_failures.Stopped(); }
    bool FirstFileFound() const { return m_firstIndex >= 0; }
    const ExtractJob::Config& Config() const { return m_config; }
    // Records a failure of all entries.
    void Fail(std::int32_t bits, const std::string& message) { m_failures.Fail(bits, message); }

private:
    // What one thread reads the archive with, and the entry it stands at.
    struct Slot {
        Reader reader;
        bool opened = false;
        bool broken = false;
        std::int64_t at = -1;
        archive_entry* entry = nullptr;
        std::vector<char> buffer;
        FolderCache folders;
    };

    template <class F> void Guard(F&& body);
    bool Open(Slot& slot);
    bool Next(Slot& slot, bool& end);
    bool Reach(Slot& slot, const Planned& p);
    std::optional<Planned> Plan(const Slot& slot);
    template <class F> void EachPlanned(F&& take);
    void FirstFileBody();
    void SequentialBody();
    void ParallelBody(unsigned threads);
    void Work(unsigned slotIndex, std::size_t end);

    ExtractJob::Config m_config;
    ExtractFailures m_failures;
    EntryPlanner m_planner;
    EntryWriter m_writer;
    std::int64_t m_firstIndex = -1; // archive index of the member extracted first

    // Parallel runs. The plan, the slots and the folder checks are written by the run's own thread while no
    // batch runs; during a batch the plan is only read and each slot is used by its own thread.
    std::vector<Planned> m_plan;
    std::vector<std::unique_ptr<Slot>> m_slots; // one per thread
    // Last, so that its workers are stopped before what they use goes.
    BatchWorkers m_workers;
};

} // namespace Platform::Natives::Archive
