// framework/core/collections/detail/OpenCells.h
//
// OpenCells<T, Item> — an open-addressing table of (hash, Item) cells for indexes whose items live elsewhere (list
// nodes, cache nodes): at most half full, linear probing, removal closes the gap by moving later cells of the
// same probe run back, so no cell is ever a tombstone. It owns no item and never compares keys itself: the
// caller gives the hash and a test of "same key". A look-up touches the cells before any item.
// `Item` is what a cell keeps to reach its item, `*item` being the T that the test is shown: a T* by default, or a
// position such as a list iterator when the owner erases through it. A pointer cell is used when its pointer is not
// null; any other cell when its spread hash is not zero (the spread of such a table never gives zero, whatever hash
// the caller gives), so a position needs no empty value of its own. Pointer tables keep the plain spread: the cache
// indexes' probe loop is then no longer than before other items were allowed.
// Threads: none; the owner is used from one thread.
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vorex::Core::Collections::detail {

template <class T, class Item = T*> class OpenCells {
public:
    int Count() const { return m_count; }

    // The cell holding the item with this hash that `same` accepts, or the empty cell that ends its probe;
    // npos while the table has no cells.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    template <class Same> std::size_t Find(std::uint64_t hash, Same&& same) const {
        return m_cells.empty() ? npos : Probe(Spread(hash), same);
    }
    // Whether `cell` (from Find) holds an item, and that item's Item.
    bool Used(std::size_t cell) const { return cell != npos && Holds(m_cells[cell]); }
    const Item& ItemAt(std::size_t cell) const { return m_cells[cell].item; }
    // The item of `cell`, or null for an empty cell or npos (pointer items).
    T* At(std::size_t cell) const { return cell == npos ? nullptr : m_cells[cell].item; }

    // Room for `count` items without growing again.
    void Reserve(std::size_t count) {
        if (count * 2 > m_cells.size())
            Resize(std::bit_ceil(std::max<std::size_t>(16, count * 2)));
    }
    // Starts fetching the home cell of `hash`, so that places of a batch do not each wait for memory.
    void Prefetch(std::uint64_t hash) const {
        if (!m_cells.empty())
            __builtin_prefetch(&m_cells[Home(Mix(hash))]); // Mix: see there
    }
    // `item` must not be in the table.
    void Place(std::uint64_t hash, Item item) {
        Reserve(static_cast<std::size_t>(m_count) + 1);
        PlaceSpread(Spread(hash), std::move(item));
    }
    // Places `item` unless the table holds an item with this hash that `same` accepts: one probe for both the
    // question and the place. False (nothing changed) when there is one.
    template <class Same> bool TryPlace(std::uint64_t hash, Item item, Same&& same) {
        Reserve(static_cast<std::size_t>(m_count) + 1); // before the probe: growing moves the cells
        const std::uint64_t spread = Spread(hash);
        Cell& cell = m_cells[Probe(spread, same)];
        if (Holds(cell))
            return false;
        cell = {spread, std::move(item)};
        ++m_count;
        return true;
    }
    // The same into `cell`, the empty cell a Find of this hash returned with no change of the table since: the
    // probe is not walked again, and the table does not grow. The caller brings the table back to at most half
    // full at once (it reserved room before, or removes an item right after); npos places as Place does.
    void PlaceAt(std::size_t cell, std::uint64_t hash, Item item) {
        if (cell == npos)
            return Place(hash, std::move(item));
        m_cells[cell] = {Spread(hash), std::move(item)};
        ++m_count;
    }
    std::size_t CellCount() const { return m_cells.size(); }
    void Vacate(std::size_t hole) {
        // Each later cell of the probe run moves back into the gap unless its home lies cyclically in
        // (gap, cell], so no tombstone is needed.
        const std::size_t mask = Mask();
        for (std::size_t i = (hole + 1) & mask; Holds(m_cells[i]); i = (i + 1) & mask) {
            const std::size_t at = Home(m_cells[i].hash);
            const bool stays = hole <= i ? (at > hole && at <= i) : (at > hole || at <= i);
            if (!stays) {
                m_cells[hole] = std::move(m_cells[i]);
                hole = i;
            }
        }
        m_cells[hole] = {};
        --m_count;
    }
    // Takes out the item placed with this hash, found by its address (no key compared; pointer items).
    void Remove(std::uint64_t hash, const T* item) {
        std::size_t cell = Home(Spread(hash));
        while (m_cells[cell].item != item)
            cell = (cell + 1) & Mask();
        Vacate(cell);
    }
    void Clear() {
        m_cells.clear();
        m_count = 0;
    }
    void Swap(OpenCells& other) noexcept {
        m_cells.swap(other.m_cells);
        std::swap(m_shift, other.m_shift);
        std::swap(m_count, other.m_count);
    }

private:
    struct Cell {
        std::uint64_t hash = 0; // spread
        Item item{};
    };
    static constexpr bool kByPointer = std::is_pointer_v<Item>;
    static bool Holds(const Cell& cell) {
        if constexpr (kByPointer)
            return cell.item != nullptr;
        else
            return cell.hash != 0;
    }

    // Spread so that the top bits pick the cell even for hashes that are the key itself (integers). Where the hash
    // tells a used cell, the low bit, which picks no cell, is set so that only an empty cell holds 0.
    static std::uint64_t Spread(std::uint64_t hash) {
        if constexpr (kByPointer)
            return Mix(hash);
        else
            return Mix(hash) | 1;
    }
    // The spread without its low bit: the same home cell. Prefetch takes its home from this, because the compiler
    // drops a prefetch whose cell comes from the or-ed form.
    static std::uint64_t Mix(std::uint64_t hash) { return hash * 0x9E3779B97F4A7C15ull; }
    std::size_t Home(std::uint64_t spread) const { return static_cast<std::size_t>(spread >> m_shift); }
    std::size_t Mask() const { return m_cells.size() - 1; }

    template <class Same> std::size_t Probe(std::uint64_t spread, Same& same) const {
        for (std::size_t i = Home(spread);; i = (i + 1) & Mask()) {
            const Cell& cell = m_cells[i];
            if (!Holds(cell) || (cell.hash == spread && same(*cell.item)))
                return i;
        }
    }
    void PlaceSpread(std::uint64_t spread, Item item) {
        std::size_t i = Home(spread);
        while (Holds(m_cells[i]))
            i = (i + 1) & Mask();
        m_cells[i] = {spread, std::move(item)};
        ++m_count;
    }
    void Resize(std::size_t size) {
        std::vector<Cell> old(size);
        old.swap(m_cells);
        m_shift = 64 - std::countr_zero(size);
        m_count = 0;
        for (Cell& cell : old)
            if (Holds(cell))
                PlaceSpread(cell.hash, std::move(cell.item));
    }

    std::vector<Cell> m_cells; // a power of two cells, or none
    int m_shift = 64;
    int m_count = 0;
};

} // namespace Vorex::Core::Collections::detail
