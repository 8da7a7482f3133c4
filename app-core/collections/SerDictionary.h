// app-core/collections/SerDictionary.h
//
// SerDictionary<K, V> — a hash map that the engine saves and loads through two parallel lists.
// - OnBeforeSerialize refills the saved lists with every pair (index i of both lists is one pair);
//   OnAfterDeserialize rebuilds the map from the first min(keys, values) pairs and then empties both lists. A
//   repeated key among them fails as Add does.
// - Keys() and Values() refill and return the same list object every call: a kept reference changes at the
//   next call.
// - The indexer's get raises KeyNotFoundException for a missing key; Add raises ArgumentException for a repeated
//   key; Set adds or replaces.
// Threads: none.
#pragma once
#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app-core/collections/CoreErrors.h"

namespace OrbCore {

class KeyNotFoundException : public std::out_of_range {
public:
    KeyNotFoundException() : std::out_of_range("The given key was not present in the dictionary.") {}
};

namespace detail {
inline constexpr const char* kDuplicateKey = "An item with the same key has already been added.";
}

template <class K, class V> class SerDictionary {
public:
    using Map = std::unordered_map<K, V>;
    static constexpr int kSavedListCapacity = 5;

    SerDictionary() {
        _keys.reserve(kSavedListCapacity);
        _values.reserve(kSavedListCapacity);
    }

    int Count() const { return static_cast<int>(_dic.size()); }

    const V& operator[](const K& key) const {
        auto found = _dic.find(key);
        if (found == _dic.end())
            throw KeyNotFoundException();
        return found->second;
    }
    void Set(const K& key, V value) { _dic.insert_or_assign(key, std::move(value)); }

    const std::vector<K>& Keys() {
        _internalKeys.clear();
        for (const auto& [key, value] : _dic)
            _internalKeys.push_back(key);
        return _internalKeys;
    }
    const std::vector<V>& Values() {
        _internalValues.clear();
        for (const auto& [key, value] : _dic)
            _internalValues.push_back(value);
        return _internalValues;
    }

    void Add(const K& key, V value) {
        if (!_dic.try_emplace(key, std::move(value)).second)
            throw ArgumentException(detail::kDuplicateKey, "key");
    }
    bool Remove(const K& key) { return _dic.erase(key) != 0; }
    bool TryGetValue(const K& key, V& value) const {
        auto found = _dic.find(key);
        if (found == _dic.end()) {
            value = V{};
            return false;
        }
        value = found->second;
        return true;
    }
    bool ContainsKey(const K& key) const { return _dic.count(key) != 0; }
    void Clear() { _dic.clear(); }
    typename Map::const_iterator begin() const { return _dic.begin(); }
    typename Map::const_iterator end() const { return _dic.end(); }

    void OnBeforeSerialize() {
        _keys.clear();
        _values.clear();
        for (const auto& [key, value] : _dic) {
            _keys.push_back(key);
            _values.push_back(value);
        }
    }
    void OnAfterDeserialize() {
        _dic.clear();
        const size_t pairs = std::min(_keys.size(), _values.size());
        for (size_t i = 0; i < pairs; ++i)
            Add(_keys[i], _values[i]);
        _keys.clear();
        _values.clear();
    }

    // The two lists the engine saves and fills.
    std::vector<K>& SavedKeys() { return _keys; }
    std::vector<V>& SavedValues() { return _values; }

private:
    std::vector<K> _keys;
    std::vector<V> _values;
    Map _dic;
    std::vector<K> _internalKeys;
    std::vector<V> _internalValues;
};

} // namespace OrbCore
