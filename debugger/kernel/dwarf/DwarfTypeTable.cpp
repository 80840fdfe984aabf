/*
 * Builds and owns the type objects for DWARF entries and hands out references to them. A reference
 * names a cell, not a type, so Lookup can hand one out before Register has filled the cell, and
 * MergeDuplicates can later point many cells at one type. Entries with a key live in keyed_, and
 * types made along the way use key 0 and get an anonymous cell. MergeDuplicates belongs after the
 * last registration; it cuts reference loops first, then groups the types by their printed text.
 */
#include "debugger/kernel/dwarf/DwarfTypeTable.h"

#include <algorithm>
#include <unordered_map>

#include "debugger/kernel/dwarf/ElfWrapperTypes.h"

using namespace dbginfo;

using PaTypeDwarf::Field;
using PaTypeDwarf::PrintOptions;
using PaTypeDwarf::TypeCell;
using PaTypeDwarf::TypeRef;

namespace {

struct CTypeName {
    const char* name;
    // Used as the index into basicTypes_. 0 stays free, as it stands for a name that is not in the
    // list.
    int code;
};

// The names a base-type entry may carry for each C basic type, matched exactly. gcc writes the
// unsigned short, long and long long types as "short unsigned int", "long unsigned int" and
// "long long unsigned int"; those spellings are here too, so its programs have all basic types.
constexpr CTypeName kCTypeNames[] = {
    {"char", 1},
    {"signed char", 2},
    {"unsigned char", 3},
    {"short", 4},
    {"signed short", 4},
    {"short int", 4},
    {"signed short int", 4},
    {"unsigned short", 5},
    {"unsigned short int", 5},
    {"short unsigned int", 5},
    {"int", 6},
    {"signed", 6},
    {"signed int", 6},
    {"unsigned", 7},
    {"unsigned int", 7},
    {"long", 8},
    {"signed long", 8},
    {"long int", 8},
    {"signed long int", 8},
    {"unsigned long", 9},
    {"unsigned long int", 9},
    {"long unsigned int", 9},
    {"long long", 10},
    {"signed long long", 10},
    {"long long int", 10},
    {"signed long long int", 10},
    {"unsigned long long", 11},
    {"unsigned long long int", 11},
    {"long long unsigned int", 11},
    {"float", 12},
    {"double", 13},
    {"long double", 14},
    {"bool", 15},
    {"_Bool", 15},
    {"wchar_t", 16},
};

}  // namespace

// The map is built once, on the first call. The name must match exactly, so "unsigned long" gives
// 9 and a spelling outside the list gives 0.
int DwarfCTypeCode(const std::string& name) {
    static const std::unordered_map<std::string, int> map = [] {
        std::unordered_map<std::string, int> names;
        for (const CTypeName& entry : kCTypeNames) names.emplace(entry.name, entry.code);
        return names;
    }();
    const auto found = map.find(name);
    return found == map.end() ? 0 : found->second;
}

// The result points into the map, or is null for an unknown code.
const DwarfMemoryAttributes::Attribute* DwarfMemoryAttributes::Find(std::uint16_t code) const {
    const auto found = attributes.find(code);
    return found == attributes.end() ? nullptr : &found->second;
}

DwarfTypeTable::DwarfTypeTable(const PaTypeTranslation* translation, DwarfMemoryAttributes memory)
    : translation_(translation), memory_(std::move(memory)) {
    // This type has to exist before anything else, because Register and Lookup put it into new
    // cells as the placeholder.
    nonexistent_ = Make<ElfUnsupportedType>("Nonexistent type", false);
    Register(0, nonexistent_);
    PaTypeImplDwarf* voidType = Make<ElfVoidType>();
    // The void cell is wired by hand and sits in neither keyed_ nor the anonymous cells, so a pass
    // over those containers misses it; MergeDuplicates has to handle it separately.
    voidCell_.type = voidType;
    voidCell_.table = this;
    voidType->SetOwnCell(&voidCell_);
}

DwarfTypeTable::~DwarfTypeTable() = default;

