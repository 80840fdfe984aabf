#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "core/compiler_core/src/graph/EbkSwitchData.h"
#include "core/compiler_core/src/target/ops/TtSwitch.h"

class CgVSwitchCvm;
class EbkPartWriter;
class TaOp;

// The SAM8 forms of switch code. Generate with emit off only counts: it answers the code size
// (0 when the form cannot serve the switch) and keeps the cycle counts and the data size the
// judge asks for; with emit on it appends the dispatch code to the current container.
class TaSwitchGenerator : public TtSwitchGenerator {
public:
    virtual std::int32_t Generate(TtSwitchAnalyzer& analyzer, bool emit, TaOp* x, TaOp* scratch, TaOp* target) = 0;
    // The table's lines; answers the data bytes written.
    virtual std::int32_t WriteTable(EbkPartWriter&) { return 0; }

    bool SpeedCost(const TtSwitchCookie& cookie, TtSwitchAnalyzer& analyzer, std::int32_t& best, std::int32_t& average,
                   std::int32_t& worst) override;
    bool SizeCost(const TtSwitchCookie& cookie, TtSwitchAnalyzer& analyzer, std::int32_t& codeSize,
                  std::int32_t& dataSize) override;
    // The dispatch code of the generator recorded for the node, on its own analysis.
    static void GenerateForNode(const CgVSwitchCvm& node, TaOp* x, TaOp* scratch, TaOp* target);
    static std::int32_t WriteTableFor(TaSwitchGenerator& generator, EbkPartWriter& output);

    std::int32_t BestCycles() const { return best_; }
    std::int32_t AverageCycles() const { return average_; }
    std::int32_t WorstCycles() const { return worst_; }
    std::int32_t DataSize() const { return dataSize_; }

protected:
    // Hangs the table of `size` bytes on a switch node of the current container, after the
    // label that names the table.
    void PlaceTable(TtSwitchAnalyzer& analyzer, BeLabel* table, std::int32_t size);

    std::int32_t best_ = 0;
    std::int32_t average_ = 0;
    std::int32_t worst_ = 0;
    std::int32_t dataSize_ = 0;
};

// A compare and a conditional jump per case, then a jump to the default.
class TaIfSwitch : public TaSwitchGenerator {
public:
    std::unique_ptr<TtSwitchGenerator> New(std::unique_ptr<TtSwitchAnalyzer> analyzer,
                                           const TtSwitchCookie&) const override;
    int Kind() const override { return 0; }
    void Applicable(bool& signedAllowed, bool& unsignedAllowed, const CgVSwitchCvm&) const override {
        signedAllowed = unsignedAllowed = true;
    }
    std::int32_t Generate(TtSwitchAnalyzer& analyzer, bool emit, TaOp* x, TaOp* scratch, TaOp* target) override;
};

// The subtraction chain: registered, never usable.
class TaSubSwitch : public TaSwitchGenerator {
public:
    std::unique_ptr<TtSwitchGenerator> New(std::unique_ptr<TtSwitchAnalyzer> analyzer,
                                           const TtSwitchCookie&) const override;
    int Kind() const override { return 1; }
    void Applicable(bool& signedAllowed, bool& unsignedAllowed, const CgVSwitchCvm&) const override {
        signedAllowed = false;
        unsignedAllowed = true;
    }
    std::int32_t Generate(TtSwitchAnalyzer&, bool, TaOp*, TaOp*, TaOp*) override { return 0; }
};

// A table of code addresses indexed by the value less the lowest case.
class TaJumpSwitch : public TaSwitchGenerator {
public:
    static constexpr std::uint64_t kMaximumEntries = 4096;
    std::unique_ptr<TtSwitchGenerator> New(std::unique_ptr<TtSwitchAnalyzer> analyzer,
                                           const TtSwitchCookie&) const override;
    int Kind() const override { return 2; }
    void Applicable(bool& signedAllowed, bool& unsignedAllowed, const CgVSwitchCvm&) const override {
        signedAllowed = unsignedAllowed = true;
    }
    std::int32_t Generate(TtSwitchAnalyzer& analyzer, bool emit, TaOp* x, TaOp* scratch, TaOp* target) override;
    std::int32_t WriteTable(EbkPartWriter& output) override;
};

// A byte switch searched through a table of (case value, code address) entries.
class TaValueSwitch : public TaSwitchGenerator {
public:
    std::unique_ptr<TtSwitchGenerator> New(std::unique_ptr<TtSwitchAnalyzer> analyzer,
                                           const TtSwitchCookie&) const override;
    int Kind() const override { return 3; }
    void Applicable(bool& signedAllowed, bool& unsignedAllowed, const CgVSwitchCvm&) const override {
        signedAllowed = unsignedAllowed = true;
    }
    std::int32_t Generate(TtSwitchAnalyzer& analyzer, bool emit, TaOp* x, TaOp* pointer, TaOp* work) override;
    std::int32_t WriteTable(EbkPartWriter& output) override;
};

// The compiler's judge: the smallest code and data.
class TaSwitchJudge : public TtSwitchJudge {
public:
    std::int64_t Cost(std::int32_t, std::int32_t, std::int32_t, std::int32_t codeSize,
                      std::int32_t dataSize) const override {
        return std::int64_t{codeSize} + dataSize;
    }
    std::int32_t Tolerance() const override { return 0; }
    std::unique_ptr<TtSwitchAnalyzer> CreateAnalyzer(const CgVSwitchCvm& node) const override;
};

// The generator chosen for each switch node of the function being selected. It owns none.
class TaSwitchGeneratorMap {
public:
    // A generator that is no TaSwitchGenerator is kept as none.
    static void Record(const CgVSwitchCvm& node, TtSwitchGenerator* generator);
    // Null for a node without a generator (which is then entered with none).
    static TaSwitchGenerator* Lookup(const CgVSwitchCvm& node);
    static bool Contains(const CgVSwitchCvm& node);
    static void Clear();
};

// On the instruction graph's switch node: the generator that writes the table.
class TEbkSwitchInfo : public EbkSwitchInfo {
public:
    explicit TEbkSwitchInfo(TaSwitchGenerator* generator) : generator_(generator) {}
    TaSwitchGenerator* Generator() const { return generator_; }

private:
    TaSwitchGenerator* generator_;
};

// Registers the four forms in their order; the choice breaks ties by it.
void TaRegisterSwitchGenerators();
