#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class CgCvm;
class CgCvmFactory;
class CgVariableLocation;
class CgRegisterLocation;

// The indirect accesses of one function that go through one base location. The forest asks
// each group whether keeping the base in a register pays: every access can be switched
// between its indirect form, a plain load or store of the base (replaced), and the access's
// second operand alone (reduced; a write is then taken out of the tree), and the target's
// tree costs of the forms are compared.
//
// Cost pairs: a tree cost is one 32-bit word of two 16-bit halves. The first (low) half
// measures execution time and the second (high) half code size; the function's speed flag
// selects the first half. The generic code generator counts one unit per node in both
// halves; a target may weigh its nodes per half.
class CgAccessGroup {
public:
    enum State : int { kCreated = 0, kPrepared = 1, kBaseInFrame = 2, kGivenUp = 3 };
    static constexpr std::int32_t kRead = 62, kWrite = 63, kReadSingle = 64, kWriteSingle = 65;

    // The target's cost of the tree under a node: low half first cost, high half second.
    using TreeCost = std::function<std::uint32_t(const CgCvm* top)>;

    CgAccessGroup() = default;
    CgAccessGroup(const CgAccessGroup&) = delete;
    CgAccessGroup& operator=(const CgAccessGroup&) = delete;
    ~CgAccessGroup();

    void AddRead(CgCvm* node);
    void AddWrite(CgCvm* node);
    // The base's location as the nodes name it now (a moved candidate names its memory).
    CgVariableLocation* BaseLocation() const;
    // The location of the first access when it was added.
    CgVariableLocation* OwnBaseLocation() const { return base_; }
    void Prepare(CgCvmFactory& factory);
    void Restore();
    void GiveUp();
    std::int16_t Benefit(const TreeCost& cost, bool useFirstHalf, bool& changed);
    std::uint16_t RegisterLimit() const { return static_cast<std::uint16_t>(benefit_); }
    CgRegisterLocation* BaseAsRegister() const;
    CgCvm* FirstWriteSecondOperand() const;
    int UsefulReadCount() const;

    int ReadCount() const { return static_cast<int>(reads_.size()); }
    int WriteCount() const { return static_cast<int>(writes_.size()); }
    State GetState() const { return state_; }
    void SetState(State state) { state_ = state; }
    bool Evaluated() const { return evaluated_; }
    void ClearEvaluated() { evaluated_ = false; }
    bool SingleAccess() const { return singleAccess_; }
    std::int16_t LastBenefit() const { return benefit_; }

    // True when the top of the node's tree is a statement: a label, a jump, a switch, the
    // entry, a block end, a return or an expression statement.
    static bool IsStatementRoot(const CgCvm* node);

private:
    enum class Form { kIndirect, kReplaced, kReduced };
    struct Read {
        CgCvm* access;
        CgCvm* replacement = nullptr;
        CgCvm* base;
        CgCvm* current;
        Form form = Form::kIndirect;
    };
    struct Write {
        CgCvm* access;
        CgCvm* replacement = nullptr;
        CgCvm* base;
        CgCvm* parent;
        int position;
        Form form = Form::kIndirect;
    };

    static CgCvm* SecondOperand(const Read& read);
    static CgCvm* SecondOperand(const Write& write);
    static void Put(Read& read, Form form);
    static void Put(Write& write, Form form);
    void TakeBase(CgCvm* node);

    std::vector<Read> reads_;
    std::vector<Write> writes_;
    State state_ = kCreated;
    CgVariableLocation* base_ = nullptr;
    bool evaluated_ = false;
    bool singleAccess_ = false;
    std::int16_t benefit_ = 0;
};
