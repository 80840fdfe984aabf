#pragma once
#include <cstdint>
#include <string>
#include <vector>

class EctValueNumber;

// The operator codes of value numbers. 15 to 20 are the conditions.
class EctValueConstants {
public:
    enum Operator : int {
        kNot = 0,  // 1 when the operand is 0, else 0
        kInv = 1,  // bitwise complement
        kNeg = 2,
        kUCast = 3,  // the low R bits of L, zeros above
        kSCast = 4,  // the low R bits of L, bit R - 1 repeated above
        kMul = 5,
        kDiv = 6,  // unsigned
        kMod = 7,
        kSDiv = 8,
        kSMod = 9,
        kAdd = 10,
        kSub = 11,
        kLsl = 12,
        kLsr = 13,
        kAsr = 14,
        kGt = 15,
        kGe = 16,
        kLt = 17,
        kLe = 18,
        kEq = 19,
        kNe = 20,
        kAnd = 21,
        kXor = 22,
        kIor = 23,
    };
    static bool IsCondition(int op) { return op >= kGt && op <= kNe; }
};

// A static location a value number may stand for the address of (a variable or label symbol of
// the code generator); value numbering compares locations by identity.
class EctValueLocation {
public:
    virtual ~EctValueLocation() = default;
    virtual int AddressBits() const = 0;
    virtual std::string Print() const = 0;
};

// A counted handle on a value number; the value number dies with its last handle.
class EctValueNumberPtr {
public:
    EctValueNumberPtr() = default;
    explicit EctValueNumberPtr(EctValueNumber* value);
    EctValueNumberPtr(const EctValueNumberPtr& other);
    EctValueNumberPtr(EctValueNumberPtr&& other) noexcept : value_(other.value_) { other.value_ = nullptr; }
    EctValueNumberPtr& operator=(const EctValueNumberPtr& other);
    EctValueNumberPtr& operator=(EctValueNumberPtr&& other) noexcept;
    ~EctValueNumberPtr() { Reset(); }

    // The constant of a signed integer in the 64-bit unsigned constant type: the sign extends only
    // to 32 bits, so -1 is the constant 0xffffffff.
    explicit EctValueNumberPtr(int value);
    static EctValueNumberPtr Constant(std::uint64_t value);
    // 2^n - 1.
    static EctValueNumberPtr Mask(int n);
    // Each call makes a value number equal only to itself.
    static EctValueNumberPtr Unknown(int width);
    static EctValueNumberPtr Top(int width);
    static EctValueNumberPtr Location(int width, const EctValueLocation* location);
    // A merge of differing values, named by the creation numbers of the chains it merges.
    static EctValueNumberPtr Chain(int width, std::vector<std::uint32_t> chains);

    void Reset();
    EctValueNumber* Get() const { return value_; }
    EctValueNumber* operator->() const { return value_; }
    explicit operator bool() const { return value_ != nullptr; }
    // The very same value number; two empty handles are not the same.
    bool IsSame(const EctValueNumberPtr& other) const { return value_ != nullptr && value_ == other.value_; }

    bool IsTop() const;
    bool IsConstant() const;
    bool IsLocation() const;
    bool IsOperator(int op) const;

    // Operators with the width of the wider operand.
    EctValueNumberPtr Add(const EctValueNumberPtr& r) const;
    EctValueNumberPtr Sub(const EctValueNumberPtr& r) const;
    EctValueNumberPtr Mul(const EctValueNumberPtr& r) const;
    EctValueNumberPtr Div(const EctValueNumberPtr& r) const;
    EctValueNumberPtr Mod(const EctValueNumberPtr& r) const;
    EctValueNumberPtr And(const EctValueNumberPtr& r) const;
    EctValueNumberPtr Ior(const EctValueNumberPtr& r) const;
    EctValueNumberPtr Xor(const EctValueNumberPtr& r) const;
    EctValueNumberPtr Lsl(const EctValueNumberPtr& r) const;
    EctValueNumberPtr Lsr(const EctValueNumberPtr& r) const;
    EctValueNumberPtr Equal(const EctValueNumberPtr& r) const;
    // Operators of an explicit width.
    EctValueNumberPtr Asr(const EctValueNumberPtr& r, int width) const;
    EctValueNumberPtr SDiv(const EctValueNumberPtr& r, int width) const;
    EctValueNumberPtr SMod(const EctValueNumberPtr& r, int width) const;
    // The low `bits` bits extended to `width` bits.
    EctValueNumberPtr Extend(int width, int bits, bool isSigned) const;
    // The low `bits` bits as a value of that width.
    EctValueNumberPtr Truncate(int bits) const;
    // The flags of an n-bit result: the carry above it, its top bit, whether it is zero.
    EctValueNumberPtr Bit(int n) const;
    EctValueNumberPtr SignBit(int n) const;
    EctValueNumberPtr IsZero(int n) const;
    // A location plus a constant offset.
    bool SplitAddress(const EctValueLocation*& location, EctValueNumberPtr& offset) const;

private:
    EctValueNumber* value_ = nullptr;
};