template <class T, class... Args>
T* DwarfTypeTable::Make(Args&&... args) {
    auto type = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = type.get();
    // The table owns every type made here until it is destroyed, so raw pointers to a type stay
    // valid even after no cell uses it any more.
    owned_.push_back(std::move(type));
    return raw;
}

// If Lookup has already made a cell for the key, that cell is filled, and references handed out
// earlier now reach the real type. Key 0 gets a new cell on each call. References hold the cell's
// address, so both containers must keep their elements in place as they grow.
TypeRef DwarfTypeTable::Register(std::uint32_t key, PaTypeImplDwarf* type) {
    TypeCell* cell;
    if (key != 0) {
        auto [position, inserted] = keyed_.try_emplace(key);
        cell = &position->second;
        if (inserted) cell->type = nonexistent_;
    } else {
        anonymous_.emplace_back();
        cell = &anonymous_.back();
    }
    cell->table = this;
    cell->type = type;
    type->SetOwnCell(cell);
    return TypeRef(cell);
}

// Serves references to entries that may not be registered yet. A new cell shows the nonexistent
// type until Register fills it, and keeps showing it if that never happens. Key 0 is not special
// here: it gets a keyed cell, which Register does not fill.
TypeRef DwarfTypeTable::Lookup(std::uint32_t key) {
    auto [position, inserted] = keyed_.try_emplace(key);
    if (inserted) {
        position->second.type = nonexistent_;
        position->second.table = this;
    }
    return TypeRef(&position->second);
}

TypeRef DwarfTypeTable::Find(std::uint32_t key) const {
    const auto found = keyed_.find(key);
    // Unlike Lookup, an unknown key adds no cell and gives an empty reference.
    return found == keyed_.end() ? TypeRef() : TypeRef(const_cast<TypeCell*>(&found->second));
}

const PaType* DwarfTypeTable::BasicType(int code) const {
    // Code 0 means an unknown name. The vector reaches only as far as the highest code offered so
    // far, and a code inside it may still be null.
    if (code <= 0 || static_cast<std::size_t>(code) >= basicTypes_.size()) return nullptr;
    return basicTypes_[code];
}

void DwarfTypeTable::OfferBasic(PaTypeImplDwarf* type, const std::string& name) {
    const int code = DwarfCTypeCode(name);
    if (code == 0) return;
    // If "int" (code 6) is offered first, the vector grows to seven slots, of which 0 to 5 stay
    // null.
    if (basicTypes_.size() <= static_cast<std::size_t>(code)) basicTypes_.resize(code + 1, nullptr);
    // The first type offered for a code stays; later ones with an equivalent name do not replace
    // it.
    if (!basicTypes_[code]) basicTypes_[code] = type->Type();
}

std::string DwarfTypeTable::NextUnnamed(const std::string& name) {
    if (!name.empty()) return name;
    // The name takes the present count, which is advanced only afterwards for the next caller.
    std::string generated = "<Unnamed " + unnamedCounter_ + ">";
    // Count up as decimal text: the last digit that is not '9' goes up, the '9's after it become '0'.
    std::size_t i = unnamedCounter_.size();
    while (i > 0 && unnamedCounter_[i - 1] == '9') unnamedCounter_[--i] = '0';
    // "19" has become "10" by now and ends as "20". In "99" every digit was a 9, so "00" gets a 1
    // in front and becomes "100".
    if (i == 0)
        unnamedCounter_.insert(unnamedCounter_.begin(), '1');
    else
        ++unnamedCounter_[i - 1];
    return generated;
}

TypeRef DwarfTypeTable::BaseType(std::uint32_t key, const std::string& name, std::uint8_t encoding,
                                 std::uint32_t size) {
    if (size == 0 && name == "void") return Register(key, Make<ElfVoidType>());
    PaTypeImplDwarf* type;
    switch (encoding) {
        // These are DWARF base-type encodings: boolean, then signed and unsigned integers with
        // their character forms. 4 is floating point.
        case 2:
        case 5:
        case 6:
        case 7:
        case 8: type = Make<ElfIntegerType>(name, encoding, size); break;
        case 4: type = Make<ElfFloatType>(name, encoding, size); break;
        // Returns before OfferBasic, so a type with an unsupported encoding never becomes a C
        // basic type, whatever its name.
        default: return Register(key, Make<ElfUnsupportedType>(name, true));
    }
    TypeRef ref = Register(key, type);
    OfferBasic(type, name);
    return ref;
}

