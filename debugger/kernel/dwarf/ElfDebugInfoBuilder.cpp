/*
 * Turns one unit's DWARF debugging entries into symbols, types, scopes, static addresses and
 * function records. BuildUnit starts a Builder at unit level; Visit picks the work by tag, and
 * entries that open a scope read their children through a new Builder holding that scope. Small
 * visitors collect array dimensions, parameters and enumeration constants, and hand other tags
 * back to a Builder. Nested builders share one BuildState, whose unit base and module come from
 * the unit entry, so that entry has to be visited before its descendants. Variables in a function
 * and its blocks gather in one list, which Function turns into a record once the children are
 * read.
 */
#include <algorithm>
#include <utility>

#include "ToolUtil/debuginfo/OgLocationCode.h"
#include "ToolUtil/ssvalue/SsValue.h"
#include "debugger/kernel/dwarf/ElfDebugInfoReaderImpl.h"
#include "debugger/kernel/dwarf/PaSymbolDw.h"
#include "debugger/kernel/model/DiVariableContext.h"
#include "debugger/kernel/model/DiVariableExpression.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaTypeTranslation.h"

using namespace dbginfo;

namespace {

using PaTypeDwarf::TypeRef;
using Scope = PaSymbolDwarf::Scope;

// Labels and locations made here carry one of these two codes: the first for function bounds and
// entry points, the second for variables' addresses and location expressions.
constexpr std::uint32_t kCodeMemoryType = 1;  // zone word 0x13
constexpr std::uint32_t kDataMemoryType = 3;  // zone word 0x33

// Symbols go through here before they become keys of staticAddresses or enter function and
// variable records, so a proxy is stored in its expanded form. Null stays null.
const PaSymbol* General(const PaSymbol* symbol) { return symbol ? symbol->Expanded() : nullptr; }

// The operand of a block that is exactly DW_OP_plus_uconst and one ULEB128.
bool PlusUconstOperand(std::string_view block, std::uint64_t& value) {
    // For example, the bytes 23 90 01 give 0x10 | (1 << 7) = 144.
    if (block.empty() || static_cast<std::uint8_t>(block[0]) != 0x23) return false;
    value = 0;
    unsigned shift = 0;
    for (std::size_t i = 1; i < block.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(block[i]);
        // Shifting a 64-bit value by 64 or more is undefined in C++, so bytes beyond that point
        // are still consumed but add nothing.
        if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        shift += 7;
        // The first byte without the continuation bit ends the number. It must also be the last
        // byte of the block, otherwise the expression does more than add a constant.
        if (!(byte & 0x80)) return i + 1 == block.size();
    }
    // Reached when the block ends in the middle of the number, or holds the operator alone.
    return false;
}

// Shared by reference among all builders of one unit. unitBase and module keep their zero defaults
// until the unit entry sets them; unitBase is then added to the addresses of location lists.
struct BuildState {
    DwarfReadContext& context;
    ElfDebugInfoReader::Impl& reader;
    UnitRecord& record;
    std::uint64_t unitBase = 0;
    int module = 0;
};

// Builds whatever lies directly in one scope. The public fields are set by the enclosing builder
// before the children are read, except varArgs, parameterTypes, hasThis and thisType, which the
// children fill in and Function reads back afterwards.
class Builder : public EntryVisitor {
public:
    Builder(BuildState& state, const Scope::Impl* scope, std::vector<VariableLocationRecord>* variables)
        : state_(state), scope_(scope), variables_(variables) {}

    // Every path sends the children through some visitor itself and then returns true; the smaller
    // visitors return false for the entries they take without reading children.
    bool Visit(DwarfReadContext& context, std::uint32_t unitOffset, std::uint32_t key, std::uint32_t tag,
               bool hasChildren, const EntryAttributes& a) override;

