/*
 * Collects interrupt functions by byte offset and writes them as a vector table at the end.
 * AddVector and AddVectors only fill the sorted map; Generate then removes overlaps, creates one
 * absolute segment part per remaining entry and lets WriteVector fill it. The output generator is
 * known only during Generate, so overrides of the write methods can ask for it there but not
 * earlier.
 */
#include "core/compiler_core/src/backend/codegen/BeFunctionsInterrupt.h"

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"

namespace {

// "%nd has overlaid vector with %nd2, second vector deleted".
constexpr std::uint16_t kOverlaidVector = 4;

}  // namespace

void BeFunctionsInterrupt::AddVector(std::uint32_t offset, const quillc::PaSymbol* function) {
    // Equal offsets are all kept here, in order of arrival, so DropOverlaps later keeps the
    // function that was registered first.
    vectors_.emplace(offset, function);
}

void BeFunctionsInterrupt::AddVectors(const std::vector<std::uintmax_t>& vectors, const quillc::PaSymbol* function,
                                      std::uint32_t factor) {
    // With a factor of 2, vector number 3 lands at byte offset 6. The product is formed in the
    // wide type and then cut to 32 bits.
    for (const std::uintmax_t vector : vectors)
        AddVector(static_cast<std::uint32_t>(vector * factor), function);
}

OgOutput* BeFunctionsInterrupt::GetOutputGenerator() const {
    if (output_ == nullptr)
        MsConsole::Instance().InternalError("BeFunctionsInterrupt - GetOutputGenerator", "No Og connected yet");
    return output_;
}

void BeFunctionsInterrupt::DropOverlaps() {
    auto current = vectors_.begin();
    while (current != vectors_.end()) {
        auto next = std::next(current);
        if (next == vectors_.end())
            break;
        // With an entry size of 2 and offsets 4, 5 and 6, 5 < 6 drops the second entry, while 6 <
        // 6 is false and keeps the third.
        if (next->first < current->first + entrySize_) {
            const quillc::PaSymbol* kept = current->second;
            const quillc::PaSymbol* dropped = next->second;
            MsConsole::Instance().Report(MsConsole::Level::Error, MsMessageId("Be", kOverlaidVector),
                                         dropped != nullptr ? dropped->SourceRange() : DiSourceRange(), kept, dropped);
            // Erasing leaves current valid, and it does not advance: the next entry is measured
            // against the one that was kept, not the one just dropped.
            vectors_.erase(next);
        } else {
            current = next;
        }
    }
}

void BeFunctionsInterrupt::Generate(OgOutput& output) {
    output_ = &output;
    DropOverlaps();
    // The segment keeps every part: the linker places each entry whether or not anything
    // refers to it.
    const std::string name = vectorSegment_ != nullptr ? vectorSegment_->name : "INTVEC";
    const auto type = static_cast<std::uint8_t>(vectorSegment_ != nullptr ? vectorSegment_->type : 1);
    for (const auto& [offset, function] : vectors_) {
        // An entry without a function writes nothing, though it has already taken part in the
        // overlap check.
        if (function == nullptr)
            continue;
        OgAsmLabel* label = output.SymbolLabel(*function);
        OgSegmentPart* part = output.CreateAbsoluteSegmentPart(name, offset, type, 0, 1);
        WriteVector(offset, function, *label, *part);
    }
    // Emptied so that a further Generate starts with a new table.
    vectors_.clear();
    output_ = nullptr;
}

void BeFunctionsInterrupt::WriteVector(std::uint32_t, const quillc::PaSymbol*, OgAsmLabel& label,
                                       OgSegmentPart& part) {
    WriteVectorLine(label, part);
}

void BeFunctionsInterrupt::WriteVectorLine(OgAsmLabel& label, OgSegmentPart& part) {
    // The size passed along is the same entry size that the overlap check uses.
    part.AddLine("\tDW " + label.AsmName(), entrySize_);
}
