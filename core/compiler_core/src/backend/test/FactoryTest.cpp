/*
 * Checks the trees and tables CgCvmFactory builds: chains of integer conversions, the handling of
 * a structure returned through a hidden pointer, refused requests and switch tables. The Factory
 * fixture joins the factory to a fake type model and a minimal interface. Each test first calls
 * Open, which records a function type and creates the forest, then asks the factory for nodes and
 * inspects what comes back or what was added to the forest.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/compiler_core/src/backend/forest/BeCallingConvention.h"
#include "core/compiler_core/src/backend/forest/CgFunctionInfo.h"
#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/backend/forest/CgSwitchTable.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"
#include "core/compiler_core/src/backend/test/FakeTypeServices.h"

namespace {

using betest::FakeTypeServices;

class QuietInterface : public CgInterface {
public:
    QuietInterface() : CgInterface(nullptr, nullptr, nullptr) {}
    std::int32_t Terminal(const CgCvm&) override { return -1; }
    std::intptr_t SpillRegister(int, int, int, int) override { return 0; }
    void UnSpillRegister(int, std::intptr_t, int, int, int, std::intptr_t*) override {}
    void TakeOverRecorder(VariableLocationRecorder*) override {}
};

// The conversion nodes of a tree from the top: "to<-from" by type ids.
std::string Steps(const CgCvm* node) {
    std::string text;
    // The walk stops at the first node that is no cast, so the operand itself is left out and an
    // unconverted value gives an empty text.
    for (; node != nullptr && node->Kind() == BeCvmConstants::kCast; node = node->Op1())
        text += (text.empty() ? "" : " ") + std::to_string(node->TypeId()) + "<-" + std::to_string(node->SourceType());
    return text;
}

// The order of the members matters: the factory is built from the type services and keeps working
// with them, so they have to be constructed before it and destroyed after it.
struct Factory {
    FakeTypeServices t;
    CgCvmFactory factory{std::make_unique<BeCallingConvention>(t, 1, 4, true), std::make_unique<QuietInterface>(), t};
    int symbol = 0;
    // The caller owns the forest and should keep it while using the factory. The type has to be
    // recorded before CreateForest, which is given just the symbol. A second call would replace
    // the type stored for that symbol.
    std::unique_ptr<CgCvmForest> Open(const quillc::PaType* result, std::vector<const quillc::PaType*> parameters) {
        t.SetFunctionOf(&symbol, t.MakeFunction({result, std::move(parameters)}));
        return std::unique_ptr<CgCvmForest>(
            factory.CreateForest(reinterpret_cast<const quillc::PaFunctionSymbol*>(&symbol), nullptr, 2, false));
    }
};

TEST(CgCvmFactory, ConversionsStepThroughEveryIntegerSize) {
    Factory f;
    auto forest = f.Open(f.t.voidType, {});
    const auto id = [&](const quillc::PaType* type) { return std::to_string(f.t.TypeId(type)); };
    struct Case {
        const quillc::PaType* from;
        const quillc::PaType* to;
        std::string steps;
    };
    // The outermost conversion comes first in the text. With the ids of the fake model, schar to
    // slong reads "6<-4 4<-2": the inner cast widens 1 byte to 2, the outer one 2 to 4. Types of
    // equal size need no node even if their signs differ, and a change of sign can share a step
    // with a widening, as from uchar to sint.
    const Case cases[] = {
        {f.t.sint, f.t.sint, ""},
        {f.t.sint, f.t.uint, ""},
        {f.t.schar, f.t.slong, id(f.t.slong) + "<-" + id(f.t.sint) + " " + id(f.t.sint) + "<-" + id(f.t.schar)},
        {f.t.ulong, f.t.uchar, id(f.t.uchar) + "<-" + id(f.t.uint) + " " + id(f.t.uint) + "<-" + id(f.t.ulong)},
        {f.t.uchar, f.t.sint, id(f.t.sint) + "<-" + id(f.t.uchar)},
    };
    for (const Case& c : cases) {
        auto* operand = new CgCvm(47, f.t.TypeId(c.from));
        // Whether or not casts were added, the result is the top of the tree. If none were needed
        // it is the operand itself, so one owner is enough in both cases.
        std::unique_ptr<CgCvm> converted(f.factory.Cast(c.to, c.from, operand));
        EXPECT_EQ(Steps(converted.get()), c.steps) << id(c.from) << "->" << id(c.to);
        if (c.steps.empty()) EXPECT_EQ(converted.get(), operand);
    }
}

TEST(CgCvmFactory, AHiddenResultPointerIsKeptAndAReturnStoresThroughIt) {
    Factory f;
    const quillc::PaType* big = f.t.Struct(6);
    auto forest = f.Open(big, {f.t.sint});
    const std::vector<CgRootEntry>& entry = forest->Blocks().front()->roots;
    ASSERT_EQ(entry.size(), 2u) << "the entry and the copy of the incoming pointer";
    // The function enters with the type of the pointer as its result type, not with that of the
    // structure.
    EXPECT_EQ(static_cast<const CgEnterCvm*>(entry[0].root)->ResultType(), f.t.TypeId(f.t.PointerTo(big)));
    EXPECT_EQ(forest->EntryCopyCount(), 1);
    CgFunctionInfo* info = f.factory.FunctionInfo();
    EXPECT_EQ(info->ArgumentLayout()->HiddenResultIndex(), 0);
    // The source index is 0, yet the location turns up at index 1, because the hidden pointer
    // occupies index 0.
    CgVariableLocation* x = f.factory.Parameter(&f.symbol, f.t.sint, true, true, 0, false);
    EXPECT_EQ(info->Locations().ParameterLocationAt(1)->Type(), f.t.sint) << "parameters follow the hidden pointer";
    f.factory.AddRoot(f.factory.Return(f.t.TypeId(big), new CgCvm(47, f.t.TypeId(big))));
    const std::vector<CgRootEntry>& roots = forest->Blocks().back()->roots;
    // Guards the index size() - 2 below, which would wrap around with fewer than two roots.
    ASSERT_GE(roots.size(), 2u);
    // The store is not a root itself but the first operand of one, hence the extra Op1.
    EXPECT_EQ(roots[roots.size() - 2].root->Op1()->Kind(), BeCvmConstants::kStore) << "a store before the return";
    EXPECT_EQ(roots.back().root->Kind(), BeCvmConstants::kReturn);
    EXPECT_NE(x, nullptr);
}

TEST(CgCvmFactory, RefusesWhatItCannotMake) {
    CheckCapture capture;
    Factory f;
    auto forest = f.Open(f.t.voidType, {});
    // A jump never owns its target, which the forest holds as a label of its own.
    const auto notALabel = std::make_unique<CgCvm>(47, 1);
    // The refusal is a null result with a report that names the offending kind, 47. The constant
    // below is refused by an exception instead.
    EXPECT_EQ(f.factory.Jump(BeCvmConstants::kJump, notALabel.get(), nullptr), nullptr);
    EXPECT_TRUE(CheckCapture::Saw("Illegal CVM (47)"));
    EXPECT_THROW(f.factory.Constant(f.t.sint, true, 3, false), MsConsoleException);
    EXPECT_TRUE(CheckCapture::Saw("Can't handle register  constants"));
}

TEST(CgCvmFactory, ASwitchTableStartsWithItsDefaultAndTakesCasesInOrder) {
    CheckCapture capture;
    Factory f;
    auto forest = f.Open(f.t.voidType, {});
    // The test owns the labels, because the table is given just their numbers for its cases.
    std::unique_ptr<CgLabelCvm> fallback(f.factory.Label()), one(f.factory.Label()), two(f.factory.Label());
    BeSwitchTableInsert* table = f.factory.SwitchTable(fallback.get());
    EXPECT_EQ(table->DefaultLabel(), fallback->Label());
    EXPECT_EQ(table->CaseCount(), 0u) << "a switch without cases still has its table";
    const SsIntegralType word(16, true);
    // InsertCase returns the number of cases after the insertion. Cases keep the order in which
    // they arrive and are not sorted by value: value 2 stays at index 0 and value 1 at index 1.
    EXPECT_EQ(table->InsertCase(two->Label(), SsValue(&word, 2)), 1u);
    EXPECT_EQ(table->InsertCase(one->Label(), SsValue(&word, 1)), 2u);
    EXPECT_EQ(table->CaseLabel(0), two->Label());
    EXPECT_EQ(table->CaseValueWord(1, 0), 1u);
    // The default was already set when the table was made, so a second one is reported; no
    // exception is expected.
    table->InsertDefault(one->Label());
    EXPECT_TRUE(CheckCapture::Saw("Default label already inserted"));
}

}  // namespace