    // Absolute bounds of the enclosing function or block, both 0 at unit level. Location pieces
    // are stored as offsets from codeStart, and codeEnd - codeStart is the extent of the piece
    // table.
    std::uint64_t codeStart = 0;
    std::uint64_t codeEnd = 0;
    // Points at the range list of the enclosing function, into which nested blocks append. Null
    // outside functions, where Block then records no range.
    std::vector<DiFunctionRecord::CodeRange>* ranges = nullptr;
    // Accessibility given to entries without an attribute of their own, on the scale Access
    // returns.
    int defaultAccess = 0;
    // Key of the inlined-function entry whose body is being read, or 0 in an ordinary function. It
    // goes into each variable reference made through the context.
    std::uint32_t inlinedOrigin = 0;
    // The context new variable location records extend: the module's at unit level, the
    // function's own inside a function.
    GeRcPtr<DiVariableContext> context;
    bool varArgs = false;
    std::vector<TypeRef> parameterTypes;
    bool hasThis = false;
    TypeRef thisType;

protected:
    DwarfTypeTable& Types() { return state_.reader.types; }
    PaSymbolDwarf& Symbols() { return state_.reader.symbols; }
    // For references an entry should have: a missing one becomes the "Nonexistent type" instead of
    // an empty reference. Places where a missing type means void use VoidTypeRef instead.
    TypeRef Needed(const EntryAttributes& a, DwarfSlot slot) {
        return a.Has(slot) ? a.TypeRef(slot) : Types().NonexistentRef();
    }
    DiSourcePosition Declaration(const EntryAttributes& a) const;
    int Access(const EntryAttributes& a) const;
    void ReadChildren(std::uint32_t unitOffset, bool hasChildren, EntryVisitor& visitor) {
        if (hasChildren) state_.context.ReadSiblings(unitOffset, &visitor);
    }
    bool StaticAddress(const EntryAttributes& a, std::uint64_t& address) const;
    void Variable(std::uint32_t key, std::uint32_t tag, const EntryAttributes& a, bool staticMember);
    void Function(std::uint32_t unitOffset, std::uint32_t key, std::uint32_t tag, bool hasChildren,
                  const EntryAttributes& a);
    void Block(std::uint32_t unitOffset, bool hasChildren, const EntryAttributes& a);
    void Aggregate(std::uint32_t unitOffset, std::uint32_t key, std::uint32_t tag, bool hasChildren,
                   const EntryAttributes& a);
    void Enumeration(std::uint32_t unitOffset, std::uint32_t key, bool hasChildren, const EntryAttributes& a);
    DiPieceTable Pieces(const EntryAttributes& a) const;
    DiVariableState Located(std::string_view block) const;

    BuildState& state_;
    // Null at unit level, so each use tests it before asking what kind of scope it is.
    const Scope::Impl* scope_;
    std::vector<VariableLocationRecord>* variables_;
};

// Reads the children of a class, structure or union. Data members and base classes become fields;
// nested types, member functions and the rest go to Builder::Visit with the class as their scope.
class FieldsBuilder : public Builder {
public:
    FieldsBuilder(BuildState& state, const Scope::Impl* scope, std::vector<VariableLocationRecord>* variables,
                  std::vector<PaTypeDwarf::Field>* fields, bool isUnion)
        : Builder(state, scope, variables), fields_(fields), isUnion_(isUnion) {}

