// client/serialization/model/Array.h
//
// Array<T> — the one-dimensional array of the format (full name "T[]"), told apart from the list
// (std::vector<T>, "List`1") because the two carry different type names and hash codes. It is a std::vector in
// every other respect.
#pragma once
#include <vector>

namespace Kavo::Serialization {

template <class T> class Array : public std::vector<T> {
public:
    using std::vector<T>::vector;
    Array() = default;
    explicit Array(std::vector<T> elements) : std::vector<T>(std::move(elements)) {}
};

} // namespace Kavo::Serialization
