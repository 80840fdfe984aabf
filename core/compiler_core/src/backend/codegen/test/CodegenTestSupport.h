/*
 * Test support for code emission: a target interface that logs spills, unspills and handed-over
 * recorders, and a struct that wires it to a location table, register tuples and an allocator. A
 * test builds a CodegenFunction, makes location sets through Set, lets the emitter call the
 * interface, and then reads the logged rows. The sets resolve location numbers through the
 * function's own table, so they must not be used after it is gone.
 */
#pragma once
#include <memory>
#include <vector>

#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgLocationTable.h"
#include "core/compiler_core/src/backend/codegen/VariableLocationRecorder.h"
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgLocationSet.h"
#include "core/compiler_core/src/backend/test/FakeTypeServices.h"
#include "core/compiler_core/src/target/grammar/Sam8Grammar.h"
#include "core/compiler_core/src/target/regalloc/Sam8RegisterAllocatorLink.h"

// A target interface over the SAM8 grammar whose nodes carry their terminals already, and that
// writes down what code emission asks of it. With `regvarTerminal` set, every variable may
// live in a register of that terminal.
class RecordingInterface : public CgInterface {
public:
    explicit RecordingInterface(const CgRegisterTuples* tuples, const TaGrammar* grammar = &Sam8Grammar())
        : CgInterface(grammar, {}, tuples) {}
    std::int32_t Terminal(const CgCvm& node) override { return node.Terminal(); }
    std::int32_t RegisterTerminal(std::int32_t typeId, const void* variable, bool lastUse, std::intptr_t context) override {
        return regvarTerminal ? regvarTerminal : CgInterface::RegisterTerminal(typeId, variable, lastUse, context);
    }
    bool AllowsRegisterUse(const CgCvm& node) override {
        return regvarTerminal ? true : CgInterface::AllowsRegisterUse(node);
    }
    // The handle is 100 plus the number of spills so far, so the first spill answers 101 and the
    // second 102. An unspill row repeats the handle, which lets a test pair it with its spill.
    std::intptr_t SpillRegister(int registerClass, int spilled, int target, int reload) override {
        spills.push_back({registerClass, spilled, target, reload});
        return 100 + static_cast<std::intptr_t>(spills.size());
    }
    void UnSpillRegister(int registerClass, std::intptr_t handle, int spilled, int savedIn, int reload,
                         std::intptr_t*) override {
        unspills.push_back({registerClass, static_cast<int>(handle), spilled, savedIn, reload});
    }
    // Ownership passes to the interface here, so a recorder stays readable until the interface is
    // destroyed.
    void TakeOverRecorder(VariableLocationRecorder* recorder) override { recorders.emplace_back(recorder); }

    // Zero leaves both register questions to the base class.
    std::int32_t regvarTerminal = 0;
    std::vector<std::vector<int>> spills, unspills;
    std::vector<std::unique_ptr<VariableLocationRecorder>> recorders;
};

class TableLookup : public CgLocationSetLookup {
public:
    explicit TableLookup(const CgLocationTable& table) : table_(table) {}
    CgLocation* LocationAt(int number) const override { return table_.LocationAt(number); }

private:
    const CgLocationTable& table_;
};

// One function's locations with the fakes around them.
struct CodegenFunction {
    // Declaration order matters: the table is built from types, lookup keeps a reference to the
    // table, and interface receives the address of tuples. Members are constructed top down, so
    // each one must follow what it refers to.
    betest::FakeTypeServices types;
    CgLocationTable table{types, 0, true, false};
    TableLookup lookup{table};
    CgRegisterTuples tuples;
    RecordingInterface interface{&tuples};
    Sam8RegisterAllocatorLink allocator;
    int variables[64] = {};

    CgLocationSet Set(std::initializer_list<CgVariableLocation*> members) {
        CgLocationSet set(&lookup);
        for (CgVariableLocation* l : members) set.Insert(l);
        return set;
    }
};
