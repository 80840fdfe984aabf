/*
 * Orders namespaces by comparing names from the innermost outwards, and prints the chain the other
 * way round, outermost first.
 */
#include "debugger/kernel/typemodel/DwarfNamespace.h"

#include <ostream>
#include <vector>

bool DwarfNamespace::operator<(const DwarfNamespace& other) const {
    const DwarfNamespace* a = this;
    const DwarfNamespace* b = &other;
    for (; a && b; a = a->enclosing, b = b->enclosing) {
        if (int c = a->name.compare(b->name)) return c < 0;
    }
    // All compared names were equal, so the shorter chain comes first: b sorts before a::b.
    return !a && b;
}

std::ostream& operator<<(std::ostream& stream, const DwarfNamespace* space) {
    // A null namespace leaves the chain empty and prints nothing.
    std::vector<const DwarfNamespace*> chain;
    for (; space; space = space->enclosing) chain.push_back(space);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) stream << "::";
        stream << (*it)->name;
    }
    return stream;
}
