#pragma once
#include <cstdint>
#include <map>
#include <vector>

namespace quillc {
class PaType;
}

class GoCvmAdapter;

// Which operations the target supports on which types and through which memories, as the
// target registers them during the set-up (operation codes in the optimizer's numbering).
class GoOperationSupport {
public:
    void AddOperationType(int operation, std::uint16_t typeId);
    void SetOperationTypes(int operation, const std::vector<bool>& types);
    void SetOperationMemories(int operation, const std::vector<bool>& memories);
    // Type A's type id must be marked for the operation, and the memory type B points into
    // must be marked too when the operation has memories registered.
    bool SupportsOperation(int operation, const quillc::PaType* a, const quillc::PaType* b) const;
    bool RegisteredOther() const { return registeredOther_; }
    bool RegisteredBitPair() const { return registeredBitPair_; }
    void SetTargetMapping(std::uint32_t key, int operation) { targetMap_[key] = operation; }
    bool TargetMapping(std::uint32_t key, int& operation) const;

private:
    void Registered(int operation);

    std::map<int, std::vector<bool>> types_;
    std::map<int, std::vector<bool>> memories_;
    std::map<std::uint32_t, int> targetMap_;
    bool registeredOther_ = false;
    bool registeredBitPair_ = false;
};

// The optimizer's questions to the target that need a look at a tree. The base answers with
// the defaults a target without special needs has; a target derives and replaces what differs.
class GoTargetControl {
public:
    virtual ~GoTargetControl() = default;
    // Whether an expression is worth more than a register move.
    virtual bool IsNontrivial(const GoCvmAdapter& node) const;
    virtual bool HasOtherOperations() const;
    virtual bool HasBitPairOperations() const;
    // Operation codes in the back end's numbering.
    virtual bool SupportsNodeOperation(int operation, const GoCvmAdapter& node) const;
    virtual bool SupportsTypeOperation(int operation, std::uint32_t ignored, const quillc::PaType* a,
                                       const quillc::PaType* b) const;
    virtual bool IsPassSixEnabled() const;
    // A multiplication, or an unsigned division, of an integer may become a shift.
    virtual bool CanUseShift(const GoCvmAdapter& node) const;
    virtual bool IsWideEnough(const GoCvmAdapter& a, const GoCvmAdapter& b, const quillc::PaType* type) const;
    // Whether the target has something for the routine-call rewriting to do.
    virtual bool TargetQueryC() const { return false; }
    virtual std::uint8_t MemoryForConstants() const;
};