    bool Visit(DwarfReadContext& context, std::uint32_t unitOffset, std::uint32_t key, std::uint32_t tag,
               bool hasChildren, const EntryAttributes& a) override {
        // 0x0d is a data member and 0x1c a base class.
        if (tag != 0x0d && tag != 0x1c) return Builder::Visit(context, unitOffset, key, tag, hasChildren, a);
        // Union members may come without a location: they all lie at offset 0.
        if (a.Has(DwarfSlot::DataMemberLocation) || (isUnion_ && tag == 0x0d)) {
            PaTypeDwarf::Field field;
            field.name = a.Text(DwarfSlot::Name);
            field.type = Needed(a, DwarfSlot::Type);
            if (a.Has(DwarfSlot::DataMemberLocation)) {
                const EntryAttributes::Slot& location = a.Get(DwarfSlot::DataMemberLocation);
                std::uint64_t offset = 0;
                // The offset comes either as a plain constant or as a "plus constant" expression.
                // Any other expression, or an offset that needs more than 32 bits, leaves the
                // field at offset 0.
                if (location.isConstant)
                    offset = location.raw >> 32 ? 0 : location.raw;
                else if (!PlusUconstOperand(location.bytes, offset) || offset >> 32)
                    offset = 0;
                field.byteOffset = static_cast<std::uint32_t>(offset);
            }
            field.accessibility = static_cast<std::uint32_t>(Access(a));
            field.artificial = a.Flag(DwarfSlot::Artificial);
            field.base = tag == 0x1c;
            field.isVirtual = a.Flag(DwarfSlot::Virtuality);
            std::uint32_t value;
            // The field stores these sizes in 16 bits. A larger value is ignored rather than cut
            // down, so the field keeps its default.
            if (a.Constant32(DwarfSlot::ByteSize, value) && value <= 0xffff)
                field.byteSize = static_cast<std::uint16_t>(value);
            if (a.Constant32(DwarfSlot::BitSize, value) && value <= 0xffff)
                field.bitSize = static_cast<std::uint16_t>(value);
            if (a.Constant32(DwarfSlot::BitOffset, value) && value <= 0xffff)
                field.bitOffset = static_cast<std::uint16_t>(value);
            fields_->push_back(std::move(field));
        } else if (tag == 0x0d) {
            // In a class or structure, a data member without a location is a static member, so it
            // becomes a variable of the class scope and not a field. A base class without a
            // location is skipped.
            Variable(key, tag, a, true);
        }
        return false;
    }

private:
    std::vector<PaTypeDwarf::Field>* fields_;
    bool isUnion_;
};

// Collects the dimensions of an array in the order of its child entries. Types declared among them
// go to the enclosing builder, so they land in the scope around the array.
class DimensionBuilder : public EntryVisitor {
public:
    explicit DimensionBuilder(Builder& parent) : parent_(parent) {}
    bool Visit(DwarfReadContext& context, std::uint32_t unitOffset, std::uint32_t key, std::uint32_t tag,
               bool hasChildren, const EntryAttributes& a) override {
        // An enumeration used as the index adds a dimension of size 0, meaning that no element
        // count is taken from it.
        if (tag == 0x04) {
            dimensions.push_back(0);
            return false;
        }
        if (tag != 0x21) return parent_.Visit(context, unitOffset, key, tag, hasChildren, a);
        std::uint32_t size = 0;
        std::uint32_t upper;
        std::uint32_t lower;
        // An explicit count wins over bounds. An entry with neither, or with a count that is no
        // 32-bit constant, yields 0.
        if (a.Has(DwarfSlot::Count)) {
            if (!a.Constant32(DwarfSlot::Count, size)) size = 0;
        } else if (a.Has(DwarfSlot::UpperBound) && a.Get(DwarfSlot::UpperBound).value == ~std::uint64_t{0}) {
            size = 0;  // an upper bound of -1: no elements
        } else if (a.Constant32(DwarfSlot::UpperBound, upper)) {
            // The upper bound is inclusive: upper 9 gives 10 elements, and with a lower bound of 1
            // it gives 9. The comparison keeps the unsigned subtraction from wrapping.
            size = upper + 1;
            if (a.Constant32(DwarfSlot::LowerBound, lower) && lower < size) size -= lower;
        }
        dimensions.push_back(size);
        return false;
    }
    std::vector<std::uint32_t> dimensions;

private:
    Builder& parent_;
};

// Collects the parameter types of a function type, which has no body and so needs no parameter
// symbols. Parameters of real functions go through Builder::Variable instead.
class ParameterBuilder : public EntryVisitor {
public:
    ParameterBuilder(Builder& parent, TypeRef missing) : parent_(parent), missing_(missing) {}
    bool Visit(DwarfReadContext& context, std::uint32_t unitOffset, std::uint32_t key, std::uint32_t tag,
               bool hasChildren, const EntryAttributes& a) override {
        if (tag == 0x05) {
            // Artificial parameters, such as an implicit object pointer, are left out of the list.
            // A parameter without a type still takes its place, so the later ones keep their
            // positions.
            if (!a.Flag(DwarfSlot::Artificial))
                parameters.push_back(a.Has(DwarfSlot::Type) ? a.TypeRef(DwarfSlot::Type) : missing_);
            return false;
        }
        if (tag == 0x18) {
            varArgs = true;
            return false;
        }
        return parent_.Visit(context, unitOffset, key, tag, hasChildren, a);
    }
    std::vector<TypeRef> parameters;
    bool varArgs = false;

private:
    Builder& parent_;
    TypeRef missing_;
};

// Collects enumeration constants as typed values. Either type may be null when the translation has
// none of the enumeration's size; with both null no constant is kept.
class EnumConstantsBuilder : public EntryVisitor {
public:
    EnumConstantsBuilder(Builder& parent, const SsAbstractType* signedType, const SsAbstractType* unsignedType)
        : parent_(parent), signed_(signedType), unsigned_(unsignedType) {}
    bool Visit(DwarfReadContext& context, std::uint32_t unitOffset, std::uint32_t key, std::uint32_t tag,
               bool hasChildren, const EntryAttributes& a) override {
        if (tag != 0x28) return parent_.Visit(context, unitOffset, key, tag, hasChildren, a);
        if (!a.Has(DwarfSlot::ConstValue)) return false;
        const auto value = static_cast<std::int64_t>(a.Get(DwarfSlot::ConstValue).value);
        // The signed type is tried first, and the unsigned one only when that assignment leaves a
        // nonzero status. A value that neither type takes is dropped.
        for (const SsAbstractType* type : {signed_, unsigned_}) {
            if (!type) continue;
            SsValue typed(type);
            typed.AssignSigned64(value);
            if (typed.Status() == 0) {
                constants.push_back({a.Text(DwarfSlot::Name), typed});
                break;
            }
        }
        return false;
    }
    std::vector<ElfEnumType::Constant> constants;

private:
    Builder& parent_;
    const SsAbstractType* signed_;
    const SsAbstractType* unsigned_;
};

DiSourcePosition Builder::Declaration(const EntryAttributes& a) const {
    std::uint32_t file;
    std::uint32_t line;
    // File and line are both required, otherwise the position is empty. A missing column merely
    // becomes 0.
    if (!a.Constant32(DwarfSlot::DeclFile, file) || !a.Constant32(DwarfSlot::DeclLine, line)) return {};
    std::uint32_t column = 0;
    if (!a.Constant32(DwarfSlot::DeclColumn, column)) column = 0;
    return state_.record.source.Position(file, line, column);
}

int Builder::Access(const EntryAttributes& a) const {
    std::uint32_t value;
    // DWARF numbers public, protected and private 1 to 3; the result runs from 0 to 2, so private
    // 3 becomes 2. Other values fall back to the default of the scope.
    if (a.Constant32(DwarfSlot::Accessibility, value) && value >= 1 && value <= 3) return static_cast<int>(value) - 1;
    return defaultAccess;
}

bool Builder::StaticAddress(const EntryAttributes& a, std::uint64_t& address) const {
    if (!a.Has(DwarfSlot::Location)) return false;
    const EntryAttributes::Slot& location = a.Get(DwarfSlot::Location);
    // Only an expression that starts with the "push address" operator 0x03 names a fixed address.
    // A location list never does, since it varies with the program counter.
    if (location.isList || location.bytes.empty() || static_cast<std::uint8_t>(location.bytes[0]) != 0x03) return false;
    const unsigned size = state_.context.AddressSize();
    if (size == 0 || size > 8 || location.bytes.size() < 1u + size) return false;
    address = 0;
    // Assembles the operand from its least significant byte up, whatever the target's byte order.
    // With four-byte addresses, 03 78 56 34 12 on a little-endian target gives 0x12345678.
    for (unsigned i = 0; i < size; ++i) {
        const auto byte =
            static_cast<std::uint8_t>(location.bytes[1 + (state_.context.LittleEndian() ? i : size - 1 - i)]);
        address |= static_cast<std::uint64_t>(byte) << (8 * i);
    }
    return true;
}

DiVariableState Builder::Located(std::string_view block) const {
    OgLocationCodeDescription description;
    description.littleEndian = state_.context.LittleEndian();
    description.addressSize = state_.context.AddressSize();
    description.names = state_.reader.names;
    description.code.assign(block.begin(), block.end());
    DiVariableState state(DiVariableState::kReadWrite);
    // The addresses a DWARF expression computes are data addresses, like its static addresses.
    state.Add(DiVariableExpression::Location(OgLocationCode::Create(description), 0, kDataMemoryType));
    return state;
}

// Maps code offsets to places where the variable can be found. The caller must have checked that a
// location exists. A single expression is entered once at offset 0; a list gets one entry per
// range plus "no value" entries for the gaps.
DiPieceTable Builder::Pieces(const EntryAttributes& a) const {
    DiPieceTable table(static_cast<std::uint32_t>(codeEnd - codeStart));
    const EntryAttributes::Slot& location = a.Get(DwarfSlot::Location);
    if (!location.isList) {
        table.Add(0, Located(location.bytes));
        return table;
    }
    // List addresses are relative to the unit's base address, while the table counts from
    // codeStart. With base 0x1000 and codeStart 0x1010, list address 0x30 becomes offset 0x20.
    const auto offsetOf = [&](std::uint64_t address) {
        return static_cast<std::uint32_t>(address + state_.unitBase - codeStart);
    };
    const DiVariableState absent(DiVariableState::kNoValue);
    bool first = true;
    std::uint64_t previousEnd = 0;
    for (const auto& [range, block] : a.List(DwarfSlot::Location)) {
        // For ranges 0x10-0x20 and 0x30-0x40 this adds "no value" at 0x20, so the first location
        // does not appear to last until 0x30. Adjacent ranges need no such entry.
        if (!first && range.first != previousEnd) table.Add(offsetOf(previousEnd), absent);
        table.Add(offsetOf(range.first), block.empty() ? absent : Located(block));
        previousEnd = range.second;
        first = false;
    }
    // Ends the last location too, unless it reaches the end of the code, where an entry would lie
    // outside the table.
    if (!first && offsetOf(previousEnd) < table.Extent()) table.Add(offsetOf(previousEnd), absent);
    return table;
}

// Handles variables, parameters and static members: makes the symbol, notes a fixed address, and
// queues a location record for the enclosing function.
void Builder::Variable(std::uint32_t key, std::uint32_t tag, const EntryAttributes& a, bool staticMember) {
    std::uint64_t address = 0;
    const bool hasAddress = StaticAddress(a, address);
    const bool inBlock = scope_ && scope_->AsBlockScope();
    // Outside a block every variable has static storage. Inside one, only a fixed address or being
    // a static member shows it.
    const bool storage = hasAddress || staticMember || !inBlock;
    const bool isParameter = tag == 0x05;
    const PaSymbol* symbol;
    // An entry that refers to another one, as an inlined copy or as the definition of an earlier
    // declaration, gets a proxy onto that symbol. An abstract origin takes precedence when both
    // are present.
    const DwarfSlot origin = a.Has(DwarfSlot::AbstractOrigin) ? DwarfSlot::AbstractOrigin : DwarfSlot::CompletedDeclaration;
    const bool derived = a.Has(origin);
    if (derived) {
        symbol = General(Symbols().AddVariableProxy(key, a.Get(origin).entry, scope_, isParameter,
                                                    a.Has(DwarfSlot::Type) ? a.TypeRef(DwarfSlot::Type) : TypeRef()));
    } else {
        const std::string name = a.Text(DwarfSlot::Name);
        symbol =
            General(Symbols().AddVariable(key, name, scope_, state_.module, Needed(a, DwarfSlot::Type), Declaration(a),
                                          Access(a), a.Flag(DwarfSlot::External), a.Flag(DwarfSlot::Artificial),
                                          !a.Flag(DwarfSlot::Declaration), isParameter, storage));
        // The object pointer is recognised by being artificial and named "this". Function reads
        // these two fields later to choose the member kind and the object type.
        if (a.Flag(DwarfSlot::Artificial) && name == "this") {
            hasThis = true;
            thisType = Needed(a, DwarfSlot::Type);
        }
    }
    // Builds the signature for Function. Parameters copied from an abstract origin are left out,
    // because such a function is itself a proxy and gets no type here.
    if (isParameter && !a.Has(DwarfSlot::AbstractOrigin) && !a.Flag(DwarfSlot::Artificial))
        parameterTypes.push_back(Needed(a, DwarfSlot::Type));
    if (hasAddress)
        state_.reader.staticAddresses[symbol] =
            TvLabel(TvLabel::kAbs, kDataMemoryType, static_cast<std::uint32_t>(address));
    if (staticMember && !hasAddress) return;
    if (a.Has(DwarfSlot::Location) && variables_) {
        DiVariableRef reference;
        // The reference stays empty when the symbol is no variable object or when there is no
        // context; the record is queued either way.
        if (const auto* object = dynamic_cast<const DiVariableObject*>(symbol); object && context)
            reference = context->Extend(object, static_cast<std::int32_t>(inlinedOrigin));
        variables_->push_back(VariableLocationRecord{reference, symbol, Pieces(a), codeStart});
    }
}

// Handles functions and inlined calls. The symbol comes first, then the children are read in a
// scope of their own, and only then can the function's type and member kind be set, since both
// depend on the parameters found. Variables found on the way end up in a function record.
void Builder::Function(std::uint32_t unitOffset, std::uint32_t key, std::uint32_t tag, bool hasChildren,
                       const EntryAttributes& a) {
    const TypeRef returnType = a.Has(DwarfSlot::Type) ? a.TypeRef(DwarfSlot::Type) : Types().VoidTypeRef();
    const bool declaration = a.Flag(DwarfSlot::Declaration);
    // True only for a real function with code. Inlined calls and declarations still get a symbol
    // and a scope but no entry in functionItems.
    const bool code = tag == 0x2e && !declaration && a.Has(DwarfSlot::LowPc);
    const DwarfSlot origin = a.Has(DwarfSlot::AbstractOrigin) ? DwarfSlot::AbstractOrigin : DwarfSlot::CompletedDeclaration;
    PaFunctionSymbol* created = nullptr;
    const PaSymbol* symbol;
    DiSourcePosition position = Declaration(a);
    if (a.Has(origin)) {
        PaSymbolDwarf::Cell* target = a.Get(origin).entry;
        // The origin's own position, when the origin is a symbol read already (not a proxy,
        // whose chain may still be incomplete).
        if (*target && !dynamic_cast<const PaSymbolDwarfProxy*>(*target))
            position = (*target)->FirstSourceRange().Start();
        symbol = General(Symbols().AddFunctionProxy(key, target, code));
    } else {
        const std::string name = a.Text(DwarfSlot::Name);
        int special = 0;
        if (const Scope::ClassScope* classScope = scope_ ? scope_->AsClassScope() : nullptr) {
            const PaStructureType* structure = classScope->Key();
            const std::string className = structure ? structure->SimpleTag() : std::string();
            // In class C, "C" gives 1, "~C" gives 2, "operator int" gives 4 and "operator+" gives
            // 3. The prefix with the space must be tested first, because the shorter one matches
            // it as well.
            if (!className.empty() && name == className)
                special = 1;
            else if (!className.empty() && name == "~" + className)
                special = 2;
            else if (name.compare(0, 9, "operator ") == 0)
                special = 4;
            else if (name.compare(0, 8, "operator") == 0)
                special = 3;
        }
        created = Symbols().AddFunction(key, name, scope_, state_.module, returnType, position, Access(a),
                                        a.Flag(DwarfSlot::External), name == "main", a.Flag(DwarfSlot::Artificial),
                                        code, a.Flag(DwarfSlot::Explicit), special);
        symbol = General(created);
    }
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    // Labels hold 32-bit addresses, so a bound that does not fit counts as 0. A missing or smaller
    // high bound is raised to low, giving an empty range instead of a negative length.
    if (a.Has(DwarfSlot::LowPc) && !(a.Get(DwarfSlot::LowPc).value >> 32)) low = a.Get(DwarfSlot::LowPc).value;
    if (a.Has(DwarfSlot::HighPc) && !(a.Get(DwarfSlot::HighPc).value >> 32)) high = a.Get(DwarfSlot::HighPc).value;
    if (high < low) high = low;
    const TvLabel lowLabel(TvLabel::kAbs, kCodeMemoryType, static_cast<std::uint32_t>(low));
    const TvLabel highLabel(TvLabel::kAbs, kCodeMemoryType, static_cast<std::uint32_t>(high));
    if (code) state_.record.functionItems.push_back({symbol, false, lowLabel, highLabel});

    Scope::BlockScope* block = Symbols().AddFunctionScope(key, DiSourceRange(position, position));
    // Ranges are collected with absolute starts and made relative to the function below.
    std::vector<DiFunctionRecord::CodeRange> functionRanges{
        {block->Key(), static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high - low)}};
    std::vector<VariableLocationRecord> functionVariables;
    // The child writes into the two local lists above, so they must outlive the reading of the
    // children. An inlined call gets lists and a context of its own, and its variables do not mix
    // with the caller's.
    Builder child(state_, block, &functionVariables);
    child.codeStart = low;
    child.codeEnd = high;
    child.ranges = &functionRanges;
    child.inlinedOrigin = tag == 0x1d ? key : 0;
    child.context = DiVariableContext::Create();
    ReadChildren(unitOffset, hasChildren, child);

