/*
 * Checks how a calling convention spreads the arguments of a function over registers and stack
 * slots. SmallConvention supplies the placement policy, Describe turns a finished layout into
 * text, and tables of cases compare that text, or single sizes and offsets, with the expected
 * values. Two tests call the convention directly with argument records made by hand. The other two
 * record a function type under the address of a local int and let CgFunctionInfo build the layout
 * from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/compiler_core/src/backend/forest/BeCallingConvention.h"
#include "core/compiler_core/src/backend/forest/CgFunctionInfo.h"
#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"
#include "core/compiler_core/src/backend/test/FakeTypeServices.h"

namespace {

using betest::FakeTypeServices;

// A convention in the manner of a small target: up to `registerCount` arguments of at most two
// bytes go into registers 10, 11, ... in argument order; with `pinLast` the last argument is
// fixed at position 0.
class SmallConvention : public BeCallingConvention {
public:
    // Unit 1 without padding makes a stack slot exactly as large as its type, so a 5-byte
    // structure is expected as s5+0 in the tables below.
    SmallConvention(const BeTypeServices& types, int registerCount, bool pinLast = false, bool hiddenLast = false)
        : BeCallingConvention(types, 1, 4, true), registerCount_(registerCount), pinLast_(pinLast),
          hiddenLast_(hiddenLast) {}
    bool HiddenResultLast(const quillc::PaFunctionType*) override { return hiddenLast_; }
    void AssignArguments(const quillc::PaFunctionType*, BeArgumentLayout& layout) override {
        int next = 10;
        // An argument that is too large is skipped without using up a register. With two registers
        // and a long, a char and an int, the long is passed over, the char gets 10 and the int 11.
        // With a count of 0 the loop body is not entered and the arguments stay on the stack.
        for (int i = 0; i < layout.Count() && next < 10 + registerCount_; ++i)
            if (Types().Size(layout.Argument(i)->Type()) <= 2) layout.Argument(i)->SetRegister(next++);
        // The count check keeps an empty argument list from asking for argument -1.
        if (pinLast_ && layout.Count() > 0) layout.Place(layout.Count() - 1, 0);
    }

private:
    int registerCount_;
    bool pinLast_;
    bool hiddenLast_;
};

// "r10" for a register argument, "s<slot>+<offset>" for a stack argument, in evaluation order.
std::string Describe(const BeArgumentLayout& layout) {
    std::string text;
    for (int position = 0; position < layout.Count(); ++position) {
        // Position and argument number differ once registers are used: "1:r10 0:s4+0" means that
        // argument 1 is evaluated before argument 0. An argument found in neither place would
        // leave just its number and colon, which matches no expected text.
        const int number = layout.ArgumentAt(position);
        const CgFunctionArgument* record = layout.Argument(number);
        int reg = -1;
        const CgLocation* location = nullptr;
        std::int32_t offset = 0;
        if (!text.empty()) text += " ";
        text += std::to_string(number) + ":";
        if (record->InRegister(reg))
            text += "r" + std::to_string(reg);
        else if (record->InMemory(location, offset))
            text += "s" + std::to_string(layout.SlotSize(number)) + "+" + std::to_string(offset);
    }
    return text;
}

TEST(ArgumentLayout, SignaturesUnderARegisterConvention) {
    FakeTypeServices t;
    const quillc::PaType* big = t.Struct(5);
    struct Case {
        const char* what;
        std::vector<const quillc::PaType*> parameters;
        int registers;
        bool pinLast;
        const char* layout;
    };
    const Case cases[] = {
        {"no arguments", {}, 2, false, ""},
        {"all in registers", {t.schar, t.uint}, 2, false, "0:r10 1:r11"},
        {"registers run out", {t.schar, t.sint, t.uchar}, 2, false, "0:r10 1:r11 2:s1+0"},
        {"a long goes on the stack, later small ones still in registers", {t.slong, t.schar, t.uint}, 2, false,
         "1:r10 2:r11 0:s4+0"},
        {"a structure argument", {big, t.schar}, 2, false, "1:r10 0:s5+0"},
        {"no register convention keeps argument order", {t.slong, t.schar, t.uint}, 0, false,
         "0:s4+0 1:s1+0 2:s2+0"},
        {"a pinned argument keeps its position", {t.slong, t.slong, t.slong}, 0, true, "2:s4+0 0:s4+0 1:s4+0"},
    };
    for (const Case& c : cases) {
        SmallConvention convention(t, c.registers, c.pinLast);
        // The layout works on raw pointers, so this vector owns the records. It is declared before
        // the layout and therefore outlives it.
        std::vector<std::unique_ptr<CgFunctionArgument>> owned;
        std::vector<CgFunctionArgument*> records;
        for (const quillc::PaType* type : c.parameters) {
            owned.push_back(std::make_unique<CgFunctionArgument>(type));
            records.push_back(owned.back().get());
        }
        auto layout = convention.CreateLayout(nullptr, records, false, -1);
        EXPECT_EQ(Describe(*layout), c.layout) << c.what;
    }
}

TEST(ArgumentLayout, SlotsFollowTheStackUnitAndPadding) {
    FakeTypeServices t;
    struct Case {
        std::uint32_t unit;
        bool noPadding;
        const quillc::PaType* type;
        std::int64_t slot;
        std::int32_t offset;
    };
    // With padding the size is rounded up to the unit and the value sits at the end of its slot: 5
    // bytes at unit 4 take 8, at offset 8 - 5 = 3. Without padding a char at unit 2 still takes 2
    // bytes but starts at offset 0.
    const Case cases[] = {
        {1, true, t.schar, 1, 0}, {1, true, t.slong, 4, 0}, {2, false, t.schar, 2, 1},
        {2, false, t.sint, 2, 0}, {2, true, t.schar, 2, 0}, {4, false, t.Struct(5), 8, 3},
    };
    for (const Case& c : cases) {
        BeCallingConvention convention(t, c.unit, 4, c.noPadding);
        CgFunctionArgument record(c.type);
        EXPECT_EQ(convention.SizeArgument(record), c.slot) << c.unit;
        const CgLocation* location = nullptr;
        std::int32_t offset = -1;
        // Sizing an argument also fixes its place: the record is new, yet its offset already
        // depends on the unit of the convention that sized it.
        ASSERT_TRUE(record.InMemory(location, offset));
        EXPECT_EQ(offset, c.offset) << c.unit << " " << c.noPadding;
    }
}

TEST(ArgumentLayout, HiddenResultArgumentOfAFunction) {
    FakeTypeServices t;
    const quillc::PaType* big = t.Struct(5);
    struct Case {
        const char* what;
        const quillc::PaType* result;
        std::vector<const quillc::PaType*> parameters;
        bool hiddenLast;
        int hiddenIndex;  // -1: returned directly
        int count;
    };
    // The kind of the result decides, not its size: a 4-byte scalar is returned directly while a
    // 1-byte structure needs the pointer. The count includes the hidden argument, so two
    // parameters give 3.
    const Case cases[] = {
        {"a 4-byte scalar comes back directly", t.slong, {t.schar}, false, -1, 1},
        {"void", t.voidType, {t.schar, t.schar}, false, -1, 2},
        {"a 5-byte structure through a pointer first", big, {t.schar, t.sint}, false, 0, 3},
        {"a 1-byte structure through a pointer too", t.Struct(1), {}, false, 0, 1},
        {"a convention that passes it last", big, {t.schar, t.sint}, true, 2, 3},
    };
    for (const Case& c : cases) {
        SmallConvention convention(t, 0, false, c.hiddenLast);
        // The value of the int does not matter. Its address serves as the key under which the fake
        // services find the function type, and they don't read through it.
        int symbol = 0;
        t.SetFunctionOf(&symbol, t.MakeFunction({c.result, c.parameters}));
        CgFunctionInfo info(reinterpret_cast<const quillc::PaFunctionSymbol*>(&symbol), nullptr, convention, {});
        EXPECT_EQ(info.ArgumentCount(), c.count) << c.what;
        EXPECT_EQ(info.ArgumentLayout()->HasHiddenResult(), c.hiddenIndex >= 0) << c.what;
        if (c.hiddenIndex < 0) continue;
        EXPECT_EQ(info.ArgumentLayout()->HiddenResultIndex(), c.hiddenIndex) << c.what;
        // Comparing addresses works because PointerTo hands out the same pointer type each time it
        // is asked about the same pointee.
        EXPECT_EQ(info.ArgumentRecord(c.hiddenIndex)->Type(), t.PointerTo(c.result)) << c.what;
        // A hidden pointer at index 0 moves the declared parameters up by one; one at the end
        // leaves them where they were.
        const int firstParameter = c.hiddenIndex == 0 ? 1 : 0;
        if (!c.parameters.empty())
            EXPECT_EQ(info.ArgumentRecord(firstParameter)->Type(), c.parameters[0]) << c.what;
    }
}

TEST(ArgumentLayout, AVariableArgumentFunctionLaysOutItsDeclaredParametersOnly) {
    FakeTypeServices t;
    SmallConvention convention(t, 1);
    int symbol = 0;
    t.SetFunctionOf(&symbol, t.MakeFunction({t.sint, {t.sint, t.schar}, true, true}));
    CgFunctionInfo info(reinterpret_cast<const quillc::PaFunctionSymbol*>(&symbol), nullptr, convention, {});
    // The single register goes to the int, so the char lands on the stack. Nothing is laid out for
    // the variable part.
    EXPECT_EQ(Describe(*info.ArgumentLayout()), "0:r10 1:s1+0");
}

}  // namespace