TypeRef DwarfTypeTable::Unspecified(std::uint32_t key, const std::string& name, std::uint32_t size) {
    if (size == 0 && name == "void") return Register(key, Make<ElfVoidType>());
    return Register(key, Make<ElfUnspecifiedType>(name, size));
}

TypeRef DwarfTypeTable::Unsupported(std::uint32_t key, const std::string& text) {
    return Register(key, Make<ElfUnsupportedType>(text, true));
}

// Wraps `target` and links the wrapper into the list kept by the target's cell, so the reference
// must not be empty. A request with key 0 first searches that list and reuses a wrapper with the
// same tag, so asking twice for an anonymous const of one type gives one object. A real key needs
// its own cell and therefore always makes a new wrapper.
TypeRef DwarfTypeTable::Modifier(std::uint32_t key, std::uint32_t tag, TypeRef target, std::uint64_t size) {
    TypeCell* cell = target.Cell();
    if (key == 0) {
        for (PaTypeImplDwarf* wrapper = cell->firstWrapper; wrapper; wrapper = wrapper->NextWrapper())
            if (wrapper->ModifierTag() == tag) return TypeRef(wrapper->OwnCell());
    }
    PaTypeImplDwarf* type;
    switch (tag) {
        case 0x0f: type = Make<ElfPointerType>(target, size); break;
        case 0x10: type = Make<ElfReferenceType>(target, size); break;
        case 0x26: type = Make<ElfConstType>(target); break;
        case 0x35: type = Make<ElfVolatileType>(target); break;
        case 0x37: type = Make<ElfRestrictType>(target); break;
        // Tags from 0x4080 on lie in the range DWARF leaves to producers.
        case 0x4080: type = Make<ElfInterruptType>(target); break;
        case 0x4081: type = Make<ElfTrapType>(target); break;
        case 0x4082: type = Make<ElfTaskType>(target); break;
        case 0x4083: type = Make<ElfMonitorType>(target); break;
        // The tag is printed in decimal, so 0x42 gives "ModifierType 66".
        default: type = Make<ElfUnsupportedType>("ModifierType " + std::to_string(tag), true); break;
    }
    // Keyed wrappers join the list too, so a later request with key 0 can find them.
    type->SetNextWrapper(cell->firstWrapper);
    cell->firstWrapper = type;
    return Register(key, type);
}

TypeRef DwarfTypeTable::MemoryType(std::uint16_t attribute, TypeRef target) {
    TypeCell* cell = target.Cell();
    // Pointers, const types and other modifiers share this list. The tag of 0 and the cast keep a
    // wrapper of another kind from being taken for the memory type.
    for (PaTypeImplDwarf* wrapper = cell->firstWrapper; wrapper; wrapper = wrapper->NextWrapper())
        if (wrapper->HasMemoryAttribute() && wrapper->MemoryAttribute() == attribute && wrapper->ModifierTag() == 0 &&
            dynamic_cast<ElfMemoryType*>(wrapper))
            return TypeRef(wrapper->OwnCell());
    PaTypeImplDwarf* type = Make<ElfMemoryType>(attribute, target);
    type->SetNextWrapper(cell->firstWrapper);
    cell->firstWrapper = type;
    return Register(0, type);
}

TypeRef DwarfTypeTable::Typedef(std::uint32_t key, const std::string& name, const DwarfScopeIdentity* scope,
                                TypeRef target, PaSymbol* const* symbolCell) {
    return Register(key, Make<ElfTypedefType>(name, scope, target, symbolCell));
}

