/*
 * Turns call-frame records into directive lines that stand among the lines of an assembler file.
 * BeginBlock first writes the names block and common part a function needs to the section stream,
 * unless they stand there already, then opens the function's block in the body. From there Advance
 * moves the open blocks on by the size of an instruction, WriteRows writes the rules due at the
 * new offset and WriteEnds closes the blocks whose code is complete.
 */
#include "core/compiler_core/src/output/OgCallFrameInfoDirectives.h"

#include <sstream>

#include "ToolUtil/debuginfo/OgCallFrameInfoRowBuilder.h"
#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"

namespace {

// Items of a Resource line are packed up to this width.
constexpr std::size_t kLineWidth = 72;

// One directive line per row operation.
class RuleLines final : public OgCallFrameInfoRowBuilder {
public:
    // The prefix is copied, as it may be a temporary from Prefix; the stream and the line writer
    // are kept by reference and must outlive the object.
    RuleLines(std::string prefix, std::ostream& out, const std::function<void(const std::string&, std::ostream&)>& line)
        : prefix_(std::move(prefix)), out_(out), line_(line) {}

    void Valid() override { Line("Valid"); }
    void Invalid() override { Line("Invalid"); }
    void CfaResourceOffset(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) override {
        Line(frame.CfaName() + " " + resource.Name() + "+" + std::to_string(offset));
    }
    void CfaUsed(const OgCfiFrameRef& frame) override { Line(frame.CfaName() + " Used"); }
    void CfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) override {
        Line(frame.CfaName() + " " + Expression(expression));
    }
    void CfaNotUsed(const OgCfiFrameRef& frame) override { Line(frame.CfaName() + " Notused"); }
    void Undefined(const OgCfiResourceRef& resource) override { Line(resource.Name() + " Undefined"); }
    void SameValue(const OgCfiResourceRef& resource) override { Line(resource.Name() + " SameValue"); }
    void AtFrame(const OgCfiResourceRef& resource, const OgCfiFrameRef& frame, std::int32_t offset) override {
        Line(resource.Name() + " Frame(" + frame.CfaName() + ", " + std::to_string(offset) + ")");
    }
    void InResource(const OgCfiResourceRef& resource, const OgCfiResourceRef& other) override {
        Line(resource.Name() + " " + other.Name());
    }
    void Concat(const OgCfiResourceRef& resource) override { Line(resource.Name() + " Concat"); }
    void ResourceExpression(const OgCfiResourceRef& resource, const OgLocationExprPtr& expression) override {
        Line(resource.Name() + " " + Expression(expression));
    }
    void RememberState() override { Line("RememberState"); }
    void RestoreState() override { Line("RestoreState"); }

private:
    static std::string Expression(const OgLocationExprPtr& expression) {
        std::ostringstream text;
        expression->AsmPrint(text);
        return text.str();
    }
    void Line(const std::string& rest) { line_(prefix_ + " " + rest, out_); }

    std::string prefix_;
    std::ostream& out_;
    const std::function<void(const std::string&, std::ostream&)>& line_;
};

}  // namespace

// The block that is extended is written first, so it takes the lower number and stands above the
// one that refers to it: a base becomes cfiNames0, its extension cfiNames1. A names block met
// before writes nothing and returns its earlier name.
std::string OgCallFrameInfoDirectives::WriteNames(const OgCfiNamesPtr& names, std::ostream& section) {
    std::string extended;
    if (names->Extended().Get() != nullptr) extended = WriteNames(names->Extended(), section);
    for (const auto& [written, name] : names_)
        if (written == names) return name;
    const std::string name = "cfiNames" + std::to_string(names_.size());
    names_.emplace_back(names, name);
    const std::string cfi = word_ + " ";
    writeLine_("", section);
    writeLine_(cfi + "Names " + name + (extended.empty() ? "" : " Extends " + extended), section);
    for (std::uint32_t f = names->BaseFrameCount(); f < names->FrameCount(); ++f) {
        const OgCfiFrameRef frame = names.Frame(f);
        if (frame.IsStackFrame())
            writeLine_(cfi + "StackFrame " + frame.CfaName() + " " + frame.Resource().Name() + " " +
                           OgSegmentConstants::AsmName(frame.MemoryType()),
                       section);
        else if (frame.IsStaticOverlayFrame())
            writeLine_(cfi + "StaticOverlayFrame " + frame.CfaName() + " " + frame.OverlayName(), section);
        else
            writeLine_(cfi + "BaseAddress " + frame.CfaName() + " " + OgSegmentConstants::AsmName(frame.MemoryType()),
                       section);
    }
    std::string line;
    bool lineVirtual = false;
    auto flush = [&] {
        if (!line.empty()) writeLine_(line, section);
        line.clear();
    };
    for (std::uint32_t r = names->BaseResourceCount(); r < names->ResourceCount(); ++r) {
        const OgCfiResourceRef resource = names.Resource(r);
        if (resource.IsFrameCell()) {
            flush();
            writeLine_(cfi + "FrameCell " + resource.Name() + " " + resource.Frame().CfaName() + "(" +
                           std::to_string(resource.FrameOffset()) + "):" + std::to_string(resource.Size()),
                       section);
            continue;
        }
        const std::string item = resource.Name() + ":" + std::to_string(resource.Size());
        // One keyword governs a whole line, so a change between virtual and plain resources starts
        // a new one. So does the width: with 60 characters on the line, an item of 9 gives 71 and
        // is added, an item of 10 gives 72 and moves to the next line.
        if (!line.empty() && (resource.IsVirtual() != lineVirtual || line.size() + 2 + item.size() >= kLineWidth)) flush();
        if (line.empty()) {
            lineVirtual = resource.IsVirtual();
            line = cfi + (lineVirtual ? "VirtualResource " : "Resource ") + item;
        } else {
            line += ", " + item;
        }
    }
    flush();
    // Parts refer to resources by number, so these lines come after the ones that declare the
    // names.
    for (const auto& [resource, parts] : names->OwnParts()) {
        std::string text = cfi + "ResourceParts " + names.Resource(resource).Name() + " ";
        for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + names.Resource(parts[i]).Name();
        writeLine_(text, section);
    }
    writeLine_(cfi + "EndNames " + name, section);
    return name;
}

