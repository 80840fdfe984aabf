#pragma once
#include <cstdint>
#include <optional>

#include "core/compiler_core/src/backend/BeVariableGenerator.h"
#include "core/compiler_core/src/backend/SegmentRegistry.h"

// The generic generators of variables that get space but no initial bytes: `__no_init`
// variables (uninitialized), variables whose start-up code clears them (zeroed), and located
// `__no_init` variables (absolute uninitialized), each in its own part at its address.

class BeUninitializedVariableGenerator : public BeVariableGenerator {
public:
    BeUninitializedVariableGenerator(const quillc::PaVariableSymbol& variable, const void* pragmaState,
                                     std::uint32_t alignment, BeVariables& context);
    OgSegmentPart* Part() const override { return part_; }
    bool IsCompatible(const quillc::PaVariableSymbol& variable, const void* pragmaState,
                      std::optional<std::uint32_t> address) override;
    void GeneratePadding(const quillc::PaVariableSymbol& variable, std::uint64_t size) override;
    OgSegmentPart* GenerateVariable(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                    OgAsmLabel* label) override;

private:
    const SegmentRegistry::Segment* SegmentOf(const quillc::PaVariableSymbol& variable, const void* pragmaState);

    const SegmentRegistry::Segment* segment_;
    OgSegmentPart* part_;
    std::uint32_t alignment_;
};

class BeZeroedVariableGenerator : public BeVariableGenerator {
public:
    BeZeroedVariableGenerator(const quillc::PaVariableSymbol& variable, const void* pragmaState,
                              std::uint32_t alignment, BeVariables& context);
    OgSegmentPart* Part() const override { return part_; }
    bool IsCompatible(const quillc::PaVariableSymbol& variable, const void* pragmaState,
                      std::optional<std::uint32_t> address) override;
    void GeneratePadding(const quillc::PaVariableSymbol& variable, std::uint64_t size) override;
    OgSegmentPart* GenerateVariable(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                    OgAsmLabel* label) override;

private:
    const SegmentRegistry::Segment* segment_;
    OgSegmentPart* part_;
};

class BeAbsoluteUninitializedGenerator : public BeVariableGenerator {
public:
    BeAbsoluteUninitializedGenerator(const quillc::PaVariableSymbol& variable, const void* pragmaState,
                                     std::uint32_t address, BeVariables& context);
    OgSegmentPart* Part() const override { return part_; }
    bool IsCompatible(const quillc::PaVariableSymbol& variable, const void* pragmaState,
                      std::optional<std::uint32_t> address) override;
    // The part begins at the variable's address and holds it alone: nothing to pad.
    void GeneratePadding(const quillc::PaVariableSymbol&, std::uint64_t) override {}
    OgSegmentPart* GenerateVariable(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                    OgAsmLabel* label) override;

private:
    const SegmentRegistry::Segment* segment_;
    OgSegmentPart* part_;
};