    // Proxies take their type from the symbol they refer to, so only a newly created symbol is
    // given one. Key 0 is passed because this type has no debugging entry of its own.
    if (created) {
        // Only C has functions without a prototype; other languages carry no prototyped flag.
        const bool prototyped = a.Flag(DwarfSlot::Prototyped) || !state_.record.cLanguage;
        Symbols().SetFunctionType(created, Types().Function(0, returnType, child.parameterTypes, child.varArgs,
                                                            prototyped, child.hasThis ? child.thisType : TypeRef()));
        const bool inClass = scope_ && scope_->AsClassScope();
        // 3 is a virtual function with an object pointer, 2 another one with an object pointer, 1
        // a class function without one, and 0 a function outside any class.
        const int kind = child.hasThis ? (a.Flag(DwarfSlot::Virtuality) ? 3 : 2) : inClass ? 1 : 0;
        Symbols().SetMemberKind(created, kind);
    }
    // An explicit entry point wins over the lowest address, since a function need not start at its
    // low bound.
    const DwarfSlot entrySlot = a.Has(DwarfSlot::EntryPc) ? DwarfSlot::EntryPc : DwarfSlot::LowPc;
    if (tag == 0x2e && !declaration && a.Has(entrySlot) && !(a.Get(entrySlot).value >> 32))
        state_.reader.staticAddresses[symbol] =
            TvLabel(TvLabel::kAbs, kCodeMemoryType, static_cast<std::uint32_t>(a.Get(entrySlot).value));
    if (!declaration && !functionVariables.empty()) {
        DiFunctionRecordHandle record(static_cast<std::uint32_t>(high - low), position, block->Key(), child.context);
        // A variable in a nested block has pieces relative to that block. With the function at
        // 0x400 and the block at 0x420, its pieces are added at offset 0x20.
        for (const VariableLocationRecord& variable : functionVariables)
            record->AddVariable(variable.symbol, variable.pieces,
                                static_cast<std::uint32_t>(variable.rangeStart - low));
        // The subtraction is capped so that a range starting below the function, such as a block
        // without usable bounds at 0, becomes offset 0 instead of wrapping.
        for (const DiFunctionRecord::CodeRange& range : functionRanges)
            record->AddRange(range.scope, range.start - std::min<std::uint32_t>(range.start, low), range.length);
        state_.reader.functions.emplace_back(lowLabel, std::as_const(record));
    }
}

