#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/graph/EbkOutputLink.h"

class OgOutputConcrete;

// The instruction graphs' link to the compiler's output generator: labels are the module's,
// lines are sized by the built-in assembler, and each graph's code goes into a segment part of
// its own.
class EbkOgOutputLink final : public EbkOutputLink {
public:
    explicit EbkOgOutputLink(OgOutputConcrete& output);
    ~EbkOgOutputLink() override;

    std::uint32_t InstructionSize(const std::string& line) override;
    OgAsmLabel* ExternalLabel(const std::string& name) override;
    OgAsmLabel* SymbolLabel(const quillc::PaSymbol* symbol) override;
    OgAsmLabel* LocalLabel(const std::string& name) override;
    std::string LabelName(const OgAsmLabel* label) override;
    // A pinned graph's part stays before the next part of its segment. Whether the graph's
    // labels are public is the labels' own business (the function symbol's linkage).
    EbkPartWriter* NewCodePart(const std::string& segment, std::uint16_t alignment, int linkage, bool pinned) override;

private:
    class PartWriter;

    OgOutputConcrete& output_;
    std::vector<std::unique_ptr<PartWriter>> writers_;
};
