#pragma once
#include <algorithm>
#include <vector>

// Vectors of words used as small sets by the instruction graphs.

// Appends to `target` every element of `source` it does not hold yet, in source order.
template <class T>
void GeAppendUnique(std::vector<T>& target, const std::vector<T>& source) {
    for (const T& x : source)
        if (std::find(target.begin(), target.end(), x) == target.end()) target.push_back(x);
}

// Both have the same length and every element of `a` occurs in `b` (membership only).
template <class T>
bool GeSameElements(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    return std::all_of(a.begin(), a.end(), [&](const T& x) { return std::find(b.begin(), b.end(), x) != b.end(); });
}
