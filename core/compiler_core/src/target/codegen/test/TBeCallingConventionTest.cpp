/*
 * Checks where the calling convention places the arguments of a signature, in what order they are
 * evaluated, and which results come back through a hidden pointer. The types come from a fake
 * model, and a derived convention makes the result area a plain structure of the result's size. A
 * signature's layout is turned into one string and compared as text, so a failure shows all places
 * and the order at once. The code model is global state and has to be set before a layout is made.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"
#include "core/compiler_core/src/backend/test/FakeTypeServices.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/codegen/TBeCallingConvention.h"

namespace {

// The fake type model with the generic pointer of the front end: a three-byte value in four
// bytes of storage.
class Sam8Types : public betest::FakeTypeServices {
public:
    // The base class has set up uchar by the time this body runs, so the pointer type can refer to
    // it.
    Sam8Types() { generic = Add({kPointer, 4, 1, false, 0, uchar, false, false, 24}); }
    const quillc::PaType* generic;
};

// The convention with the result area's type taken from the fake model.
class Convention : public TBeCallingConvention {
public:
    explicit Convention(Sam8Types& types) : TBeCallingConvention(types), types_(types) {}
    // Opens the protected InResultMemory to the tests.
    const quillc::PaType* ResultAreaOf(const quillc::PaType* type) const { return InResultMemory(type); }

protected:
    const quillc::PaType* InResultMemory(const quillc::PaType* type) const override {
        // One area is kept per type, so asking twice gives the same pointer. The convention and
        // the test ask separately and the test compares the answers by address.
        auto it = areas_.find(type);
        if (it != areas_.end()) return it->second;
        return areas_[type] = types_.Struct(types_.Size(type));
    }

private:
    Sam8Types& types_;
    mutable std::map<const quillc::PaType*, const quillc::PaType*> areas_;
};

// Gives "class 9" for an argument in register class 9 and "stack+0" for one at offset 0 of its
// stack slot.
std::string Place(const CgFunctionArgument& argument) {
    int reg = -1;
    if (argument.InRegister(reg)) return "class " + std::to_string(reg);
    const CgLocation* location = nullptr;
    std::int32_t offset = -1;
    argument.InMemory(location, offset);
    return "stack+" + std::to_string(offset);
}

class TBeCallingConventionTest : public testing::Test {
protected:
    void SetUp() override { TaGlobalState::Instance().Reset(); }

    // Lays the arguments out; answers each argument's place, then the evaluation order.
    std::string Layout(const std::vector<const quillc::PaType*>& types) {
        std::vector<CgFunctionArgument> records;
        records.reserve(types.size());
        for (const quillc::PaType* type : types) records.emplace_back(type);
        // The addresses are taken in a second pass, when all the records are in the vector and no
        // growth can move them any more.
        std::vector<CgFunctionArgument*> pointers;
        for (auto& record : records) pointers.push_back(&record);
        auto layout = convention_.CreateLayout(nullptr, pointers, false, -1);
        std::string text;
        for (const auto& record : records) text += Place(record) + ", ";
        text += "order";
        // Position counts evaluation steps and the number written is the argument's index. "order
        // 1 3 0 2" means that the second and fourth arguments, which go into registers, are
        // evaluated before the first and third, which go on the stack.
        for (int position = 0; position < layout->Count(); ++position)
            text += " " + std::to_string(layout->ArgumentAt(position));
        return text;
    }

    // Must stay ahead of convention_, which is built from it and keeps a reference.
    Sam8Types types_;
    Convention convention_{types_};
};

TEST_F(TBeCallingConventionTest, ArgumentsOfSignatures) {
    const auto* s = types_.Struct(5);
    const struct {
        const char* what;
        bool large;
        std::vector<const quillc::PaType*> arguments;
        const char* layout;
    } cases[] = {
        {"char, int, long", false, {types_.uchar, types_.sint, types_.slong},
         "class 9, class 26, class 30, order 0 1 2"},
        {"a structure and a generic pointer go first on the stack, in order", false,
         {s, types_.schar, types_.generic, types_.uint},
         "stack+0, class 9, stack+0, class 26, order 1 3 0 2"},
        {"three longs", false, {types_.slong, types_.ulong, types_.slong}, "class 29, class 30, stack+0, order 0 1 2"},
        {"large model: the seventh int goes on the stack", true,
         {types_.sint, types_.sint, types_.sint, types_.sint, types_.sint, types_.sint, types_.sint},
         "class 27, class 26, class 25, class 24, class 23, class 22, stack+0, order 0 1 2 3 4 5 6"},
        {"small model: the seventh int goes into RR2", false,
         {types_.sint, types_.sint, types_.sint, types_.sint, types_.sint, types_.sint, types_.sint},
         "class 27, class 26, class 25, class 24, class 23, class 22, class 7, order 0 1 2 3 4 5 6"},
        {"a float is a four-byte scalar", false, {types_.floatType}, "class 29, order 0"},
        {"structures with the type codes of a byte, a word and a long travel as those", false,
         {types_.StructWithScalarCode(1), types_.StructWithScalarCode(2), types_.StructWithScalarCode(4)},
         "class 9, class 26, class 30, order 0 1 2"},
    };
    for (const auto& c : cases) {
        // Set for each case, as the same seven ints end in "stack+0" with code model 1 and in
        // "class 7" with 0.
        TaGlobalState::Instance().codeModel = c.large ? 1 : 0;
        EXPECT_EQ(Layout(c.arguments), c.layout) << c.what;
    }
}

TEST_F(TBeCallingConventionTest, AggregateResultsComeBackThroughAPointerToTheResultArea) {
    const auto* small = types_.Struct(1);
    const auto* big = types_.Struct(40);
    // Size does not decide: the one-byte structure gets a hidden pointer just like the one of 40
    // bytes, while below a structure with the scalar code of a byte gets none.
    for (const auto* result : {small, big}) {
        const quillc::PaType* hidden = convention_.HiddenResultType(result, types_.Size(result));
        ASSERT_NE(hidden, nullptr);
        EXPECT_TRUE(types_.IsPointer(hidden));
        EXPECT_EQ(types_.Pointee(hidden), convention_.ResultAreaOf(result));
    }
    for (const auto* result : {types_.uchar, types_.sint, types_.slong, types_.floatType, types_.generic,
                               types_.StructWithScalarCode(1), types_.StructWithScalarCode(4)})
        EXPECT_EQ(convention_.HiddenResultType(result, types_.Size(result)), nullptr);
    EXPECT_EQ(convention_.HiddenResultTypeOf(nullptr, types_.voidType), nullptr);
    // No gaps: a stack argument sits at the start of a slot of its own size.
    CgFunctionArgument record(types_.slong);
    EXPECT_EQ(convention_.SizeArgument(record), 4);
    EXPECT_EQ(Place(record), "stack+0");
}

}  // namespace
