#pragma once
#include <iosfwd>
#include <string>

// A namespace met in DWARF debug information: its name and the namespace it is declared in
// (null at the outermost level). The DWARF reader keeps one record per distinct qualified name in
// an ordered set, so the address of a record identifies a namespace.
struct DwarfNamespace {
    std::string name;
    const DwarfNamespace* enclosing = nullptr;

    // Names compare level by level outward; the first pair that differs decides by text. When
    // every compared pair is equal, the record whose chain ends first comes first.
    bool operator<(const DwarfNamespace& other) const;
};

// The qualified name: the enclosing namespaces' names outermost first, each followed by "::",
// then the record's own name ("A::B::C").
std::ostream& operator<<(std::ostream& stream, const DwarfNamespace* space);
