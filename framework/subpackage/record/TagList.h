// framework/subpackage/record/TagList.h
//
// TagList — the tags of one resource record: absent until the first Add, then the tags in the order added (a tag
// may stand twice). Read as the optional list of strings it stands for: `if (tags)`, `*tags` and `tags->` give
// the list (size, front, indexing, iteration over const std::string&), value_or and ToOptional copy it out.
// Nearly every record has one tag, so the first is kept inside the list itself and only later ones take an
// allocation; a tag's text is shared, so a catalogue gives each of its tags to its records without a copy and
// makes no allocation per record for its tags.
// Threads: tags are added while a container is built, before it is handed out; then read-only.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vorex::Framework::Asset::Subpackage {

class TagList {
public:
    using Strings = std::vector<std::string>;
    using value_type = std::string;
    // One tag's text; tags are never changed once added, so lists may share them.
    using Text = std::shared_ptr<const std::string>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;

        const_iterator() = default;
        const_iterator(const TagList* list, std::size_t i) : m_list(list), m_i(i) {}
        reference operator*() const { return (*m_list)[m_i]; }
        pointer operator->() const { return &(*m_list)[m_i]; }
        reference operator[](difference_type n) const { return (*m_list)[m_i + static_cast<std::size_t>(n)]; }
        const_iterator& operator++() { return ++m_i, *this; }
        const_iterator operator++(int) { return {m_list, m_i++}; }
        const_iterator& operator--() { return --m_i, *this; }
        const_iterator operator--(int) { return {m_list, m_i--}; }
        const_iterator& operator+=(difference_type n) { return m_i += static_cast<std::size_t>(n), *this; }
        const_iterator& operator-=(difference_type n) { return m_i -= static_cast<std::size_t>(n), *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.m_i) - static_cast<difference_type>(b.m_i);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_i == b.m_i; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_i <=> b.m_i; }

    private:
        const TagList* m_list = nullptr;
        std::size_t m_i = 0;
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    TagList() = default;
    TagList(const TagList& other) { *this = other; }
    TagList& operator=(const TagList& other) {
        if (this != &other) {
            m_first = other.m_first;
            m_rest = other.m_rest ? std::make_unique<std::vector<Text>>(*other.m_rest) : nullptr;
        }
        return *this;
    }
    // A list moved from is absent.
    TagList(TagList&& other) noexcept { *this = std::move(other); }
    TagList& operator=(TagList&& other) noexcept {
        if (this != &other) {
            m_first = std::move(other.m_first);
            m_rest = std::move(other.m_rest);
        }
        return *this;
    }

    // Appends `tag`; the first call makes the list present.
    void Add(const std::string& tag) { Add(std::make_shared<const std::string>(tag)); }
    // Appends a tag whose text other lists share (a catalogue's tag, given to each of its records); never null.
    void Add(Text tag) {
        if (!m_first) {
            m_first = std::move(tag);
            return;
        }
        if (!m_rest)
            m_rest = std::make_unique<std::vector<Text>>();
        m_rest->push_back(std::move(tag));
    }

    // The optional side.
    bool has_value() const { return m_first != nullptr; }
    explicit operator bool() const { return has_value(); }
    const TagList& operator*() const { return *this; }
    const TagList* operator->() const { return this; }
    Strings value_or(Strings fallback) const { return has_value() ? Strings(begin(), end()) : std::move(fallback); }
    std::optional<Strings> ToOptional() const {
        return has_value() ? std::optional<Strings>(Strings(begin(), end())) : std::nullopt;
    }

    // The list side (an absent list is empty).
    std::size_t size() const { return m_first ? 1 + (m_rest ? m_rest->size() : 0) : 0; }
    bool empty() const { return !m_first; }
    const std::string& operator[](std::size_t i) const { return i == 0 ? *m_first : *(*m_rest)[i - 1]; }
    const std::string& front() const { return *m_first; }
    const std::string& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    friend bool operator==(const TagList& a, const Strings& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const TagList& a, const TagList& b) {
        return a.has_value() == b.has_value() && a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    Text m_first;                              // null while the list is absent
    std::unique_ptr<std::vector<Text>> m_rest; // the tags after the first
};

} // namespace Vorex::Framework::Asset::Subpackage
