/*
 * Follows typed target values from their creation through arithmetic and display to storage and
 * back. A datum is built from literal text, a number, pointer bytes, raw bytes or a storage
 * location; it is then combined or compared by operation code, formatted by mode, or stored
 * through a location that adds offset, type and bit-field to a block of bytes. The fixture
 * describes debug types with fake implementations and binds a processor descriptor, which has to
 * be in place before values are created. Failures surface as numbered errors, which the tests
 * compare.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "debugger/kernel/expr/DeTargetDatum.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/DeValueStorage.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/typemodel/PaEnumTypeConstantIterator.h"
#include "debugger/kernel/typemodel/PaType.h"
#include "debugger/kernel/typemodel/test/FakeTypeImpl.h"
#include "debugger/procdesc/TdProcessor.h"
#include "debugger/procdesc/TdTargetTypes.h"

namespace {

using namespace dbginfo;

// A debug type as a test describes it.
struct TypeImpl : FakeTypeImpl {
    int code = 0;
    bool isSigned = false;
    bool classKeyword = false;
    // Borrowed, not owned: the element type has to outlive the array type that refers to it.
    const PaDataType* element = nullptr;
    int CType() const override { return code; }
    bool IsSigned() const override { return isSigned; }
    bool DeclaredWithClassKeyword() const override { return classKeyword; }
    const PaDataType* Element() const override { return element; }
};

// The SAM8 descriptor's types (int 16 bits, long 32, big-endian); its value images are the
// target's bytes, so the two copy slots copy.
class TargetDatumTest : public ::testing::Test {
protected:
    // Each implementation receives the code, sign and size that a type reports. The type objects
    // already exist when this body runs and see the data because they refer to the
    // implementations.
    TargetDatumTest() {
        TdFillTypeSlots(processor);
        SsBindProxyProcessor(&processor);
        Scalar(intImpl, 6, true, 2);
        Scalar(longImpl, 8, true, 4);
        Scalar(charImpl, 1, true, 1);
        Scalar(ucharImpl, 3, false, 1);
        Scalar(boolImpl, 15, false, 1);
        Scalar(floatImpl, 12, true, 4);
        // Attribute 38 makes these 16-bit pointers, so their size of 2 has to agree with the
        // processor's type for that attribute.
        charPointerImpl.memoryAttribute = 38;
        charPointerImpl.ref = &charType;
        charPointerImpl.size = 2;
        intPointerImpl.memoryAttribute = 38;
        intPointerImpl.ref = &intType;
        intPointerImpl.size = 2;
    }
    ~TargetDatumTest() override { SsBindProxyProcessor(nullptr); }
    static void Scalar(TypeImpl& impl, int code, bool isSigned, std::uint64_t size) {
        impl.code = code;
        impl.isSigned = isSigned;
        impl.size = size;
    }
    // Parsing "0" yields a value that already has the processor type matching the debug type;
    // assigning the number afterwards also allows negative ones without going through text.
    SsValue Of(const PaType& type, std::int64_t n) {
        DeTargetDatum zero = DeTargetDatumFromText(type, "0");
        SsValue value = zero.Value();
        value.AssignSigned64(n);
        return value;
    }
    DeTargetDatum Datum(const PaType& type, std::int64_t n) { return DeTargetDatum(type, Of(type, n)); }

    DbProcFunctions_1 processor{};
    // The types below hold the addresses of these objects, so the implementations are declared
    // first and are destroyed last.
    TypeImpl intImpl, longImpl, charImpl, ucharImpl, boolImpl, floatImpl, charPointerImpl, intPointerImpl;
    PaIntegerType intType{&intImpl}, longType{&longImpl}, charType{&charImpl}, ucharType{&ucharImpl},
        boolType{&boolImpl};
    PaFloatType floatType{&floatImpl};
    PaPointerType charPointer{&charPointerImpl}, intPointer{&intPointerImpl};
};

// Gives the number of the error an action raises, or -1 if it raises none, so that a missing error
// shows up as a wrong number.
int CodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const DeSubExprException& e) {
        return e.Code();
    }
    return -1;
}

TEST_F(TargetDatumTest, IntegersShowInEveryRadixPaddedToTheirWidth) {
    // Modes 1 to 4 are binary, octal, decimal and hexadecimal, 5 is character, and 0 follows the
    // type. All but decimal are padded to the type's width: 10 in 16 bits is 000A, 5 in 8 bits is
    // 005 in octal. Verbose adds 0b, 0 or 0x in front of the padded digits, and nothing for
    // decimal. A zero character is shown as the byte 1, while the number beside it stays 0x00.
    struct Case { const PaType* type; std::int64_t value; int mode; bool verbose; const char* text; } cases[] = {
        {&intType, 10, 4, false, "000A"}, {&intType, 10, 4, true, "0x000A"},
        {&intType, 10, 0, false, "10"}, {&intType, -10, 3, false, "-10"},
        {&ucharType, 5, 1, false, "00000101"}, {&ucharType, 5, 1, true, "0b00000101"},
        {&ucharType, 5, 2, false, "005"}, {&ucharType, 5, 2, true, "0005"},
        {&ucharType, 5, 4, false, "05"}, {&ucharType, 5, 4, true, "0x05"},
        {&ucharType, 5, 3, true, "5"},
        {&longType, 0x12345, 4, false, "00012345"},
        // A text as long as its width stays as it is.
        {&intType, 0x7FFF, 1, false, "0111111111111111"},
        {&boolType, 1, 0, false, "true"}, {&boolType, 0, 0, false, "false"}, {&boolType, 1, 3, false, "1"},
        {&charType, 65, 0, false, "A"}, {&charType, 65, 0, true, "'A' (0x41)"},
        {&charType, 0, 0, true, "'\x01' (0x00)"}, {&charType, 65, 3, false, "65"},
        {&intType, 66, 5, false, "B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Datum(*c.type, c.value).Format(c.mode, c.verbose), c.text)
            << "value " << c.value << " mode " << c.mode << (c.verbose ? " verbose" : "");
}

TEST_F(TargetDatumTest, CharacterPointersShowTheStringTheyPointTo) {
    DkLocationRecord at;
    at.zone = TdProcessor::kXram;
    at.address = 0x0120;
    const DeTargetDatum pointer = DeTargetDatumFromPointerBytes(charPointer, at);
    // The zone is not lost on the way through the pointer's two bytes; it is found again from the
    // pointer type when the location is asked for.
    EXPECT_EQ(pointer.ToLocation().zone, at.zone);
    EXPECT_EQ(pointer.ToLocation().address, at.address);

    std::map<std::uint64_t, std::uint8_t> memory;
    // Three bytes are copied for a text of two characters, so the terminating zero is in memory as
    // well and the string has an end.
    for (int i = 0; i < 3; ++i) memory[0x120 + i] = std::uint8_t("hi"[i]);
    DeFormatScope scope;
    // Reading is all or nothing: one byte that is absent, or a zone other than the external
    // memory, makes the whole request fail.
    scope.readMemory = [&](const DkLocationRecord& l, std::size_t count, std::uint8_t* out) {
        for (std::size_t i = 0; i < count; ++i) {
            auto found = memory.find(l.address + i);
            if (l.zone != TdProcessor::kXram || found == memory.end()) return false;
            out[i] = found->second;
        }
        return true;
    };
    // The default mode shows address and string, mode 6 the string alone and mode 4 the address
    // alone. Verbose affects only the address, which gains its 0x.
    EXPECT_EQ(pointer.Format(0, false, scope), "0120 \"hi\"");
    EXPECT_EQ(pointer.Format(0, true, scope), "0x0120 \"hi\"");
    EXPECT_EQ(pointer.Format(6, false, scope), "\"hi\"");
    EXPECT_EQ(pointer.Format(4, false, scope), "0120");

    memory.clear();
    // With unreadable memory the default mode still shows the address and the blank after it,
    // whereas mode 5 answers with a fixed text.
    EXPECT_EQ(pointer.Format(0, false, scope), "0120 ");
    EXPECT_EQ(pointer.Format(5, false, scope), DeText(kDeCharPointerUnreadable));

    // Long strings are cut to 60 characters.
    for (int i = 0; i < 70; ++i) memory[0x120 + i] = 'x';
    // The zero stands after all 70 characters, so the cut at 60 comes from the limit and not from
    // the end of the string.
    memory[0x120 + 70] = 0;
    EXPECT_EQ(pointer.Format(6, false, scope), "\"" + std::string(60, 'x') + "...\"");

    // Other pointers name the function or variable they point to.
    const DeTargetDatum intPtr = DeTargetDatumFromPointerBytes(intPointer, at);
    // An empty string means that no symbol lies at the address.
    scope.symbolAt = [&](const DkLocationRecord& l) { return l.address == 0x120 ? std::string("counter") : std::string(); };
    // In the verbose default mode the name comes first and the address follows in brackets.
    // Decimal mode ignores the symbol: 0x120 is 288.
    EXPECT_EQ(intPtr.Format(0, true, scope), "counter (0x0120)");
    EXPECT_EQ(intPtr.Format(3, false, scope), "288");

    DkLocationRecord nowhere;
    nowhere.zone = 99;
    // A zone the pointer type cannot express is refused with error 2 when the datum is made, not
    // later when it is used.
    EXPECT_EQ(CodeOf([&] { DeTargetDatumFromPointerBytes(charPointer, nowhere); }), 2);
}

TEST_F(TargetDatumTest, AggregatesShowTheirKind) {
    TypeImpl structImpl, classImpl, unionImpl, intArrayImpl, charArrayImpl;
    // Struct and class share one type class; the keyword in the declaration is what separates
    // their texts.
    classImpl.classKeyword = true;
    intArrayImpl.element = &intType;
    charArrayImpl.element = &charType;
    const PaStructType structType(&structImpl), classType(&classImpl);
    const PaUnionType unionType(&unionImpl);
    const PaArrayType intArray(&intArrayImpl), charArray(&charArrayImpl);
    EXPECT_EQ(DeTargetDatum(structType, DeByteBlock{1, 2}).Format(0, false), "<struct>");
    EXPECT_EQ(DeTargetDatum(classType, DeByteBlock{1, 2}).Format(0, false), "<class>");
    EXPECT_EQ(DeTargetDatum(unionType, DeByteBlock{1, 2}).Format(0, false), "<union>");
    EXPECT_EQ(DeTargetDatum(intArray, DeByteBlock{0, 1, 0, 2}).Format(0, false), "<other array>");
    // Of the arrays only one with character elements is shown as text, and it ends at the first
    // zero, so the x behind it does not appear.
    EXPECT_EQ(DeTargetDatum(charArray, DeByteBlock{'o', 'k', 0, 'x'}).Format(0, false), "\"ok\"");
}

TEST_F(TargetDatumTest, ArithmeticConditionsAndLiteralsOutOfRangeAreError5) {
    const DeTargetDatum seven = Datum(intType, 7);
    const DeTargetDatum zero = Datum(intType, 0);
    EXPECT_EQ(seven.Binary(0, Datum(intType, 5)).AsUnsigned64(), 12u);
    EXPECT_EQ(seven.Binary(1, Datum(intType, 9)).Format(3, false), "-2");
    // The complement is taken in the type's 16 bits: 7 is 0007, so the result is FFF8.
    EXPECT_EQ(seven.Unary(1).Format(4, false), "FFF8");
    EXPECT_EQ(Datum(intType, -9).Unary(4).AsUnsigned64(), 9u);
    // The value underneath merely marks a division by zero in its status; the datum turns that
    // mark into error 5, for quotient and remainder alike.
    EXPECT_EQ(CodeOf([&] { seven.Binary(3, zero); }), 5);
    EXPECT_EQ(CodeOf([&] { seven.Binary(4, zero); }), 5);
    EXPECT_EQ(CodeOf([&] { DeTargetDatumFromText(intType, "70000"); }), 5);
    EXPECT_EQ(DeTargetDatumFromText(longType, "70000").AsUnsigned64(), 70000u);
    // A datum made from a type alone holds no value yet, and asking for its size is error 15 even
    // though the type has one.
    EXPECT_EQ(CodeOf([&] { DeTargetDatum(intType).ByteSize(); }), 15);
    EXPECT_EQ(seven.ByteSize(), 2u);
    EXPECT_EQ(Datum(longType, 1).ByteSize(), 4u);
    EXPECT_TRUE(seven.IsTrue());
    EXPECT_FALSE(zero.IsTrue());

    // The codes stand for equal, not equal, less, less or equal, greater, and greater or equal.
    // Comparing 7 with 5 and with 7 tells the strict forms from the others: 14 and 16 hold for
    // equal values, 13 and 15 do not.
    const int codes[] = {11, 12, 13, 14, 15, 16};
    const bool sevenVsFive[] = {false, true, false, false, true, true};
    const bool sevenVsSeven[] = {true, false, false, true, false, true};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(seven.Compare(codes[i], Datum(intType, 5)), sevenVsFive[i]) << codes[i];
        EXPECT_EQ(seven.Compare(codes[i], Datum(intType, 7)), sevenVsSeven[i]) << codes[i];
    }

    DkLocationRecord a, b;
    a.zone = b.zone = TdProcessor::kXram;
    a.address = 0x130;
    b.address = 0x120;
    const DeTargetDatum difference =
        DeTargetDatumFromPointerBytes(intPointer, a).Difference(DeTargetDatumFromPointerBytes(intPointer, b), intType);
    // The difference takes the debug type handed in by the caller, and its value is an ordinary
    // number and no longer a pointer.
    EXPECT_EQ(&difference.Type(), &intType);
    EXPECT_FALSE(difference.Value().Type()->IsPointer());
}

TEST_F(TargetDatumTest, StoragesTakeTheTypeAndSizeOfWhatIsWrittenWhole) {
    int before = 0, after = 0;
    // The callbacks capture nothing, so they reach the counters through static pointers. The
    // callbacks are removed at the end, before the counters go out of scope.
    static int* beforeCount;
    static int* afterCount;
    beforeCount = &before;
    afterCount = &after;
    DeSetStorageNotifications({[] { ++*beforeCount; }, [] { ++*afterCount; }});

    DeValueStorage storage(intType);
    // A new storage starts as zeros, as many as its type has bytes.
    EXPECT_EQ(storage.Bytes(), (DeByteBlock{0, 0}));
    EXPECT_EQ(storage.Type(), &intType);

    const DeStorageLocation whole(storage, longType);
    // Writing at offset 0 without a bit-field replaces the contents: the two-byte int storage
    // becomes a four-byte long, with the high byte first.
    whole.Store(Datum(longType, 0x01020304));
    EXPECT_EQ(storage.Bytes(), (DeByteBlock{1, 2, 3, 4}));
    EXPECT_EQ(storage.Type(), &longType);
    EXPECT_EQ(DeTargetDatumFromStorage(DeStorageLocation(storage, longType)).AsUnsigned64(), 0x01020304u);
    // One store triggers one notification before the change and one after it.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    // A member at an offset reads and writes inside the storage only.
    const DeStorageLocation second = whole.Moved(2, intType);
    EXPECT_EQ(second.Offset(), 2u);
    EXPECT_EQ(DeTargetDatumFromStorage(second).AsUnsigned64(), 0x0304u);
    // -2 is FFFE in 16 bits, so the last two bytes become FF FE and the first two stay.
    second.WriteTyped(Of(intType, -2));
    EXPECT_EQ(storage.Bytes(), (DeByteBlock{1, 2, 0xFF, 0xFE}));
    // Two bytes from offset 3 would end at 5, beyond the four that exist. Reads out of range are
    // error 10 and writes error 11, for typed and raw access alike.
    EXPECT_EQ(CodeOf([&] { whole.Moved(3, intType).ReadTyped(); }), 10);
    EXPECT_EQ(CodeOf([&] { whole.Moved(3, intType).WriteTyped(Of(intType, 1)); }), 11);
    EXPECT_EQ(CodeOf([&] { whole.Moved(5, intType).ReadRaw(1); }), 10);
    EXPECT_EQ(CodeOf([&] { whole.Moved(3, intType).WriteRaw({1, 2}); }), 11);
    // The refused writes changed nothing, not even the byte at offset 3 that lay inside the
    // storage.
    EXPECT_EQ(storage.Bytes(), (DeByteBlock{1, 2, 0xFF, 0xFE}));

    // An aggregate replaces the contents byte for byte.
    TypeImpl structImpl;
    structImpl.size = 3;
    const PaStructType structType(&structImpl);
    // The block shrinks from four bytes to three, so locations with offsets into the old contents
    // may now be out of range.
    whole.Store(DeTargetDatum(structType, DeByteBlock{7, 8, 9}));
    EXPECT_EQ(storage.Bytes(), (DeByteBlock{7, 8, 9}));
    EXPECT_EQ(storage.Type(), &structType);
    const DeTargetDatum back = DeTargetDatumFromStorage(DeStorageLocation(storage, structType));
    EXPECT_EQ(back.GetKind(), DeTargetDatum::kBytes);
    EXPECT_EQ(back.Bytes(), (DeByteBlock{7, 8, 9}));

    DeValueStorage other(intType);
    EXPECT_TRUE(whole.Moved(1, intType) < whole.Moved(2, intType));
    // Equality looks at storage and offset and leaves the type aside, so an int and a char at
    // offset 1 are the same place.
    EXPECT_TRUE(whole.Moved(1, intType) == whole.Moved(1, charType));
    // Offsets in different storages have no order between them, so the comparison raises error 4
    // instead of answering false.
    EXPECT_EQ(CodeOf([&] { (void)(whole < DeStorageLocation(other, intType, 0)); }), 4);
    DeSetStorageNotifications({});
}

TEST_F(TargetDatumTest, BitFieldsKeepTheBitsAroundThem) {
    DeValueStorage storage(intType);
    // A raw write at offset 0 also sets the size, so the two-byte storage now holds a single byte.
    DeStorageLocation(storage, ucharType).WriteRaw({0xFF});
    ASSERT_EQ(storage.Bytes(), (DeByteBlock{0xFF}));

    DeStorageLocation field(storage, ucharType, 0);
    // The field starts at bit 2, counted from the lowest, and is three bits wide.
    field.BitField(2, 3);
    // 9 is 1001 in binary; only its low three bits, 001, fit, so the field reads back as 1.
    field.WriteTyped(Of(ucharType, 9));
    EXPECT_EQ(storage.Bytes(), (DeByteBlock{0xE7}));  // 111 001 11
    EXPECT_EQ(DeTargetDatumFromStorage(field).AsUnsigned64(), 1u);

    storage.Bytes() = {0x1C};  // 000 111 00
    DeStorageLocation signedField(storage, charType, 0);
    signedField.BitField(2, 3);
    // The bits 111 are -1 in the signed char field, while the unsigned field over the same byte
    // gives 7.
    EXPECT_EQ(DeTargetDatumFromStorage(signedField).Format(3, false), "-1");
    EXPECT_EQ(DeTargetDatumFromStorage(field).AsUnsigned64(), 7u);
    // The low three bits of -2 are 110, which gives 000 110 00, or 0x18.
    signedField.WriteTyped(Of(charType, -2));  // 110
    EXPECT_EQ(storage.Bytes(), (DeByteBlock{0x18}));
    EXPECT_EQ(DeTargetDatumFromStorage(signedField).Format(3, false), "-2");
}

// An enumeration whose constants a test lists.
struct EnumImpl : TypeImpl {
    std::vector<std::pair<std::string, std::int64_t>> constants;
    struct Walk : PaEnumTypeConstantIterator::Impl {
        // Points to the enumeration being walked, which must outlive the iterator; a clone shares
        // it and copies only the position.
        const EnumImpl* owner = nullptr;
        std::size_t at = 0;
        Impl* Clone() const override { return new Walk(*this); }
        bool AtEnd() const override { return at >= owner->constants.size(); }
        void Next() override { ++at; }
        void Name(std::string& name) const override { name = owner->constants[at].first; }
        // Only the number is assigned, so the caller must pass a value that already has the
        // enumeration's type. Neither this nor Name checks the position, so AtEnd has to be asked
        // first.
        void Value(SsValue& value) const override { value.AssignSigned64(owner->constants[at].second); }
    };
    void Constants(PaEnumTypeConstantIterator& iterator) const override {
        auto* walk = new Walk;
        walk->owner = this;
        iterator.Reset(walk);
    }
};

TEST_F(TargetDatumTest, EnumerationsShowTheNameOfTheirValueInTheDefaultMode) {
    EnumImpl impl;
    // The enumeration is represented as a signed 16-bit int, which is needed for the constant -3
    // to be found.
    Scalar(impl, 6, true, 2);
    impl.constants = {{"red", 0}, {"green", 1}, {"minus", -3}};
    const PaEnumType colour(&impl);
    EXPECT_EQ(Datum(colour, 1).Format(0, false), "green");
    EXPECT_EQ(Datum(colour, -3).Format(0, true), "minus");
    EXPECT_EQ(Datum(colour, 1).Format(4, false), "0001");
    // No constant has the value 2, so the default mode falls back to the decimal number.
    EXPECT_EQ(Datum(colour, 2).Format(0, false), "2");
    // Mode 7 looks up the name as the default mode does, while hexadecimal above shows just the
    // digits.
    EXPECT_EQ(Datum(colour, 0).Format(7, false), "red");
}

}  // namespace
