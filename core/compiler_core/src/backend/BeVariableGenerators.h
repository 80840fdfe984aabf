#pragma once
#include <cstdint>
#include <optional>

#include "core/compiler_core/src/backend/BeVariableGenerator.h"
#include "core/compiler_core/src/backend/SegmentRegistry.h"

// The generic generators: of variables that get space but no initial bytes (`__no_init`
// variables, variables whose start-up code clears them, located `__no_init` variables, each in
// its own part at its address), and of variables with initial bytes (initialized variables,
// whose bytes the start-up code copies from an initializer part into their data part, and
// constants, written where they live).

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

class BeInitializedVariableGenerator : public BeVariableGenerator {
public:
    BeInitializedVariableGenerator(const quillc::PaVariableSymbol& variable, const void* pragmaState,
                                   std::uint32_t alignment, BeVariables& context);
    // With the segments and parts chosen by the caller.
    BeInitializedVariableGenerator(const SegmentRegistry::Segment* dataSegment,
                                   const SegmentRegistry::Segment* initializerSegment, OgSegmentPart* dataPart,
                                   OgSegmentPart* initializerPart, std::uint32_t alignment, BeVariables& context);
    OgSegmentPart* Part() const override { return dataPart_; }
    bool IsCompatible(const quillc::PaVariableSymbol& variable, const void* pragmaState,
                      std::optional<std::uint32_t> address) override;
    // Pads both parts alike, so that the initial values lie parallel to their variables.
    void GeneratePadding(const quillc::PaVariableSymbol& variable, std::uint64_t size) override;
    OgSegmentPart* GenerateVariable(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                    OgAsmLabel* label) override;

protected:
    OgSegmentPart* InitializerPart() const { return initializerPart_; }
    // Defines the variable in the data part and reserves it; answers the initializer's label,
    // defined where the initializer part stands, or null without parts.
    OgAsmLabel* DefineVariableAndInitializer(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                             OgAsmLabel* label);

private:
    const SegmentRegistry::Segment* dataSegment_;
    const SegmentRegistry::Segment* initializerSegment_;
    OgSegmentPart* dataPart_;
    OgSegmentPart* initializerPart_;
    std::uint32_t alignment_;
};

class BeConstantGenerator : public BeVariableGenerator {
public:
    BeConstantGenerator(const quillc::PaVariableSymbol& variable, const void* pragmaState, std::uint32_t alignment,
                        BeVariables& context);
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
};

class BeAbsoluteConstantGenerator : public BeVariableGenerator {
public:
    BeAbsoluteConstantGenerator(const quillc::PaVariableSymbol& variable, const void* pragmaState,
                                std::uint32_t address, BeVariables& context);
    OgSegmentPart* Part() const override { return part_; }
    bool IsCompatible(const quillc::PaVariableSymbol& variable, const void* pragmaState,
                      std::optional<std::uint32_t> address) override;
    // The part begins at the constant's address and holds it alone: nothing to pad.
    void GeneratePadding(const quillc::PaVariableSymbol&, std::uint64_t) override {}
    OgSegmentPart* GenerateVariable(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                    OgAsmLabel* label) override;

private:
    const SegmentRegistry::Segment* segment_;
    OgSegmentPart* part_;
};