std::string OgCallFrameInfoDirectives::WriteCommon(const OgCallFrameInfo::CommonPtr& common, std::ostream& section) {
    // Common parts are compared by content, so functions with equal ones share a single Common
    // block.
    for (const auto& [written, name] : commons_)
        if (*written == *common) return name;
    const std::string name = "cfiCommon" + std::to_string(commons_.size());
    // Registered before the parent is handled, so here the child has the lower number although the
    // parent's text comes first: cfiCommon0 may extend cfiCommon1.
    commons_.emplace_back(common, name);
    const std::string names = WriteNames(common->GetNames(), section);
    std::string extended;
    if (common->Parent().Get() != nullptr) extended = WriteCommon(common->Parent(), section);
    const std::string cfi = word_ + " ";
    writeLine_("", section);
    writeLine_(cfi + "Common " + name + (extended.empty() ? "" : " Extends " + extended) + " Using " + names, section);
    // A part with a parent leaves the alignments and the return address to that parent.
    if (extended.empty()) {
        writeLine_(cfi + "CodeAlign " + std::to_string(common->CodeAlign()), section);
        writeLine_(cfi + "DataAlign " + std::to_string(common->DataAlign()), section);
        writeLine_(cfi + "ReturnAddress " + common->ReturnAddress().Name() + " " +
                       OgSegmentConstants::AsmName(common->ReturnAddressSpace()),
                   section);
    }
    RuleLines rules(word_, section, writeLine_);
    common->InitialProgram().ApplySingleRow(rules);
    writeLine_(cfi + "EndCommon " + name, section);
    writeLine_("", section);
    return name;
}

// While several blocks are open, a line has to say which one it belongs to, as in "CFI
// (cfiBlock1)"; with a single one the plain word is enough. The count is taken at the call, so the
// form changes as blocks open and close.
std::string OgCallFrameInfoDirectives::Prefix(const Open& block) const {
    return open_.size() > 1 ? word_ + " (" + block.name + ")" : word_;
}

void OgCallFrameInfoDirectives::BeginBlock(const OgCallFrameInfo& info, std::ostream& section, std::ostream& body) {
    auto block = std::make_unique<Open>();
    // One counter numbers all three kinds, so cfiBlock0 may be followed by cfiPicker1 and
    // cfiCond2. A picker is named as such even if it has conditions.
    block->name = (info.IsPicker() ? "cfiPicker" : info.HasConditions() ? "cfiCond" : "cfiBlock") + std::to_string(blocks_++);
    block->common = info.GetCommon();
    const std::string common = WriteCommon(block->common, section);
    writeLine_(word_ + " Block " + block->name + " Using " + common, body);
    // The rows are read from the block's own copy of the record, because reading goes on in later
    // calls of Advance.
    block->info = std::make_unique<OgCallFrameInfo>(info);
    block->rows = block->info->StartRows();
    block->end = info.CodeSize();
    // Pushed before the next lines are written, as Prefix counts the open blocks and has to
    // include this one.
    open_.push_back(std::move(block));
    const Open& opened = *open_.back();
    if (info.Function())
        writeLine_(Prefix(opened) + " Function " + asmName_(*info.Function()), body);
    else
        writeLine_(Prefix(opened) + " NoFunction", body);
    if (info.IsPicker()) writeLine_(Prefix(opened) + " Picker", body);
    // Offset and next row both start at 0, so the first row is read here; a block whose code size
    // is 0 is closed again at once.
    WriteRows(body);
    WriteEnds(body);
}

void OgCallFrameInfoDirectives::Advance(std::uint32_t bytes, std::ostream& body) {
    if (open_.empty()) return;
    for (const auto& block : open_) block->offset += bytes;
    // Rows go before ends, so a row that falls on a block's last offset still stands inside the
    // block.
    WriteRows(body);
    WriteEnds(body);
}

void OgCallFrameInfoDirectives::WriteRows(std::ostream& body) {
    for (const auto& block : open_) {
        // ReadRow writes a row and returns the offset of the next, or kEnd when there is none. The
        // test is for equality: a row at 4 needs instruction sizes that add up to exactly 4, since
        // a step from 2 to 6 would pass it by.
        while (block->nextRow != OgCfiRowReader::kEnd && block->offset == block->nextRow) {
            RuleLines rules(Prefix(*block), body, writeLine_);
            block->nextRow = block->rows->ReadRow(rules);
        }
    }
}

void OgCallFrameInfoDirectives::WriteEnds(std::ostream& body) {
    for (auto block = open_.begin(); block != open_.end();) {
        if ((*block)->offset != (*block)->end) {
            ++block;
            continue;
        }
        writeLine_(word_ + " EndBlock " + (*block)->name, body);
        block = open_.erase(block);
    }
}
