// framework/core/json/OrderedDictionary.h
//
// OrderedDictionary — a hash map whose enumeration follows insertion order: the map shape that VorexJSON
// reads into and writes in order. Differences from std::unordered_map:
//   - iteration yields const std::pair<TKey, TValue>& in insertion order; values change through Find or [];
//   - Add refuses a key already present (std::invalid_argument) instead of ignoring it;
//   - there is no erase: the readers only ever add;
//   - == compares entries in order, so two maps with the same entries in another order differ.
// Threads: none inside; the caller synchronises.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vorex::Core {

template <class TKey, class TValue> class OrderedDictionary {
public:
    using key_type = TKey;
    using mapped_type = TValue;
    using value_type = std::pair<TKey, TValue>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedDictionary() = default;
    OrderedDictionary(std::initializer_list<value_type> entries) {
        for (const auto& entry : entries)
            Add(entry.first, entry.second);
    }

    // Appends the entry; raises std::invalid_argument when key is present already.
    void Add(TKey key, TValue value) {
        if (m_index.find(key) != m_index.end()) {
            if constexpr (std::is_convertible_v<const TKey&, std::string_view>)
                throw std::invalid_argument("duplicate key in dictionary: " +
                                            std::string(std::string_view(static_cast<const TKey&>(key))));
            else
                throw std::invalid_argument("duplicate key in dictionary");
        }
        m_index.emplace(key, m_entries.size());
        m_entries.emplace_back(std::move(key), std::move(value));
    }

    bool ContainsKey(const TKey& key) const { return m_index.find(key) != m_index.end(); }

    // The value of key, or null when absent.
    const TValue* Find(const TKey& key) const {
        const auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    TValue* Find(const TKey& key) {
        const auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }

    // The value of key; raises std::out_of_range when absent.
    const TValue& At(const TKey& key) const {
        if (const TValue* value = Find(key))
            return *value;
        throw std::out_of_range("key not in dictionary");
    }

    // The value of key, appended with a default value when absent.
    TValue& operator[](const TKey& key) {
        if (TValue* value = Find(key))
            return *value;
        Add(key, TValue{});
        return m_entries.back().second;
    }

    std::size_t Count() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    void Clear() {
        m_entries.clear();
        m_index.clear();
    }

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    friend bool operator==(const OrderedDictionary& a, const OrderedDictionary& b) {
        return a.m_entries == b.m_entries;
    }

private:
    std::vector<value_type> m_entries;
    std::unordered_map<TKey, std::size_t> m_index;
};

} // namespace Vorex::Core
