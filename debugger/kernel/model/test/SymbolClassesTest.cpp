/*
 * Checks how symbols are classified, created, looked up, read and written over a fake target and a
 * fake debug-info model. The fixture fills the target with zones and registers, then loads debug
 * info through a factory that yields the test's own model, which becomes the current one. Tests
 * place symbols by entering locations or variable states in that model. Values then travel as
 * bytes between the target or a constant and a DuValue, with errors arriving as exceptions that
 * ErrorOf turns into codes. The last test combines these paths for the members of an anonymous
 * union.
 */
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuAsmConstantSymbol.h"
#include "debugger/kernel/model/DuAsmLabelSymbol.h"
#include "debugger/kernel/model/DuAsmVariableSymbol.h"
#include "debugger/kernel/model/DuCVariableSymbol.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuEnumSymbol.h"
#include "debugger/kernel/model/DuFunctionSymbol.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSymbolLookup.h"
#include "debugger/kernel/model/DuTypedefSymbol.h"
#include "debugger/kernel/model/DuVarInfo.h"
#include "debugger/kernel/model/test/FakeModel.h"
#include "debugger/kernel/model/test/FakePaSymbol.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/model/test/FakeVariableSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"
#include "debugger/kernel/typemodel/test/FakeSymbols.h"
#include "debugger/kernel/typemodel/test/FakeTypeImpl.h"

using namespace dbginfo;

namespace {

// Zone numbers shared by the fixture's zone table and the locations in the tests.
constexpr std::uint32_t kData = 1;
constexpr std::uint32_t kRegisters = 2;

using Bytes = std::vector<std::uint8_t>;

// Static variables whose states the test sets; the model's int is 2 bytes.
class StatesVarInfo : public DuVarInfo {
public:
    using DuVarInfo::DuVarInfo;
    // A symbol without an entry gets a default state, which reads as unavailable; the location is
    // ignored.
    DiVariableState StaticVariableStates(int, const PaSymbol* symbol, const DcLocation&) const override {
        const auto found = states.find(symbol);
        return found == states.end() ? DiVariableState() : found->second;
    }
    TvLabel SymbolLabel(const PaSymbol*) const override { return TvLabel(); }
    // Keyed by the symbol's address, so a test must register the same object that it later reads.
    std::map<const PaSymbol*, DiVariableState> states;
};

// Supplies the few types the tests need. The sizes set in the constructor decide how many bytes a
// value takes: 2 for an int and 3 for a pointer.
class ClassesModel : public FakeModel {
public:
    ClassesModel() {
        intImpl.size = 2;
        pointerImpl.size = 3;
        // Lets the function type name its pointer type, which becomes the type of a function
        // symbol's value.
        functionImpl.pointerTo = &pointer;
    }
    DuVarInfo* VarInfo() override { return &variables; }
    // Code 6 is the one basic type on offer; other codes give null.
    const PaType* BasicType(std::int32_t code) override { return code == 6 ? &intType : nullptr; }

    // Declared before the types, which keep the addresses of these objects.
    FakeTypeImpl intImpl, pointerImpl, functionImpl;
    PaIntegerType intType{&intImpl};
    PaPointerType pointer{&pointerImpl};
    PaFunctionType functionType{&functionImpl};
    StatesVarInfo variables{*this};
};

// The fields of a structure or union, listed by the test.
struct ListedField {
    std::string name;
    const PaDataType* type;
    std::uint64_t offset;
    bool bitfield;
    // Bits count from the least significant one: offset 3 and width 2 cover the mask 0x18.
    std::uint32_t bitOffset, bitWidth;
};

// Walks a list of fields by position. The list is referenced and not copied, while the current
// field is a separate object that Next replaces.
class ListedFields : public PaStructureType::FieldIteratorImpl {
public:
    // Holds its own copy of the field, so a clone stays usable after the iterator has moved on.
    struct One : PaStructureType::AField::Impl {
        explicit One(const ListedField& field) : field(field) {}
        Impl* Clone() const override { return new One(field); }
        const PaDataType* Type() const override { return field.type; }
        std::string Name() const override { return field.name; }
        bool IsBitfield() const override { return field.bitfield; }
        std::uint64_t ByteOffset() const override { return field.offset; }
        std::uint32_t BitOffset() const override { return field.bitOffset; }
        std::uint32_t BitWidth() const override { return field.bitWidth; }
        int Access() const override { return 0; }
        bool HasMemberFlag80() const override { return false; }
        // Null says that the field is not a base class; the two output arguments are left
        // untouched.
        const PaDataType* AsBase(bool&, int&) const override { return nullptr; }
        const PaDataType* Kind8Type() const override { return nullptr; }
        bool IsKind4() const override { return false; }
        ListedField field;
    };

