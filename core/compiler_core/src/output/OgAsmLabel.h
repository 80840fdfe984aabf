#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class OgAssemblerInterface;

// A label of the module: of a program symbol, a named, external or unnamed label, inline
// assembler code or a debug name. Segment parts define labels at offsets and every output
// refers to them. A label has its source name, as the compiler knows it, its assembler name, the
// form in which it can stand in assembler text, and its kind (1 external, 0 otherwise); it
// remembers whether anything read its assembler name (a label whose name nobody used needs no
// definition in the object module).
class OgAsmLabel {
public:
    virtual ~OgAsmLabel() = default;
    // Sets the used flag.
    virtual const std::string& AsmName() = 0;
    virtual const std::string& Name() const = 0;
    virtual std::uint8_t Kind() const = 0;
    virtual bool IsUsed() const = 0;
    // Unique over the process and increasing in creation order: the tables that need a stable
    // order of labels order them by it, never by address.
    virtual std::uint32_t Serial() const = 0;
};

class OgAsmLabelConcrete final : public OgAsmLabel {
public:
    static constexpr std::uint8_t kLocal = 0;
    static constexpr std::uint8_t kExternal = 1;

    // A verbatim label's assembler name is its name, unchecked; otherwise the assembler quotes
    // the name when it cannot stand as it is.
    OgAsmLabelConcrete(std::string name, OgAssemblerInterface* assembler, std::uint8_t kind, bool verbatim);
    OgAsmLabelConcrete(std::string name, OgAssemblerInterface& assembler, std::uint8_t kind, bool verbatim)
        : OgAsmLabelConcrete(std::move(name), &assembler, kind, verbatim) {}

    const std::string& AsmName() override {
        used_ = true;
        return quoted_ ? *quoted_ : name_;
    }
    const std::string& Name() const override { return name_; }
    std::uint8_t Kind() const override { return kind_; }
    bool IsUsed() const override { return used_; }
    std::uint32_t Serial() const override { return serial_; }
    bool IsVerbatim() const { return verbatim_; }

private:
    std::string name_;
    std::optional<std::string> quoted_;
    std::uint32_t serial_;
    std::uint8_t kind_;
    bool verbatim_;
    bool used_ = false;
};

// Orders labels by creation.
struct OgLabelSerialLess {
    bool operator()(const OgAsmLabel* a, const OgAsmLabel* b) const { return a->Serial() < b->Serial(); }
};
