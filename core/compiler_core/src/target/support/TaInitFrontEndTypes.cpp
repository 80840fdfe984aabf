/*
 * Describes the target's scalar types, pointers and memories to the front end, and keeps the
 * memory relations for later queries. The entry routine enters the containment graph once, then
 * sets the memory roles from the loaded options and registers the types by number. Those numbers
 * tie the parts together: the memories registered with the attributes are the nodes of the
 * containment graph and the values of the roles. The option values must be loaded before the entry
 * routine runs, since roles and alignment depend on them.
 */
#include "core/compiler_core/src/target/support/TaInitFrontEndTypes.h"

#include "ToolUtil/ssvalue/SsFloatType.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "core/compiler_core/src/parser/edg_specific/PaSetupAccessor.h"
#include "core/compiler_core/src/target/support/TBeTargetControl.h"
#include "core/compiler_core/src/target/support/TaFloatType.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/support/TaPointerTypes.h"

#include <memory>
#include <string>
#include <vector>

using quillc::PaTargetControl;

namespace {

// The target's value types, made once for the whole run.
const SsIntegralType signed8(8, true), unsigned8(8, false), signed16(16, true), unsigned16(16, false),
    signed32(32, true), unsigned32(32, false);
const TaFloatType float32;
// The 64-bit float exists for the code generator's library calls; the front end sees none.
[[maybe_unused]] const SsFloatType float64(64, 11, true, SsFloatType::ToNearest);
// Serves both __tiny and __tiny2, which are told apart by the type code and memory registered with
// them.
const MyPlainPointerType<10> tinyPointer(8, &signed8, false);
const MyPlainPointerType<16> page1(8, &signed8, false);
const MyPlainPointerType<17> page2(8, &signed8, false);
const MyPlainPointerType<18> page3(8, &signed8, false);
const MyPlainPointerType<19> page4(8, &signed8, false);
const MyPlainPointerType<20> page5(8, &signed8, false);
const MyPlainPointerType<21> page6(8, &signed8, false);
const MyPlainPointerType<22> page7(8, &signed8, false);
const MyPlainPointerType<23> page8(8, &signed8, false);
const MyPlainPointerType<24> page9(8, &signed8, false);
const MyPlainPointerType<25> page10(8, &signed8, false);
const MyPlainPointerType<26> page11(8, &signed8, false);
const MyPlainPointerType<27> page12(8, &signed8, false);
const MyPlainPointerType<28> page13(8, &signed8, false);
const MyPlainPointerType<29> page14(8, &signed8, false);
const MyPlainPointerType<30> page15(8, &signed8, false);
const MySegmentedPointerType pagedTinyPointer(16, &signed8, 8, false);
const SsPlainPointerType bank1Pointer(8, &signed8, false);
const MyPlainPointerType<12> nearPointer(16, &signed16, false);
const MyPlainPointerType<13> codePointer(16, &signed16, false);
const MySegmentedPointerType genericPointer(24, &signed16, 16, false);
const SsPlainPointerType functionPointer(16, &signed16, false);

// Page n is at index n - 1, and the same object serves __tinyp and __tiny2p of that page.
const SsAbstractType* const kPages[15] = {&page1, &page2,  &page3,  &page4,  &page5,  &page6,  &page7, &page8,
                                          &page9, &page10, &page11, &page12, &page13, &page14, &page15};

// The objects each call makes (the bank-0 pointer type, the target control) stay for the rest
// of the run: the front end keeps pointers to them after its set-up object is gone.
struct PerCallObjects {
    // Growth of the vectors moves only the owning pointers, so addresses already handed to the
    // front end stay valid.
    std::vector<std::unique_ptr<const SsAbstractType>> types;
    std::vector<std::unique_ptr<PaTargetControl>> controls;
};

PerCallObjects& Kept() {
    static PerCallObjects kept;
    return kept;
}

TaMemoryDescription& Description() {
    static TaMemoryDescription description;
    return description;
}

// Each entry leads from a memory to one that directly contains it; longer chains are left to
// Contains. Memory 40, that of __generic, is reached from the data memories and from __code, but
// not from the banks 36 and 37, which have no entry.
void BuildContainment(TaMemoryDescription& description) {
    auto add = [&](std::uint16_t memory, std::uint16_t container) { description.containedIn.emplace(memory, container); };
    add(2, 40);
    add(2, 4);
    add(3, 5);
    add(5, 4);
    // The even numbers 6 to 34, the pages of __tinyp.
    for (std::uint16_t n = 1; n <= 15; ++n)
        add(static_cast<std::uint16_t>(2 * n + 4), 4);
    // The odd numbers 7 to 35, the pages of __tiny2p; through 5 they also lie in 4 and 40.
    for (std::uint16_t n = 1; n <= 15; ++n)
        add(static_cast<std::uint16_t>(2 * n + 5), 5);
    add(4, 40);
    add(38, 40);
    add(39, 40);
    // The memory of __tiny_func lies in that of __func; the two are not linked to the data
    // memories.
    add(1, 0);
}

void SetRoles(TaMemoryDescription& description, const TaGlobalState& state) {
    // Clearing first keeps a role set by an earlier call from outliving a change of options.
    for (TaMemoryDescription::Role& role : description.roles)
        role = TaMemoryDescription::Role();
    const auto set = [&](int entry, std::uint16_t memory) { description.roles[entry] = {1, memory}; };
    // The data model moves entries 0 and 15 to __near (38); in the small model they are __tiny (2)
    // and __tinyp (4). Entry 1 follows the code model instead.
    const bool largeData = state.dataModel == 1;
    set(1, state.codeModel == 1 ? 38 : 2);
    set(0, largeData ? 38 : 2);
    set(15, largeData ? 38 : 4);
    set(8, 0);
    set(4, 39);
    // Constants in ROM take precedence over the data model: they go to __code (39) in either
    // model, and otherwise to __near (38) or __tinyp (4).
    const std::uint16_t constants = state.constantsInRom ? 39 : largeData ? 38 : 4;
    set(7, constants);
    set(14, constants);
}

}  // namespace