    // AtEnd reads fields_ and position_ while current_ is being built, so both must stay declared
    // before current_. At the end position a blank field stands in, which avoids indexing past the
    // list.
    ListedFields(const std::vector<ListedField>& fields, std::size_t position)
        : fields_(fields), position_(position), current_(new One(AtEnd() ? ListedField{} : fields[position])) {}
    FieldIteratorImpl* Clone() const override { return new ListedFields(fields_, position_); }
    // The position advances inside the condition, so the index that follows already uses the new
    // value. Stepping onto the end yields a blank field.
    void Next() override { current_ = PaStructureType::AField(new One(++position_ < fields_.size() ? fields_[position_] : ListedField{})); }
    // The reference stays tied to the iterator: after Next it shows the following field.
    const PaStructureType::AField& Current() const override { return current_; }
    bool AtEnd() const override { return position_ >= fields_.size(); }
    // Compares positions alone, so the result has meaning between iterators over the same list.
    bool Equals(const FieldIteratorImpl& other) const override {
        const auto* same = dynamic_cast<const ListedFields*>(&other);
        return same && same->position_ == position_;
    }

private:
    // The list must outlive its iterators and must not be changed while one is in use.
    const std::vector<ListedField>& fields_;
    std::size_t position_;
    PaStructureType::AField current_;
};

// Starts a new iterator over its own list on each call, so fields may be assigned after the type
// has been built on this object.
struct AggregateImpl : FakeTypeImpl {
    PaStructureType::FieldIteratorImpl* FieldsBegin(const PaStructureType&) const override {
        return new ListedFields(fields, 0);
    }
    std::vector<ListedField> fields;
};

// Returns the code of the sub-expression error that the access raises, or 0 when it completes.
// Other exceptions are not caught.
int ErrorOf(const std::function<void()>& access) {
    try {
        access();
    } catch (const DeSubExprException& error) {
        return error.Code();
    }
    return 0;
}

struct SymbolClasses : ::testing::Test {
    void SetUp() override {
        target.AddZone({kData, "DATA", 0, 0xFFFF, 8, false});
        target.AddZone({kRegisters, "REG", 0, 0xFF, 8, false});
        target.memoryTypeZone[1] = kData;
        target.registers["R0"] = DcLocation(kRegisters, 0);
        target.registers["R1"] = DcLocation(kRegisters, 1);
        // Low byte first: these two bytes read as the int 0x1234.
        target.Poke(DcLocation(kRegisters, 0), {0x34, 0x12});
        InitDebugInfo();
        InitContexts();
        // Must be installed before the load below, because the cast to ClassesModel relies on the
        // factory having made the model.
        oldFactory = DuSetReaderFactory([](std::uint8_t) -> std::unique_ptr<DuDebugInfo> {
            return std::make_unique<ClassesModel>();
        });
        std::istringstream file("x");
        // A failed load ends SetUp here with the model pointer still null, and the test body is
        // then skipped.
        ASSERT_EQ(LoadDebugInfo("a.out", file, 0), 0);
        model = static_cast<ClassesModel*>(&DuCurrentModel());
    }
    // Undoes SetUp in reverse: first the factory, then the contexts, then the debug info. The
    // target is a member and is still alive at this point.
    void TearDown() override {
        DuSetReaderFactory(oldFactory);
        FreeContexts();
        FreeDebugInfo();
    }

