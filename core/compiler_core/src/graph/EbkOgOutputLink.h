#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/graph/EbkOutputLink.h"

class OgOutput;

// The instruction graphs' link to the compiler's output generator: labels are the module's,
// lines are sized by the built-in assembler, and each graph's code goes into a segment part of
// its own.
//
// Installing it in the compiler: the back end makes one for each module, right after the output
// generator's BeginModule, and destroys it after the module's graphs are written
// (EbkHandler::GenerateModule) and before the output generator's EndModule, which deletes the
// parts the link wrote into:
//
//     output.BeginModule(description);
//     auto link = std::make_unique<EbkOgOutputLink>(output);
//     ... functions, then the graph handler's GenerateModule ...
//     link.reset();
//     output.EndModule(true, true);
//
// Made, it is the link the graphs and the target's instructions reach (EbkOutputLink::Get);
// destroyed, it gives the place back to the link connected before it.
class EbkOgOutputLink final : public EbkOutputLink {
public:
    explicit EbkOgOutputLink(OgOutput& output);
    ~EbkOgOutputLink() override;
    EbkOgOutputLink(const EbkOgOutputLink&) = delete;
    EbkOgOutputLink& operator=(const EbkOgOutputLink&) = delete;

    std::uint32_t InstructionSize(const std::string& line) override;
    OgAsmLabel* ExternalLabel(const std::string& name) override;
    OgAsmLabel* SymbolLabel(const quillc::PaSymbol* symbol) override;
    OgAsmLabel* LocalLabel(const std::string& name) override;
    std::string LabelName(const OgAsmLabel* label) override;
    // A pinned graph's part stays before the next part of its segment. Whether the graph's
    // labels are public is the labels' own business (the function symbol's linkage).
    EbkPartWriter* NewCodePart(const std::string& segment, std::uint16_t alignment, int linkage, bool pinned) override;
    bool PlacesCodeParts() const override { return true; }
    void PlaceCodeParts(const std::vector<EbkPartWriter*>& parts) override;

private:
    class PartWriter;

    OgOutput& output_;
    EbkOutputLink* previous_;
    std::vector<std::unique_ptr<PartWriter>> writers_;
};
