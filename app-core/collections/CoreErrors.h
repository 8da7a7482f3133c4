// app-core/collections/CoreErrors.h
//
// The caller errors of the application core's containers, each carrying its fixed text as what() exactly:
// - ArgumentException (std::invalid_argument) and its ArgumentOutOfRangeException: an index, range or size the
//   container refuses; the blamed argument is kept apart in ParamName(). A refused call changes nothing.
// - InvalidOperationException (std::logic_error): an operation the container is in no state for, such as a
//   change during ForeachAndRemove ("operate can not be sync") or an enumerator over a changed array
//   ("EnumFailedVersion").
// - NullReferenceException (std::runtime_error): a required callback or comparer is missing.
// - NotImplementedException, NotSupportedException (std::logic_error): an interface form the type carries only
//   formally.
#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace OrbCore {

class ArgumentException : public std::invalid_argument {
public:
    // `message` is what() exactly; `paramName` may be empty.
    explicit ArgumentException(const std::string& message, std::string paramName = {})
        : std::invalid_argument(message), m_paramName(std::move(paramName)) {}
    const std::string& ParamName() const noexcept { return m_paramName; }

private:
    std::string m_paramName;
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    explicit ArgumentOutOfRangeException(const std::string& message, std::string paramName = {})
        : ArgumentException(message, std::move(paramName)) {}
};

class InvalidOperationException : public std::logic_error {
public:
    explicit InvalidOperationException(const std::string& message) : std::logic_error(message) {}
};

class NullReferenceException : public std::runtime_error {
public:
    explicit NullReferenceException(const std::string& message) : std::runtime_error(message) {}
};

class NotImplementedException : public std::logic_error {
public:
    explicit NotImplementedException(const std::string& message = "The method or operation is not implemented.")
        : std::logic_error(message) {}
};

class NotSupportedException : public std::logic_error {
public:
    explicit NotSupportedException(const std::string& message = "Specified method is not supported.")
        : std::logic_error(message) {}
};

namespace detail {

inline constexpr const char* kIndexOutOfRange = "Index was out of range.";

// ArgumentOutOfRangeException("Index was out of range.", "index") unless 0 <= index < bound.
inline void RequireIndex(int index, int bound) {
    if (index < 0 || index >= bound)
        throw ArgumentOutOfRangeException(kIndexOutOfRange, "index");
}

// The slot `index` of a backing array, refused unless it lies inside the storage: what the indexers that are
// "checked against the capacity" use.
template <class Storage> auto& SlotOf(Storage& storage, int index) {
    RequireIndex(index, static_cast<int>(storage.size()));
    return storage[static_cast<size_t>(index)];
}

// ArgumentOutOfRangeException unless [index, index + count) lies within [0, size).
inline void RequireRange(int index, int count, int size) {
    if (index < 0 || count < 0 || index > size - count)
        throw ArgumentOutOfRangeException(kIndexOutOfRange, index < 0 || index > size ? "index" : "count");
}

// ArgumentOutOfRangeException("capacity") for a negative capacity.
inline void RequireCapacity(int capacity) {
    if (capacity < 0)
        throw ArgumentOutOfRangeException("capacity must not be negative", "capacity");
}

// The growth rule every growable container shares: twice `capacity` when that exceeds `floor`, else `floor`.
inline constexpr int Grown(int capacity, int floor) {
    return capacity * 2 > floor ? capacity * 2 : floor;
}

} // namespace detail

} // namespace OrbCore