void Builder::Block(std::uint32_t unitOffset, bool hasChildren, const EntryAttributes& a) {
    const DiSourcePosition position = Declaration(a);
    std::uint64_t low = a.Has(DwarfSlot::LowPc) ? a.Get(DwarfSlot::LowPc).value : 0;
    std::uint64_t high = a.Has(DwarfSlot::HighPc) ? a.Get(DwarfSlot::HighPc).value : low;
    // Bounds that are reversed or exceed 32 bits collapse to an empty range at 0; the block's
    // scope and symbols are still built.
    if (low >> 32 || high >> 32 || high < low) low = high = 0;
    Scope::BlockScope* block = Symbols().AddBlockScope(DiSourceRange(position, position), scope_);
    if (ranges)
        ranges->push_back({block->Key(), static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high - low)});
    // The block has its own scope and code bounds but passes on the function's variable list,
    // ranges, context and inlined origin, so its locals end up in the same function record.
    Builder child(state_, block, variables_);
    child.codeStart = low;
    child.codeEnd = high;
    child.ranges = ranges;
    child.inlinedOrigin = inlinedOrigin;
    child.context = context;
    ReadChildren(unitOffset, hasChildren, child);
}

void Builder::Aggregate(std::uint32_t unitOffset, std::uint32_t key, std::uint32_t tag, bool hasChildren,
                        const EntryAttributes& a) {
    const int kind = tag == 0x02 ? 1 : tag == 0x17 ? 2 : 0;
    std::vector<PaTypeDwarf::Field>* fields = nullptr;
    std::uint64_t size = 0;
    if (a.Has(DwarfSlot::ByteSize)) size = a.Get(DwarfSlot::ByteSize).raw;
    // The type is registered before its children are read, and fields then points at its still
    // empty list. The members fill that list in place, so the table has to keep the type alive
    // meanwhile.
    const TypeRef type = Types().StructOrUnion(key, kind, a.Text(DwarfSlot::Name), scope_, size, &fields);
    Scope::ClassScope* classScope = Symbols().AddClassScope(type, scope_);
    if (scope_ && scope_->AsBlockScope()) Symbols().AddBlockType(scope_, type);
    FieldsBuilder members(state_, classScope, variables_, fields, kind == 2);
    // Members of a class are private (2) unless marked otherwise, those of structures and unions
    // public (0).
    members.defaultAccess = kind == 1 ? 2 : 0;
    members.codeStart = codeStart;
    members.codeEnd = codeEnd;
    members.context = context;
    ReadChildren(unitOffset, hasChildren, members);
}