TypeRef DwarfTypeTable::Array(std::uint32_t key, TypeRef element, const std::vector<std::uint32_t>& dimensions) {
    // An array without any dimension is one array of unknown bound over the element.
    if (dimensions.empty()) return Register(key, Make<ElfArrayType>(element, 0));
    TypeRef inner = element;
    // Builds from the last dimension inwards to the first. For int with dimensions 2 and 3, the
    // loop makes an anonymous array of 3 ints, and the keyed array below holds 2 of those. Index 0
    // is left out of the loop because only the outermost array gets the key.
    for (std::size_t i = dimensions.size(); i-- > 1;) inner = Register(0, Make<ElfArrayType>(inner, dimensions[i]));
    return Register(key, Make<ElfArrayType>(inner, dimensions[0]));
}

TypeRef DwarfTypeTable::PtrToMember(std::uint32_t key, TypeRef member, TypeRef containing) {
    return Register(key, Make<ElfPtrToMemberType>(member, containing));
}

TypeRef DwarfTypeTable::Function(std::uint32_t key, TypeRef returnType, std::vector<TypeRef> parameters, bool varArgs,
                                 bool prototyped, TypeRef objectPointer) {
    return Register(key, Make<ElfFunctionType>(returnType, std::move(parameters), varArgs, prototyped, objectPointer));
}

TypeRef DwarfTypeTable::Enum(std::uint32_t key, const std::string& name, const DwarfScopeIdentity* scope,
                             std::uint32_t size, std::vector<ElfEnumType::Constant> constants) {
    // An unnamed enum gets a numbered name of its own, which keeps it apart from other unnamed
    // types when names are compared.
    return Register(key, Make<ElfEnumType>(NextUnnamed(name), scope, size, std::move(constants)));
}

TypeRef DwarfTypeTable::StructOrUnion(std::uint32_t key, int kind, const std::string& name,
                                      const DwarfScopeIdentity* scope, std::uint64_t size,
                                      std::vector<Field>** fields) {
    ElfStructureType* type;
    if (kind == 2)
        type = Make<ElfUnionType>(NextUnnamed(name), scope, size);
    else
        type = Make<ElfStructType>(NextUnnamed(name), scope, size, kind == 1);
    // Hands out the type's own field list, so the caller can add fields after the type is
    // registered, including fields that refer back to it. The pointer is good for as long as the
    // table lives.
    if (fields) *fields = &type->Fields();
    return Register(key, type);
}

// Leaves the references reported by InnerRefs free of loops. If A refers to B and B back to A, the
// walk starts at the lower key, say A, enters B, finds A still on the path and replaces B's
// reference with the nonexistent type.
void DwarfTypeTable::BreakLoops() {
    // Depth first over the inner references, without recursion: a reference to a cell that is
    // still on the path closes a loop.
    enum class State { kOnPath, kDone };
    std::unordered_map<const PaTypeDwarf::TypeCell*, State> states;
    struct Frame {
        PaTypeDwarf::TypeCell* cell;
        std::vector<PaTypeDwarf::TypeRef*> refs;
        std::size_t next = 0;
    };
    std::vector<Frame> path;
    auto enter = [&](PaTypeDwarf::TypeCell* cell) {
        states[cell] = State::kOnPath;
        Frame frame{cell, {}};
        if (cell->type) cell->type->InnerRefs(frame.refs);
        path.push_back(std::move(frame));
    };
    for (auto& [key, root] : keyed_) {
        // Already reached from an earlier root.
        if (states.count(&root)) continue;
        enter(&root);
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.next == frame.refs.size()) {
                states[frame.cell] = State::kDone;
                path.pop_back();
                continue;
            }
            // `next` advances before enter is called, because enter pushes onto `path` and may
            // move the frames, after which `frame` must not be used. `ref` points into the type
            // itself and is not affected.
            PaTypeDwarf::TypeRef& ref = *frame.refs[frame.next++];
            PaTypeDwarf::TypeCell* target = ref.Cell();
            if (!target) continue;
            const auto found = states.find(target);
            if (found == states.end()) {
                enter(target);
            } else if (found->second == State::kOnPath) {
                // The reference is changed in place, inside the type. A target marked kDone is
                // merely shared, such as one int behind two pointers, and is left alone.
                ref = NonexistentRef();
            }
        }
    }
}

