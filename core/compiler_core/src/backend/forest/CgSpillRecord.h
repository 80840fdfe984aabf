#pragma once
#include <cstdint>

struct regal_node;

// A value the register allocator keeps alive around the evaluation of a second operand: the
// register it lives in (home), the one it is saved in meanwhile (split) and the one it comes
// back to (restore), with the path from the operand to the derivation that holds it. The
// allocator makes the records in the allocation phase; the code-emission phase emits their
// spill and reload code.
struct spill_record {
    spill_record* next;
    regal_node* home;
    regal_node* split;
    regal_node* restore;
    regal_node** list;
    std::uint32_t path;
    std::int32_t home_class;
    void* spill_code;
};