void Builder::Enumeration(std::uint32_t unitOffset, std::uint32_t key, bool hasChildren, const EntryAttributes& a) {
    std::uint32_t size;
    // Without a usable size no value type can be chosen, so no enumeration is made and references
    // to the key keep the "Nonexistent type". The children are still visited.
    if (!a.Constant32(DwarfSlot::ByteSize, size)) {
        ReadChildren(unitOffset, hasChildren, *this);
        return;
    }
    const PaTypeTranslation* translation = Types().Translation();
    EnumConstantsBuilder constants(*this, translation ? translation->SsTypeOfSize(size, true) : nullptr,
                                   translation ? translation->SsTypeOfSize(size, false) : nullptr);
    // The constants must be complete before the type is made, because Enum takes the finished
    // list.
    ReadChildren(unitOffset, hasChildren, constants);
    const TypeRef type = Types().Enum(key, a.Text(DwarfSlot::Name), scope_, size, std::move(constants.constants));
    if (scope_ && scope_->AsBlockScope()) Symbols().AddBlockType(scope_, type);
}

bool Builder::Visit(DwarfReadContext&, std::uint32_t unitOffset, std::uint32_t key, std::uint32_t tag, bool hasChildren,
                    const EntryAttributes& a) {
    switch (tag) {
        case 0x01: {
            std::uint32_t ordering = 0;
            // Only ordering 0, row-major, is supported. Other arrays are registered as
            // unsupported, and the break still lets types nested among the children be built.
            if (a.Has(DwarfSlot::Ordering) && (!a.Constant32(DwarfSlot::Ordering, ordering) || ordering != 0)) {
                Types().Unsupported(key, "Array type with unsupported ordering");
                break;
            }
            DimensionBuilder dimensions(*this);
            ReadChildren(unitOffset, hasChildren, dimensions);
            Types().Array(key, Needed(a, DwarfSlot::Type), dimensions.dimensions);
            return true;
        }
        case 0x02:
        case 0x13:
        case 0x17: Aggregate(unitOffset, key, tag, hasChildren, a); return true;
        case 0x04: Enumeration(unitOffset, key, hasChildren, a); return true;
        case 0x05:
        case 0x34: Variable(key, tag, a, false); break;
        case 0x0b:
            // A lexical block outside any function gets no scope of its own; its children are read
            // as part of the current scope.
            if (scope_ && scope_->AsBlockScope()) {
                Block(unitOffset, hasChildren, a);
                return true;
            }
            break;
        case 0x0f:
        case 0x10:
        case 0x26:
        case 0x35:
        case 0x37:
            // A modifier without a type modifies void: `void *`, `const void *`.
            Types().Modifier(key, tag, a.Has(DwarfSlot::Type) ? a.TypeRef(DwarfSlot::Type) : Types().VoidTypeRef(), 0);
            break;
        case 0x11:
            // The unit entry supplies the state its descendants rely on: the base address for
            // location lists, the module for new symbols, and the context that variables outside
            // functions extend.
            if (a.Has(DwarfSlot::LowPc) && !(a.Get(DwarfSlot::LowPc).value >> 32))
                state_.unitBase = a.Get(DwarfSlot::LowPc).value;
            if (!a.Text(DwarfSlot::Name).empty())
                state_.module = state_.reader.EnterModuleName(a.Text(DwarfSlot::Name));
            context = state_.reader.ModuleContext(state_.module);
            break;
        case 0x15: {
            ParameterBuilder parameters(*this, Types().NonexistentRef());
            ReadChildren(unitOffset, hasChildren, parameters);
            // Only a flag that is present and false makes the function type unprototyped.
            const bool prototyped = !a.Has(DwarfSlot::Prototyped) || a.Flag(DwarfSlot::Prototyped);
            Types().Function(key, a.Has(DwarfSlot::Type) ? a.TypeRef(DwarfSlot::Type) : Types().VoidTypeRef(),
                             parameters.parameters, parameters.varArgs, prototyped, TypeRef());
            return true;
        }
        case 0x16: {
            // A typedef without a type names void (`typedef void name;`).
            const std::string name = a.Text(DwarfSlot::Name);
            // Symbol and type refer to each other. Lookup makes the type's cell before the type
            // exists, so the symbol can be created first and its cell then handed to the type.
            PaSymbolDwarf::Cell* cell = Symbols().AddTypedef(key, name, scope_, state_.module, Types().Lookup(key),
                                                             Declaration(a), Access(a));
            Types().Typedef(key, name, scope_,
                            a.Has(DwarfSlot::Type) ? a.TypeRef(DwarfSlot::Type) : Types().VoidTypeRef(), cell);
            break;
        }
        case 0x18: varArgs = true; break;
        case 0x1d:
        case 0x2e: Function(unitOffset, key, tag, hasChildren, a); return true;
        case 0x1f: Types().PtrToMember(key, Needed(a, DwarfSlot::Type), Needed(a, DwarfSlot::ContainingType)); break;
        case 0x24: {
            std::uint8_t encoding = 0;
            std::uint32_t size = 0;
            const bool encodingFits = !a.Has(DwarfSlot::Encoding) || a.Constant8(DwarfSlot::Encoding, encoding);
            const bool sizeFits = !a.Has(DwarfSlot::ByteSize) || a.Constant32(DwarfSlot::ByteSize, size);
            // A missing encoding or size counts as 0, but one that is present and does not fit its
            // integer prevents the type from being made.
            if (encodingFits && sizeFits) Types().BaseType(key, a.Text(DwarfSlot::Name), encoding, size);
            break;
        }
        case 0x39: {
            Scope::NamespaceScope* space = Symbols().AddNamespaceScope(a.Text(DwarfSlot::Name), scope_);
            // A namespace adds only a scope: variables, code bounds and context are passed on
            // unchanged, so its contents are treated like those around it.
            Builder child(state_, space, variables_);
            child.codeStart = codeStart;
            child.codeEnd = codeEnd;
            child.context = context;
            ReadChildren(unitOffset, hasChildren, child);
            return true;
        }
        case 0x3b: {
            std::uint32_t size = 0;
            if (!a.Has(DwarfSlot::ByteSize) || a.Constant32(DwarfSlot::ByteSize, size))
                Types().Unspecified(key, a.Text(DwarfSlot::Name), size);
            break;
        }
        default: break;
    }
    // Reached by the cases that break. Their children are read by this same builder, so nested
    // entries are built in the current scope.
    ReadChildren(unitOffset, hasChildren, *this);
    return true;
}

}  // namespace

// Reads one unit into the reader and the record. Locations of variables outside functions are
// appended to variables, while those inside functions go into the reader's function records.
void BuildUnit(DwarfReadContext& context, ElfDebugInfoReader::Impl& reader, UnitRecord& record,
               std::vector<VariableLocationRecord>& variables) {
    BuildState state{context, reader, record};
    Builder builder(state, nullptr, &variables);
    context.ReadUnit(&builder);
}