// An immutable value: a leaf (a constant, a location, a merge of chains, a value nothing is known
// of) or an operator over value numbers. Constants, locations, merges and operator nodes are
// unique while they live, so equal values are one object and analyses compare by identity. The
// creation number orders two value numbers wherever an order is needed; no address does.
class EctValueNumber : public EctValueConstants {
public:
    EctValueNumber();
    virtual ~EctValueNumber() = default;
    EctValueNumber(const EctValueNumber&) = delete;
    EctValueNumber& operator=(const EctValueNumber&) = delete;

    // Destroys the value number and gives its memory back to its pool.
    virtual void Dispose() = 0;
    // Mode 0 prints constants in decimal, other modes in hexadecimal.
    virtual std::string Print(int mode) const = 0;
    bool IsEqual(const EctValueNumber& other) const;
    // Constants have no width of their own (0).
    virtual int GetWidth() const = 0;
    virtual bool IsUnknown() const { return false; }
    virtual bool IsTop() const { return false; }
    virtual bool IsConstant() const { return false; }
    // The integer as a 64-bit signed value converted to the constant type.
    bool IsConstantEqual(std::int64_t value) const {
        return IsConstant() && GetConstant() == static_cast<std::uint64_t>(value);
    }
    virtual bool IsLocation() const { return false; }
    virtual bool IsChain() const { return false; }
    virtual bool IsExpression() const { return false; }
    bool IsOperator(int op) const { return IsExpression() && GetOperator() == op; }
    // k for a constant 2^k - 1 (0 for 0), else -1.
    int LowMaskBits() const;
    // k for a constant 2^k, else -1.
    int PowerOfTwo() const;
    virtual std::uint64_t GetConstant() const;
    // The constant as a 32-bit signed integer, saturated with the flag set when it does not fit.
    int ToInt(bool& overflow) const;
    virtual int GetOperator() const;
    virtual EctValueNumberPtr GetLeft() const { return EctValueNumberPtr(); }
    virtual EctValueNumberPtr GetRight() const { return EctValueNumberPtr(); }
    virtual bool IsStatic() const { return false; }
    virtual const EctValueLocation* GetLocation() const;
    virtual const std::vector<std::uint32_t>& GetChain() const;
    virtual int Precedence() const { return 0; }
    // `replacement` where this value number or one of its operands is `old`; the rebuilt node is
    // folded and simplified again.
    virtual EctValueNumberPtr Substitute(const EctValueNumberPtr& old, const EctValueNumberPtr& replacement);
    EctValueNumberPtr Self() { return EctValueNumberPtr(this); }
    // Upper bounds of the bits the value needs unsigned and in two's complement.
    virtual int UnsignedBits() const = 0;
    virtual int SignedBits() const = 0;

    std::uint64_t Serial() const { return serial_; }
    std::int32_t ReferenceCount() const { return references_; }

    // The condition that holds exactly when `op` does not, and the one for exchanged operands.
    static int InvertCondition(int op);
    static int FlipCondition(int op);
    // Value numbers of operators: folded, put in canonical form and simplified before a node is
    // found or made.
    static EctValueNumberPtr Create(int op, const EctValueNumberPtr& operand);
    static EctValueNumberPtr CreateBinary(int op, const EctValueNumberPtr& left, const EctValueNumberPtr& right);
    static EctValueNumberPtr CreateSized(int op, int width, const EctValueNumberPtr& left,
                                         const EctValueNumberPtr& right);
    static EctValueNumberPtr Extend(int width, int bits, bool isSigned, const EctValueNumberPtr& value);
    static EctValueNumberPtr Truncate(const EctValueNumberPtr& value, int bits);

private:
    friend class EctValueNumberPtr;
    std::int32_t references_ = 0;
    std::uint64_t serial_;
};
