#pragma once
#include <cstdint>

#include "core/compiler_core/src/backend/forest/CgSpillRecord.h"

// The SAM8 register allocator: a graph-colouring allocator whose vertices are the registers
// the register-allocation actions ask for, the variables that may live in registers and the
// values split around the evaluation of a second operand. The interference graph is built
// while the register-allocation pass walks the trees (a node that becomes active interferes
// with every active node); assign_colors_C01 then coalesces and colours it, and the
// code-generation pass takes the colours back in creation order. One allocator serves the
// compilation; its state is reset per allocation attempt.

class CgInterfaceRegisters;
struct pref_arc;
struct interference_edge;

struct regal_node {
    std::int32_t kind;  // 0 register node, 2 list cell, 3 list head
    regal_node* queue_next;
    regal_node* list_next;
    regal_node* list_prev;
    regal_node* value_leader;
    regal_node* value_prev;
    regal_node* value_next;
    regal_node* coalesced_into;
    std::uint32_t* interference_bits;
    std::int32_t id;
    std::int32_t style;  // 0 temporary, 1 register variable, 2 split-off value
    std::int32_t reg_class;
    std::int32_t benefit;
    std::int32_t pref_weight;
    std::int32_t squeeze;
    std::int32_t pressure;
    std::int32_t class_size;
    std::int32_t uses;
    std::uint32_t flags;
    pref_arc* prefs;
    interference_edge* hard_edges;
    interference_edge* soft_edges;
    std::int32_t colour;
};

// Preference styles: share the other node's register, be its low or high half, be in a class,
// have the other node's register as low or high half.
enum RegalPrefStyle : std::int32_t {
    kPrefShare = 0,
    kPrefLowHalf = 1,
    kPrefHighHalf = 2,
    kPrefClass = 3,
    kPrefHasLowHalf = 4,
    kPrefHasHighHalf = 5,
};

struct pref_arc {
    pref_arc* next;
    regal_node* other;
    std::int32_t style;
    std::int32_t value;
    std::int32_t weight;
};

struct interference_edge {
    interference_edge* next;
    regal_node* other;
    std::int32_t weight;
};

enum RegalFlag : std::uint32_t {
    kRegalActive = 1u << 0,
    kRegalLowList = 1u << 1,
    kRegalHighList = 1u << 2,
    kRegalColoured = 1u << 3,
    // The node held a value at some time (it was active): only such a node's register is used.
    kRegalLive = 1u << 4,
    kRegalDelayedKill = 1u << 5,
};

// Set-up and attempts.
void init_regal_C01(const int* reservedRegisters, int reservedCount);
void term_regal_C01();
void begin_regal_C01(int nodeCount);
void free_nodes_C01();
void exit_regal_C01();
bool assign_colors_C01();

// Requests of the register-allocation actions and pass.
regal_node* new_reg_C01(int regClass, bool active);
regal_node* new_regvar_C01(int regClass);
regal_node* join_regs_C01(regal_node* x, regal_node* rest);
void use_reg_C01(regal_node* node, regal_node* source, int weight);
void redefine_reg_C01(regal_node* node);
void release_C01(regal_node* list);
void pref_C01(regal_node* a, int style, regal_node* b, int weight);
void pref_class_C01(regal_node* a, int regClass, int weight);
void add_regvar_weight_C01(regal_node* node, int weight);
void increment_count_C01(regal_node* node);
void kill_regvar_C01(regal_node* node);
void unkill_regvar_C01(regal_node* node);
void delayed_kill_C01(regal_node* node);
void dissolve_values_C01();
void kill_regs_C01(regal_node* list);
void revive_regs_C01(regal_node* list);
spill_record* spill_regs_C01(regal_node** list, std::uint32_t path, spill_record* chain);
void unspill_C01(spill_record* record, int weight);

// Results.
int get_next_reg_C01();
int get_regvar_C01(regal_node* node);
int find_reg_C01(regal_node* node);
bool is_regvar_C01(regal_node* node);
int regvar_benefit_C01(regal_node* node);
void set_regvar_benefit_C01(regal_node* node, int value);
bool reg_used_C01(int reg);
void hard_lock_reg(int reg);

// Queries the colouring and the tests use.
bool find_hard_interference(regal_node* a, regal_node* b);
bool find_soft_interference(regal_node* a, regal_node* b);
// The node a coalesced node was merged into, followed to the end.
regal_node* regal_representative(regal_node* node);
// Every node of the current attempt in creation order (the queue), whether or not its colour
// has been taken.
regal_node* regal_first_node();