// Climbs from inner through its containers until it meets outer. A memory contains itself, as
// inner is the first one tested. Contains(4, 3) goes from 3 to 5 to 4 and is true; Contains(3, 4)
// goes from 4 to 40, finds nothing further and is false.
bool TaMemoryDescription::Contains(std::uint16_t outer, std::uint16_t inner) const {
    // The relation is a small acyclic graph; the visit bound guards against a cycle all the same.
    std::vector<std::uint16_t> pending{inner};
    // Memories are not marked as visited: 40 can be queued twice from 2, directly and through 4,
    // which costs a visit but does not change the answer. Running into the bound yields false.
    for (int visits = 0; !pending.empty() && visits < 1024; ++visits) {
        const std::uint16_t memory = pending.back();
        pending.pop_back();
        if (memory == outer)
            return true;
        const auto range = containedIn.equal_range(memory);
        for (auto it = range.first; it != range.second; ++it)
            pending.push_back(it->second);
    }
    return false;
}

// Containment and roles are filled in by TaInitFrontEndTypes, so an answer taken before that call
// is of no use.
const TaMemoryDescription& TaMemories() { return Description(); }

void TaInitFrontEndTypes(PaSetupAccessor& setup) {
    static bool built = false;
    TaMemoryDescription& description = Description();
    // The containment does not depend on the options, and entering it again would only repeat the
    // work; the roles are set anew on each call.
    if (!built) {
        BuildContainment(description);
        built = true;
    }
    const TaGlobalState& state = TaGlobalState::Instance();
    SetRoles(description, state);
    // Word-sized data aligns on even addresses unless the core or the user says otherwise.
    const bool byteAligned = (state.coreFamily == 2) || state.dataAlignmentDisabled;
    // The alignment of the 16-bit and 32-bit types and pointers below; single-byte types always
    // use 1.
    const std::uint16_t a = byteAligned ? 1 : 2;

    PaTypeInit& types = setup;
    types.InitChar("char", &signed8, &unsigned8, 1, 2, 1, 1, 10, false);
    // short int and int share the codes 3 and 4 and the same value types, so these codes do not
    // tell them apart.
    types.InitInteger("short int", &signed16, &unsigned16, 3, 4, 2, a, 40);
    types.InitInteger("long int", &signed32, &unsigned32, 5, 6, 4, a, 30);
    types.InitInteger("int", &signed16, &unsigned16, 3, 4, 2, a, 40);
    // All three names get the 32-bit type, so double is no wider or more precise than float.
    for (const char* name : {"float", "double", "long double"})
        types.InitFloat(name, &float32, 7, 4, a);

    const auto* bank0Pointer =
        Kept().types.emplace_back(std::make_unique<MyPlainPointerType<46>>(8, &signed8, false)).get();
    // In these calls the number after the pointer type is the type code, and the last one is the
    // memory. TaRegisterOptimizerOperations and BuildContainment use the same numbers, so a change
    // must be made in all of them.
    types.InitDataMemoryAttr("__bank0", bank0Pointer, 46, 1, 1, 36, "char", true, nullptr);
    types.InitDataMemoryAttr("__bank1", &bank1Pointer, 47, 1, 1, 37, "char", true, nullptr);
    types.InitDataMemoryAttr("__tiny", &tinyPointer, 10, 1, 1, 2, "char", true, nullptr);
    types.InitDataMemoryAttr("__tiny2", &tinyPointer, 11, 1, 1, 3, "char", true, nullptr);
    types.InitDataMemoryAttr("__tinyp", &pagedTinyPointer, 14, 2, a, 4, "char", true, nullptr);
    types.InitDataMemoryAttr("__tiny2p", &pagedTinyPointer, 15, 2, a, 5, "char", true, nullptr);
    // Page 1 gets type codes 16 and 31 with memories 6 and 7, page 15 gets 30 and 45 with 34 and
    // 35. The memory formulas must match those in BuildContainment.
    for (int n = 1; n <= 15; ++n) {
        const std::string page = std::to_string(n);
        const auto un = static_cast<std::uint16_t>(n);
        types.InitDataMemoryAttr(("__tinyp" + page).c_str(), kPages[n - 1], static_cast<std::uint16_t>(15 + un), 1, 1,
                                 static_cast<std::uint16_t>(2 * un + 4), "char", true, nullptr);
        types.InitDataMemoryAttr(("__tiny2p" + page).c_str(), kPages[n - 1], static_cast<std::uint16_t>(30 + un), 1,
                                 1, static_cast<std::uint16_t>(2 * un + 5), "char", true, nullptr);
    }
    types.InitDataMemoryAttr("__near", &nearPointer, 12, 2, a, 38, "int", true, nullptr);
    types.InitDataMemoryAttr("__code", &codePointer, 13, 2, a, 39, "int", true, nullptr);
    types.InitDataTypeAttr("__restricted", 17, true, nullptr);
    // True after Reset, and LoadOptions does not change it.
    if (state.genericPointers)
        types.InitDataMemoryAttr("__generic", &genericPointer, 48, 4, a, 40, "int", true, nullptr);
    // Both kinds of function pointer are 16 bits wide and differ in type code and memory.
    types.InitFunctionMemoryAttr("__func", &functionPointer, 49, 2, a, 0, true, nullptr);
    types.InitFunctionMemoryAttr("__tiny_func", &functionPointer, 50, 2, a, 1, true, nullptr);
    types.InitFunctionObjectAttr("__fast", 18, true, nullptr);
    // Code 5 is the signed long: the 24 bits of a generic pointer would not fit a 16-bit int.
    types.InitIntPtrT(static_cast<std::uint16_t>(5));
    types.EnableInterrupt(true, true);
    types.EnableMonitor(true, true);
    types.EnableTask(true, true);
    types.EnableNoInit(true, true);
    types.InitVoid(51);
    types.InitUnion(52);
    types.InitStruct(53);
    // The codes are those of the unsigned char, int and long, with their sizes 1, 2 and 4; the
    // alignment never exceeds that of the matching integer.
    types.InitStructureClass(2, 1, 1, nullptr);
    types.InitStructureClass(4, 2, a, nullptr);
    types.InitStructureClass(6, 4, a, nullptr);
    // The code registered for __func above; the two must stay equal.
    types.InitFunction(49);
    types.InitArray(54);
    types.InitShiftCount(static_cast<std::uint16_t>(2));
    // Differences and sizes are the 16-bit int and unsigned int, so sizeof cannot express more
    // than 65535.
    types.InitPtrdiffT(3);
    types.InitSizeT(4);
    types.InitJmpBuf(static_cast<std::uint16_t>(1), 14);
    types.VaArgUsesIncrement(true);
    types.InitObjectPragmas("rtmodel");
    // Containment and roles are complete by now, so the control is built on a filled description.
    types.SetTargetControl(Kept().controls.emplace_back(std::make_unique<TBeTargetControl>(description, 1)).get());
}
