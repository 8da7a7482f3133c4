// framework/subpackage/record/TagList.h
//
// TagList — the tags of one resource record: absent until the first Add, then the tags in the order added (a tag
// may stand twice). Read as the optional list of strings it stands for: `if (tags)`, `*tags` and `tags->` give
// the list (size, front, indexing, iteration over const std::string&), value_or and ToOptional copy it out.
// The tags are one immutable list that copies share; a list that grows is copied first. Nearly every record has
// one tag, and the records given one tag in turn share one list of it, so a catalogue gives each of its tags to
// its records without a copy and makes no allocation per record for its tags.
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

    // Appends `tag`; the first call makes the list present.
    void Add(const std::string& tag) { Add(std::make_shared<const std::string>(tag)); }
    // Appends a tag whose text other lists share (a catalogue's tag, given to each of its records); never null.
    void Add(Text tag) {
        if (!m_tags) {
            m_tags = OneTag(std::move(tag));
            return;
        }
        auto grown = std::make_shared<List>(*m_tags); // the list may be shared: it is never changed in place
        grown->push_back(std::move(tag));
        m_tags = std::move(grown);
    }

    // The optional side.
    bool has_value() const { return m_tags != nullptr; }
    explicit operator bool() const { return has_value(); }
    const TagList& operator*() const { return *this; }
    const TagList* operator->() const { return this; }
    Strings value_or(Strings fallback) const { return has_value() ? Strings(begin(), end()) : std::move(fallback); }
    std::optional<Strings> ToOptional() const {
        return has_value() ? std::optional<Strings>(Strings(begin(), end())) : std::nullopt;
    }

    // The list side (an absent list is empty).
    std::size_t size() const { return m_tags ? m_tags->size() : 0; }
    bool empty() const { return !m_tags; }
    const std::string& operator[](std::size_t i) const { return *(*m_tags)[i]; }
    const std::string& front() const { return *m_tags->front(); }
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
    using List = std::vector<Text>;

    // A list of `tag` alone. Lists made one after the other for the same text are one list, so the records a
    // catalogue gives one tag share a single list.
    static std::shared_ptr<const List> OneTag(Text tag) {
        thread_local std::weak_ptr<const List> last;
        if (auto list = last.lock(); list && list->front() == tag)
            return list;
        auto list = std::make_shared<const List>(List{std::move(tag)});
        last = list;
        return list;
    }

    // Null while the list is absent; never changed once made, so copies share it.
    std::shared_ptr<const List> m_tags;
};

} // namespace Vorex::Framework::Asset::Subpackage