void DwarfTypeTable::MergeDuplicates() {
    // Has to come first, so that printing a type's text can follow its references to an end.
    BreakLoops();
    PrintOptions origins;
    origins.showOrigins = true;
    // The first set of options decides which types share a name and origin; this one adds the
    // bodies, to tell apart definitions that share both.
    PrintOptions bodies = origins;
    bodies.expandBodies = true;

    // Group the keyed cells by their printed text (groups in text order, cells in offset order).
    std::map<std::string, std::vector<TypeCell*>> groups;
    // Every text is taken before the first cell is redirected, so the grouping does not depend on
    // the order of the merge.
    for (auto& [key, cell] : keyed_) groups[cell.type->Text(origins)].push_back(&cell);

    // A redirected cell's former type stays owned by the table until the table goes: nothing
    // reaches it through a cell any more, but facades handed out before the merge stay valid.
    auto redirect = [](TypeCell* cell, PaTypeImplDwarf* target) { cell->type = target; };
    // Filled in text order and inserted reversed at the end: A then B puts B, A in front of what
    // the list already held.
    std::vector<const PaType*> named;
    for (auto& [text, cells] : groups) {
        TypeCell* first = cells.front();
        PaTypeImplDwarf* lead = first->type;
        // Named structures need more care than equal text, because a declaration and several
        // different definitions can print the same. Size 0 counts as a declaration.
        if (lead->Type()->AsStructureType() && lead->HasName()) {
            std::vector<TypeCell*> declarations;
            std::map<std::string, std::vector<TypeCell*>> definitions;
            for (TypeCell* cell : cells) {
                if (cell->type->Size() == 0)
                    declarations.push_back(cell);
                else
                    definitions[cell->type->Text(bodies)].push_back(cell);
            }
            // With exactly one distinct body, the declarations are taken to mean that definition.
            // With several it is not clear which one is meant, so they merge into the first
            // declaration instead. Say declarations sit at keys 0x20 and 0x90 and equal
            // definitions at 0x50 and 0x70: all four cells end at the type from 0x50.
            TypeCell* representative = definitions.size() == 1 ? definitions.begin()->second.front()
                                       : !declarations.empty() ? declarations.front()
                                                               : first;
            PaTypeImplDwarf* target = representative->type;
            for (TypeCell* cell : declarations) redirect(cell, target);
            for (auto& [bodyText, subgroup] : definitions) {
                // Definitions with different bodies stay separate types, and each gets its own
                // entry in the list of named types.
                PaTypeImplDwarf* definition = subgroup.front()->type;
                for (TypeCell* cell : subgroup) redirect(cell, definition);
                named.push_back(definition->Type());
            }
        } else {
            for (TypeCell* cell : cells) redirect(cell, lead);
            if (lead->HasName()) named.push_back(lead->Type());
        }
    }
    // A set-aside type may still head a wrapper list or link to the next wrapper: take the type
    // that now sits in that wrapper's own cell instead.
    auto relink = [](TypeCell& cell) {
        // Redirecting changes a cell's type but not the wrapper's link to its own cell, so that
        // cell leads to the surviving type. If two const wrappers of int were merged and the list
        // starts with the one set aside, its cell now names the other, which becomes the head.
        if (cell.firstWrapper) cell.firstWrapper = cell.firstWrapper->OwnCell()->type;
        if (PaTypeImplDwarf* next = cell.type->NextWrapper()) cell.type->SetNextWrapper(next->OwnCell()->type);
    };
    // Runs only after all groups are merged, when each cell holds its final type.
    for (auto& [key, cell] : keyed_) relink(cell);
    // Pointers to void and typedefs of void wrap the table's own void.
    relink(voidCell_);
    // Each type was put at the front of the list as it was found.
    namedTypes_.insert(namedTypes_.begin(), named.rbegin(), named.rend());
}