    FakeTarget target;
    DuReaderFactory oldFactory = nullptr;
    // Borrowed from the loaded debug info; the fixture does not delete it.
    ClassesModel* model = nullptr;
};

TEST_F(SymbolClasses, CastsByKind) {
    const FakeVariableSymbol variable("v", false, true);
    const FakeFunctionSymbol function("f");
    const FakeAsmSymbol label("L", 0x10);
    const DuAsmVariableSymbol reg(0, nullptr);
    const DuAsmLabelSymbol labelSymbol(&label, nullptr);
    const DuCVariableSymbol cVariable(&variable);
    const DuAsmConstantSymbol constant(&label, nullptr, 7);
    const DuFunctionSymbol functionSymbol(&function);
    const DuEnumSymbol enumerator(nullptr, "RED", 0);
    struct Case {
        const DuSymbol* symbol;
        // The kinds that accept the symbol, in ascending order, as the loop below collects them.
        std::vector<int> kinds;
    };
    // Kind 0 accepts all six symbols. Kind 5 takes the register, the label and the C variable,
    // kind 8 takes the constant, the function and the enumerator, and each of 6, 7 and 9 to 12
    // takes a single one.
    const Case cases[] = {
        {&reg, {0, 5, 6}},        {&labelSymbol, {0, 5, 11}},   {&cVariable, {0, 5, 7}},
        {&constant, {0, 8, 12}},  {&functionSymbol, {0, 8, 10}}, {&enumerator, {0, 8, 9}},
    };
    // Trying all kinds from 0 to 12 also catches a filter that accepts too much, such as 1 to 4,
    // which must match none of these symbols.
    for (const Case& c : cases) {
        std::vector<int> passed;
        for (int kind = 0; kind <= 12; ++kind)
            if (DuSymbolFilterForKind(kind).Cast(c.symbol)) passed.push_back(kind);
        EXPECT_EQ(passed, c.kinds) << c.symbol->GetName();
    }
    // The enumerator was built without a type or module, and a placeholder text is returned for
    // the module name.
    EXPECT_EQ(enumerator.GetModuleName(), "<no module>");
}

TEST_F(SymbolClasses, CreateMakesTheSymbolOfEachKind) {
    const FakeVariableSymbol variable("v", false, true);
    const FakeFunctionSymbol function("f");
    const FakeTypedef typedefSymbol("word", "word");
    const FakeAsmSymbol label("L", 0x10);
    const FakeDataSymbol data("d", false);
    // The results stay in locals to the end, because the registry checks below need symbols that
    // are still alive.
    const auto v = DuSymbol::Create(&variable);
    const auto f = DuSymbol::Create(&function);
    const auto t = DuSymbol::Create(&typedefSymbol);
    const auto l = DuSymbol::Create(&label);
    ASSERT_TRUE(v && f && t && l);
    EXPECT_NE(v->AsCVariableSymbol(), nullptr);
    EXPECT_NE(f->AsFunctionSymbol(), nullptr);
    EXPECT_NE(t->AsTypedefSymbol(), nullptr);
    EXPECT_NE(l->AsAsmLabelSymbol(), nullptr);
    EXPECT_EQ(l->GetType(), &model->intType);  // labels are ints
    // A data symbol has no counterpart here, so Create gives null for it, just as it does for a
    // null argument.
    EXPECT_EQ(DuSymbol::Create(&data), nullptr);
    EXPECT_EQ(DuSymbol::Create(nullptr), nullptr);
    // The registry answers the live symbol of each object-format symbol.
    EXPECT_EQ(DuSymbol::FromPaSymbol(&variable), v.get());
    EXPECT_EQ(DuSymbol::FromPaSymbol(&function), f.get());
}

TEST_F(SymbolClasses, ConstantsAndFunctions) {
    // Stored in the 2 bytes of the int type, -2 is 0xFFFE, which reads as FE FF with the low byte
    // first.
    const DuEnumSymbol blue(&model->intType, "BLUE", -2);
    DuValue value;
    blue.Read(value, DuContext::Global());
    EXPECT_EQ(value.bytes, Bytes({0xFE, 0xFF}));  // the stored value, whatever the context
    const FakeAsmSymbol equate("E", 0);
    // The value comes from the third argument, not from the 0 held by the object-format symbol.
    const DuAsmConstantSymbol constant(&equate, &model->intType, 0x1234);
    constant.GetValueIn(value, DuContext::Global());
    EXPECT_EQ(value.bytes, Bytes({0x34, 0x12}));

    FakeFunctionSymbol function("f");
    function.type = &model->functionType;
    const DuFunctionSymbol functionSymbol(&function);
    EXPECT_EQ(ErrorOf([&] { functionSymbol.GetValueIn(value, DuContext::Global()); }), 5);  // no entry yet
    // The location is looked up when the value is read, so the symbol that failed above works once
    // this entry exists.
    model->symbolLocations[&function] = DcLocation(kData, 0x4321);
    functionSymbol.GetValueIn(value, DuContext::Global());
    EXPECT_EQ(value.type, &model->pointer);
    // The value is the entry address as a 3-byte pointer: 0x4321 with the low byte first, then a
    // zero. The zone number is not part of it.
    EXPECT_EQ(value.bytes, Bytes({0x21, 0x43, 0x00}));
}

TEST_F(SymbolClasses, RegistersAndLabels) {
    // Makes variables out of the target's registers, so the lookup by name depends on this call.
    model->variables.AddRegisters();
    const DuAsmVariableSymbol* r0 = FindAsmVariable("R0", DuContext::Global(), false);
    ASSERT_NE(r0, nullptr);
    EXPECT_EQ(r0->GetType(), &model->intType);
    std::vector<const DuSymbol*> at;
    // The return value is the number of symbols found at the location, and the symbols themselves
    // are put into the vector.
    EXPECT_EQ(model->SymbolsAtLocation(DcLocation(kRegisters, 0), at), 1);
    EXPECT_EQ(at.front(), r0);
    DuVariableSymbol::Info info;
    // A register needs no context to be located, so null is accepted here.
    r0->GetInfo(nullptr, info);
    EXPECT_TRUE(info.valid && info.writable && info.located);
    EXPECT_EQ(info.text, "REG:0x0");
    DuValue value;
    r0->GetValueIn(value, DuContext::Global());
    EXPECT_EQ(value.bytes, Bytes({0x34, 0x12}));
    // The int is 2 bytes wide, so the write covers register addresses 0 and 1, low byte first.
    r0->Write(DuContext::Global(), DuValue::FromInteger(&model->intType, 2, 0xBEEF));
    EXPECT_EQ(target.Peek(DcLocation(kRegisters, 0), 2), Bytes({0xEF, 0xBE}));

    const FakeAsmSymbol label("start", 0x20);
    model->symbolLocations[&label] = DcLocation(kData, 0x20);
    const DuAsmLabelSymbol labelSymbol(&label, &model->intType);
    DbRegisterInfo description;
    labelSymbol.Describe(description);
    EXPECT_STREQ(description.name, "start");
    EXPECT_EQ(description.location, DcLocation(kData, 0x20));
    // The size is given in bits: the 2-byte int gives 16.
    EXPECT_EQ(description.sizeInBits, 16);
    EXPECT_EQ(description.typeCode, 10);
    DcLocation where;
    ASSERT_TRUE(labelSymbol.GetLocation(where));
    EXPECT_EQ(where, DcLocation(kData, 0x20));
}

TEST_F(SymbolClasses, ConstantVariables) {
    // The first two get a type and a state below. The third gets neither, so it falls back to the
    // default state and its read fails with 12.
    FakeVariableSymbol bytes("k", false, true), number("n", false, true), unknown("u", false, true);
    bytes.SetType(&model->intType);
    number.SetType(&model->intType);
    // This constant is raw bytes under a read-only state; the other one is a signed number under a
    // state that permits writing. The difference decides which error a write gives.
    DiVariableState byteState(DiVariableState::kRead);
    byteState.Add(DiVariableExpression::Bytes({0x0A, 0x0B}));
    model->variables.states[&bytes] = byteState;
    DiVariableState numberState(DiVariableState::kReadWrite);
    numberState.Add(DiVariableExpression::Signed(-3));
    model->variables.states[&number] = numberState;
    const DuContext& context = DuContext::Global();

    Bytes window(2);
    EXPECT_EQ(model->ReadBytes(&bytes, 0, 2, window.data(), context), 0);
    EXPECT_EQ(window, Bytes({0x0A, 0x0B}));
    // Offset 1 with length 2 would need a third byte, but the constant has two. ReadBytes reports
    // this through its return value, not through an exception.
    EXPECT_EQ(model->ReadBytes(&bytes, 1, 2, window.data(), context), 0xFFFF);  // beyond the constant
    DuValue value;
    model->ReadValueOfExpression(value, &number, context);
    EXPECT_EQ(value.AsInteger(true), -3);
    EXPECT_EQ(ErrorOf([&] { model->ReadValueOfExpression(value, &unknown, context); }), 12);
    // Constants cannot be written: a read-only state is refused, a plain constant too.
    EXPECT_EQ(ErrorOf([&] { model->WriteBytes(&bytes, 0, 1, window.data(), context); }), 12);
    // The state permits writing, but a plain number has no storage to write to, hence code 11 in
    // place of 12.
    EXPECT_EQ(ErrorOf([&] { model->WriteBytes(&number, 0, 1, window.data(), context); }), 11);
}

// union { short lo; struct { short hi; }; short flag : 2 (bits 3 and 4); } at DATA:0x40.
TEST_F(SymbolClasses, AnonymousUnionMembersAreVariables) {
    AggregateImpl unionImpl, innerImpl;
    PaUnionType unionType(&unionImpl);
    PaStructType innerType(&innerImpl);
    // Four bytes hold the widest member: the inner structure starts at offset 2 and is 2 bytes
    // long.
    unionImpl.size = 4;
    innerImpl.size = 2;
    innerImpl.fields = {{"hi", &model->intType, 0, false, 0, 0}};
    // The initializers follow the order of ListedField: name, type, byte offset, bitfield flag,
    // bit offset and bit width.
    unionImpl.fields = {{"lo", &model->intType, 0, false, 0, 0},
                        {"", &innerType, 2, false, 0, 0},
                        {"flag", &model->intType, 0, true, 3, 2}};
    FakeVariableSymbol hidden("", false, true);
    hidden.anonymousUnion = true;
    hidden.SetType(&unionType);
    DiVariableState state(DiVariableState::kReadWrite);
    state.Add(DiVariableExpression::Location(OgLocationLiteral::Create(0x40)));
    // Gives the union its address; the members have no state of their own and derive their places
    // from this one.
    model->variables.states[&hidden] = state;
    target.Poke(DcLocation(kData, 0x40), {0x11, 0x22, 0x33, 0x44});
    // Registers the union, after which its members can be found by name, including the one nested
    // in the inner structure.
    model->variables.AddObjectSymbol(&hidden);
    model->variables.Sort();
    const DuContext& context = DuContext::Global();

    const DuCVariableSymbol* hi = FindCVariable("hi", context, kLookupBoth, false);
    const DuCVariableSymbol* lo = FindCVariable("lo", context, kLookupBoth, false);
    const DuCVariableSymbol* flag = FindCVariable("flag", context, kLookupBoth, false);
    // Stops the test before a member that was not found is dereferenced.
    ASSERT_TRUE(hi && lo && flag);
    EXPECT_EQ(hi->GetType(), &model->intType);
    DuVariableSymbol::Info info;
    hi->GetInfo(&context, info);
    EXPECT_TRUE(info.located);
    // The address adds up as 0x40 for the union, 2 for the inner structure and 0 for hi.
    EXPECT_EQ(info.text, "DATA:0x42");  // the inner structure's offset counts
    DuValue value;
    hi->Read(value, context);
    EXPECT_EQ(value.bytes, Bytes({0x33, 0x44}));
    lo->Read(value, context);
    EXPECT_EQ(value.bytes, Bytes({0x11, 0x22}));
    flag->Read(value, context);
    // The first two bytes form 0x2211; shifted right by 3 that is 0x442, and its low two bits give
    // 2.
    EXPECT_EQ(value.AsInteger(false), (0x2211 >> 3) & 3);
    flag->Write(context, DuValue::FromInteger(&model->intType, 2, 1));
    // Writing a bitfield must keep the neighbouring bits: 0x11 without mask 0x18 is 0x01, and 1
    // shifted left by 3 adds 0x08, which gives 0x09.
    EXPECT_EQ(target.Peek(DcLocation(kData, 0x40), 4), Bytes({0x09, 0x22, 0x33, 0x44}));
    hi->Write(context, DuValue::FromInteger(&model->intType, 2, 0xA5A5));
    // Writing hi changes the last two bytes alone; the 0x09 from the bitfield write stays.
    EXPECT_EQ(target.Peek(DcLocation(kData, 0x40), 4), Bytes({0x09, 0x22, 0xA5, 0xA5}));
}

}  // namespace
