/*
 * Runs BeFunctions::Generate on small forests and checks which segment each function goes to, what
 * a refused function reports, and that the forest is freed either way. A Module supplies the type
 * services, the calling convention and the addresses that stand for function symbols;
 * TargetFunctions plays the target and notes the segment it is handed. A symbol needs a type from
 * Typed before Generate, or the run ends in the "No function type" report. Generate takes over the
 * forest it is given, so the tests hold no pointer to it and learn of its end only through the
 * flag of its root.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/compiler_core/src/backend/forest/BeCallingConvention.h"
#include "core/compiler_core/src/backend/forest/CgFunctionInfo.h"
#include "core/compiler_core/src/backend/codegen/BeFunctions.h"
#include "core/compiler_core/src/backend/codegen/test/CodegenTestSupport.h"
#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"

namespace {

// A root that says when it is freed, so that a test sees the forest go.
class WatchedRoot : public CgCvm {
public:
    // The flag is held by reference, so the caller's bool must outlive the forest that owns this
    // root.
    explicit WatchedRoot(bool& freed) : CgCvm(BeCvmConstants::kExpressionStatement, 1), freed_(freed) {}
    ~WatchedRoot() override { freed_ = true; }

private:
    bool& freed_;
};

class TargetFunctions : public BeFunctions {
public:
    using BeFunctions::BeFunctions;
    // Generates nothing and only notes the segment, so segments[i] belongs to the i-th function
    // that got as far as the target.
    void GenerateFunction(CgFunctionInfo&, Segment* segment, const std::vector<quillc::PaSymbol*>&) override {
        segments.push_back(segment);
    }
    // The fallback for a function without a named segment: symbols[3] has no entry in names and
    // ends up with the address of standard.
    Segment* GetFunctionSegment(const quillc::PaFunctionSymbol*, const void*) override { return &standard; }
    // An empty string says that the function names no segment, which sends it to
    // GetFunctionSegment.
    std::string NamedSegmentOf(const quillc::PaFunctionSymbol* function) const override {
        auto found = names.find(function);
        return found == names.end() ? std::string() : found->second;
    }

    Segment standard{"CODE", 0, 0, 0, 0};
    std::map<const void*, std::string> names;
    std::vector<Segment*> segments;
};

struct Module {
    CodegenFunction f;
    BeCallingConvention convention{f.types, 1, 4, false};
    // Only the addresses of these ints count. They are cast to symbol pointers and used as keys,
    // so nothing on this path may read a symbol through them.
    int symbols[4] = {};

    // A forest of one watched root for the function `symbol` (null: a forest of no function).
    CgCvmForest* Forest(const int* symbol, bool& freed) {
        auto* forest = new CgCvmForest();
        // Without function info the forest belongs to no function, which Generate refuses with
        // "Non function symbol".
        if (symbol) {
            auto info = std::make_unique<CgFunctionInfo>(reinterpret_cast<const quillc::PaFunctionSymbol*>(symbol),
                                                         nullptr, convention, CgFunctionInfo::Flags{});
            forest->SetFunctionInfo(std::move(info));
            forest->SetTarget(&f.interface, nullptr);
        }
        forest->AddRoot(new WatchedRoot(freed));
        return forest;
    }
    void Typed(const int* symbol) { f.types.SetFunctionOf(symbol, f.types.MakeFunction({f.types.voidType, {}})); }
};

TEST(BeFunctions, FunctionsNamingOneSegmentShareItsDescriptor) {
    Module m;
    TargetFunctions functions(m.f.allocator, {});
    for (int i = 0; i < 4; ++i) m.Typed(&m.symbols[i]);
    functions.names[&m.symbols[0]] = "MYCODE";
    functions.names[&m.symbols[1]] = "MYCODE";
    functions.names[&m.symbols[2]] = "OTHER";
    for (int i = 0; i < 4; ++i) {
        bool freed = false;
        functions.Generate(m.Forest(&m.symbols[i], freed), nullptr, {});
        EXPECT_TRUE(freed) << i;
    }
    ASSERT_EQ(functions.segments.size(), 4u);
    // Compares pointers, not names: the second "MYCODE" must find the descriptor made for the
    // first, not a new one of equal name.
    EXPECT_EQ(functions.segments[0], functions.segments[1]);
    EXPECT_EQ(functions.segments[0]->name, "MYCODE");
    EXPECT_NE(functions.segments[2], functions.segments[0]);
    EXPECT_EQ(functions.segments[2]->name, "OTHER");
    EXPECT_EQ(functions.segments[3], &functions.standard);
    // Four functions give two named segments, MYCODE and OTHER; the standard one is not counted.
    EXPECT_EQ(functions.NamedSegmentCount(), 2u);
}

TEST(BeFunctions, RefusedFunctionsAreReportedAndTheirForestsFreed) {
    struct Case {
        const char* what;
        bool function;
        bool typed;
        bool target;  // the target's generator and segment choice are there
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"no function", false, false, true, {"Non function symbol"}},
        {"no function type", true, false, true, {"No function type"}},
        {"generic functions only", true, true, false, {"Must be overridden by target"}},
        {"a target's function", true, true, true, {}},
    };
    for (const Case& c : cases) {
        // A capture for each case keeps the reports apart; the last case expects no text at all
        // although the earlier ones reported some.
        CheckCapture capture;
        Module m;
        if (c.typed) m.Typed(&m.symbols[0]);
        std::unique_ptr<BeFunctions> functions;
        if (c.target) {
            functions = std::make_unique<TargetFunctions>(m.f.allocator, CgCodegenPhase::EmptyActionTest{});
        } else {
            functions = std::make_unique<BeFunctions>(m.f.allocator, CgCodegenPhase::EmptyActionTest{});
        }
        bool freed = false;
        // A report may end in an exception. It is caught here so that the checks below also cover
        // the way out by exception: the forest freed and no current forest left behind.
        try {
            functions->Generate(m.Forest(c.function ? &m.symbols[0] : nullptr, freed), nullptr, {});
        } catch (const MsConsoleException&) {
        }
        EXPECT_TRUE(freed) << c.what;
        for (const std::string& text : c.reports) EXPECT_TRUE(CheckCapture::Saw(text)) << c.what << ": " << text;
        if (c.reports.empty()) {
            EXPECT_TRUE(CheckCapture::Texts().empty()) << c.what;
        }
        EXPECT_EQ(functions->CurrentForest(), nullptr) << c.what;
    }
    CheckCapture capture;
    Sam8RegisterAllocatorLink allocator;
    BeFunctions unconnected(allocator, {});
    // With no generator connected the call reports and still returns null, without throwing, since
    // nothing here would catch it.
    EXPECT_EQ(unconnected.GetOutputGenerator(), nullptr);
    EXPECT_TRUE(CheckCapture::Saw("No Og connected yet"));
}

}  // namespace
