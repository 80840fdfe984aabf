#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/compiler_core/src/backend/forest/CgAllocator.h"
#include "core/compiler_core/src/target/regalloc/RegalC01.h"

// The allocator's state and the routines its two halves (graph building and colouring) share.
struct RegalState {
    static regal_node Head() {
        regal_node head{};
        head.kind = 3;
        return head;
    }
    CgAllocator pool;                 // every record of an attempt; freed as a whole
    regal_node* queueHead = nullptr;  // allocation queue: creation order
    regal_node* queueTail = nullptr;
    regal_node* firstNode = nullptr;  // the queue's first node, kept when colours are taken
    int nextId = 0;
    int bitCapacity = 0;
    int wordsPerVector = 0;
    regal_node active = Head();
    regal_node low = Head();
    regal_node high = Head();
    std::uint32_t lockedMask = 0;
    std::uint32_t usedMask = 0;
};

// The one allocator state, at namespace scope: the allocator's routines reach it on every
// step, and a function's own static is checked for its construction on each call.
extern RegalState regalState;
inline RegalState& Regal() { return regalState; }
void RegalError(const char* where, const std::string& message);

void into_list(regal_node* n, regal_node* head);
void into_first(regal_node* n, regal_node* head);
void out_of_list(regal_node* n);
regal_node* succ(regal_node* n);
bool empty(regal_node* head);
void into_active_list(regal_node* n);
void interference(regal_node* a, regal_node* b, bool hard);
void make_hard(regal_node* a, regal_node* b);
void leave_value(regal_node* p);
// Orders preference arcs strongest first, keeping arcs already in that order as they are.
void order_prefs_by_weight(std::vector<pref_arc*>& arcs);
