// platform/natives/archive/EntryBatches.h
//
// EntryBatches — cuts a zip's plan into batches of entries that cannot affect each other, so that a batch may
// be extracted in any order by several threads with the result of extracting it in archive order: no name in
// a batch repeats, lies inside a file or around an entry of it, or passes through a link; a link, and an entry
// that goes outside the output folder, stands alone.
// Threads: the run's own thread, while no batch runs.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/natives/archive/EntryPlanner.h"

namespace Platform::Natives::Archive {

class EntryBatches {
public:
    // `plan` outlives this (its keys are looked up by view); `outputPath` has no trailing "/".
    EntryBatches(const std::vector<Planned>& plan, const std::string& outputPath)
        : m_plan(plan), m_outputPath(outputPath) {}

    // The end of the longest run of entries from `begin` that may be extracted in any order, and whether it
    // makes a link.
    std::pair<std::size_t, bool> Form(std::size_t begin);
    // Forgets the folders found real: after a link was made, one of them may be a link now.
    void ForgetFolders() { m_realFolders.clear(); }

private:
    bool PassesThroughLink(std::string_view key);

    const std::vector<Planned>& m_plan;
    const std::string& m_outputPath;
    std::unordered_set<std::string_view> m_realFolders; // views into plan keys
};

} // namespace Platform::Natives::Archive
