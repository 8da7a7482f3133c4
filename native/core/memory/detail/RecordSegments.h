// native/core/memory/detail/RecordSegments.h
//
// The storage of an allocation table: records in segments of 2^shift that never move, reached through a
// directory. Growth adds segments; a directory that fills is replaced by one twice its size, and the old
// directory is kept until Dispose, so a reader that loaded it without the table's lock still reads live
// segments. (A table that moved its records on growth would free the memory such a reader is in.)
// Threads: Init, Grow and Dispose under the owner's lock (Init and Dispose with no reader running); At from
// any thread for an index below a capacity the reader has seen published.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "native/core/memory/NativeObject.h"

namespace framework::Native::core::detail {

class RecordSegments {
public:
    explicit RecordSegments(int shift) : m_shift(shift) {}

    // Segments covering `capacity` records, zero-filled when `clean`.
    void Init(int capacity, bool clean);
    // Adds segments until `capacity` records are covered.
    void Grow(int capacity, bool clean);
    NativeObject* At(int index) const {
        NativeObject** dir = m_dir.load(std::memory_order_acquire);
        return dir[index >> m_shift] + (index & ((1 << m_shift) - 1));
    }
    void Dispose();

private:
    void AddSegment(bool clean);

    const int m_shift;
    std::atomic<NativeObject**> m_dir{nullptr};
    int m_dirCapacity = 0;                 // under the owner's lock
    int m_segments = 0;                    // under the owner's lock
    std::vector<NativeObject**> m_retired; // superseded directories; under the owner's lock
};

} // namespace framework::Native::core::detail
