#pragma once
#include <cstdint>
#include <string>

class OgAssemblerInterface;

// A label of the module: of a program symbol, a named, external or unnamed label, inline
// assembler code or a debug name. Segment parts define labels at offsets and every output
// refers to them. A label has its source name, as the compiler knows it, and its assembler
// name, the form in which it can stand in assembler source; it remembers whether anything asked
// for the assembler name, which decides whether its definition is written at all.
class OgAsmLabel {
public:
    virtual ~OgAsmLabel() = default;
    // The assembler name; the label counts as used from now on.
    virtual const std::string& AsmName() = 0;
    virtual const std::string& Name() const = 0;
    virtual std::uint8_t Kind() const = 0;  // 1: defined outside the module
    virtual bool IsUsed() const = 0;
};

class OgAsmLabelConcrete final : public OgAsmLabel {
public:
    static constexpr std::uint8_t kExternal = 1;

    // Unless `verbatim`, the assembler quotes the name when it cannot stand as it is.
    OgAsmLabelConcrete(const std::string& name, OgAssemblerInterface& assembler, std::uint8_t kind, bool verbatim);

    const std::string& AsmName() override {
        used_ = true;
        return asmName_;
    }
    const std::string& Name() const override { return name_; }
    std::uint8_t Kind() const override { return kind_; }
    bool IsUsed() const override { return used_; }
    // Unique and increasing in creation order over the process: a stable order of labels.
    std::uint32_t SerialNumber() const { return serial_; }

private:
    std::string name_;
    std::string asmName_;
    std::uint32_t serial_;
    std::uint8_t kind_;
    bool verbatim_;
    bool used_ = false;
};
