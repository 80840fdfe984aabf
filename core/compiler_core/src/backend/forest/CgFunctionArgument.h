#pragma once
#include <cstdint>

namespace quillc {
class PaType;
class PaFunctionType;
}  // namespace quillc

class CgLocation;

// How one argument of a function is passed: in a register, or in memory at an offset from a
// location. A new argument is in memory with no location yet.
class BeFunctionArgument {
public:
    virtual ~BeFunctionArgument() = default;
    virtual bool InRegister(int& reg) const = 0;
    virtual bool InMemory(const CgLocation*& location, std::int32_t& offset) const = 0;
    virtual void SetRegister(int reg) = 0;
    virtual void SetMemory(const CgLocation* location, std::int32_t offset) = 0;
    virtual const quillc::PaType* Type() const = 0;
};

class CgFunctionArgument : public BeFunctionArgument {
public:
    explicit CgFunctionArgument(const quillc::PaType* type = nullptr) : type_(type) {}
    bool InRegister(int& reg) const override {
        if (inRegister_) reg = register_;
        return inRegister_;
    }
    bool InMemory(const CgLocation*& location, std::int32_t& offset) const override {
        if (inRegister_) return false;
        location = location_;
        offset = offset_;
        return true;
    }
    void SetRegister(int reg) override {
        inRegister_ = true;
        register_ = reg;
        offset_ = 0;
        location_ = nullptr;
    }
    void SetMemory(const CgLocation* location, std::int32_t offset) override {
        inRegister_ = false;
        register_ = -1;
        location_ = location;
        offset_ = offset;
    }
    const quillc::PaType* Type() const override { return type_; }

private:
    const quillc::PaType* type_;
    bool inRegister_ = false;
    const CgLocation* location_ = nullptr;
    std::int32_t offset_ = 0;
    int register_ = -1;
};
