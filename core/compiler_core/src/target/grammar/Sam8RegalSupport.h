#pragma once
#include <cstdint>

#include "core/compiler_core/src/backend/forest/CgTreeRewriter.h"
#include "core/compiler_core/src/target/regalloc/RegalC01.h"

// What the generated register-allocation actions read and write of the derivation records:
// their values are register lists of the allocator.

inline regal_node* Value(const CgDerivation* d) { return d ? reinterpret_cast<regal_node*>(d->value) : nullptr; }

inline void SetValue(CgDerivation* d, regal_node* value) { d->value = reinterpret_cast<std::intptr_t>(value); }

// The record reached from `d` by a path of L (left) and R (right) steps; null where the
// derivation has no such record.
inline CgDerivation* Path(CgDerivation* d, const char* path) {
    for (; d && *path; ++path) d = *path == 'L' ? d->left : d->right;
    return d;
}
