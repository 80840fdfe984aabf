/*
 * Connects the instruction graphs to the output generator: label and size requests are forwarded
 * to it, and each new code part gets a writer that turns graph output into lines of one segment
 * part. The link installs itself on construction and restores the previous link on destruction, so
 * nested links must be destroyed in reverse order. The writers belong to the link and hold
 * references to the output and its parts.
 */
#include "core/compiler_core/src/graph/EbkOgOutputLink.h"

#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"

namespace {

constexpr std::uint8_t kCodeSegment = 1;

}  // namespace

// A graph's code as lines of its segment part.
class EbkOgOutputLink::PartWriter final : public EbkPartWriter {
public:
    PartWriter(OgOutput& output, OgSegmentPart& part) : output_(output), part_(part) {}
    void AddInstructionLine(const std::string& text, std::uint32_t size) override { part_.AddLine(text, size); }
    void AddInlineText(const void*, const std::string& text) override { part_.AddInlineAsmLine(text); }
    // Zero size keeps comments out of the byte count.
    void AddComment(const std::string& text) override { part_.AddLine(text, 0); }
    void DefineLabel(OgAsmLabel* label) override { part_.DefineLabel(label, 0); }
    void ReferenceLabel(OgAsmLabel* label) override {
        if (label != nullptr)
            output_.ReferenceLabel(label->Name());
    }
    std::uint32_t ByteCount() const override { return part_.Size(); }
    OgSegmentPart* SegmentPart() override { return &part_; }

private:
    OgOutput& output_;
    OgSegmentPart& part_;
};

// Connect hands back the link that was active until now, kept for the destructor.
EbkOgOutputLink::EbkOgOutputLink(OgOutput& output) : output_(output), previous_(EbkOutputLink::Connect(this)) {}

EbkOgOutputLink::~EbkOgOutputLink() { EbkOutputLink::Connect(previous_); }

std::uint32_t EbkOgOutputLink::InstructionSize(const std::string& line) { return output_.MeasureGeneratedLine(line); }

OgAsmLabel* EbkOgOutputLink::ExternalLabel(const std::string& name) { return output_.ExternalLabel(name); }

OgAsmLabel* EbkOgOutputLink::SymbolLabel(const quillc::PaSymbol* symbol) { return output_.SymbolLabel(*symbol); }

OgAsmLabel* EbkOgOutputLink::LocalLabel(const std::string& name) { return output_.UniqueLocalLabel(name); }

std::string EbkOgOutputLink::LabelName(const OgAsmLabel* label) { return const_cast<OgAsmLabel*>(label)->AsmName(); }

// The returned writer stays owned by this link and must not be used after it is gone. Its address
// is stable while writers_ grows, because the vector holds pointers. The linkage argument is
// ignored.
EbkPartWriter* EbkOgOutputLink::NewCodePart(const std::string& segment, std::uint16_t alignment, int,
                                            bool pinned) {
    OgSegmentPart* part = output_.CreateSegmentPart(segment, alignment, kCodeSegment, 0,
                                                    pinned ? OgSegmentPart::kKeepWithNext : OgSegmentPart::kPlain,
                                                    0);
    writers_.push_back(std::make_unique<PartWriter>(output_, *part));
    return writers_.back().get();
}

// The order of the given writers is preserved, and writers without a segment part are skipped.
void EbkOgOutputLink::PlaceCodeParts(const std::vector<EbkPartWriter*>& parts) {
    std::vector<OgSegmentPart*> order;
    order.reserve(parts.size());
    for (EbkPartWriter* part : parts)
        if (OgSegmentPart* segmentPart = part->SegmentPart())
            order.push_back(segmentPart);
    output_.PlacePartsLast(order);
}
