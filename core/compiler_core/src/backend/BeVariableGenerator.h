#pragma once
#include <cstdint>
#include <optional>

namespace quillc {
class PaVariableSymbol;
}  // namespace quillc

class BeVariables;
class OgAsmLabel;
class OgSegmentPart;

// Places data objects of one class in one segment part: the segment is chosen when the
// generator is made; for each object the part is padded to the object's alignment, the object's
// label defined and its space, zeros or initial value written. The emitter makes one generator
// per object (or per cluster of objects) and deletes it afterwards.
class BeVariableGenerator {
public:
    explicit BeVariableGenerator(BeVariables& context) : context_(context) {}
    virtual ~BeVariableGenerator() = default;
    BeVariableGenerator(const BeVariableGenerator&) = delete;
    BeVariableGenerator& operator=(const BeVariableGenerator&) = delete;

    // The part the generator writes (its data part where it has two).
    virtual OgSegmentPart* Part() const = 0;
    // Whether the variable belongs where this generator writes.
    virtual bool IsCompatible(const quillc::PaVariableSymbol& variable, const void* pragmaState,
                              std::optional<std::uint32_t> address) = 0;
    virtual void GeneratePadding(const quillc::PaVariableSymbol& variable, std::uint64_t size) = 0;
    virtual OgSegmentPart* GenerateVariable(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                            OgAsmLabel* label) = 0;

    // Checks that the variable fits, pads, and writes the variable; answers the part written.
    OgSegmentPart* Generate(const quillc::PaVariableSymbol& variable, const void* pragmaState, std::uint64_t size,
                            OgAsmLabel* label);

    // The bytes that bring a part of `size` bytes to a multiple of `alignment` (0: none).
    static std::uint64_t PaddingAmount(std::uint32_t alignment, std::uint64_t size);

protected:
    BeVariables& Context() const { return context_; }

private:
    BeVariables& context_;
};
