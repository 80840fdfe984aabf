/*
 * Records the contents of one segment part as a growing sequence of sized lines, then replays that
 * sequence into the outputs. Labels, statements, calls, functions and variable locations are
 * stored with the line count at the moment they arrive, so each belongs to the line added next.
 * Offsets are worked out from these line indexes only later, which makes the order of the
 * recording calls the thing that decides where everything lands. Once recording is done, Publish
 * hands labels and functions to the module, VerifyAndAssemble generates the object records of the
 * lines, and Emit walks the lines once per output. Emit needs Publish to have run for its label
 * decisions, and without VerifyAndAssemble it passes on the text of the lines alone.
 */
#include "core/compiler_core/src/output/object/OgSegmentPartConcrete.h"

#include <algorithm>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/ir/DiBlock.h"
#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgAssemblerInterface.h"
#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/output/OgModuleLabels.h"
#include "core/compiler_core/src/output/OgOutputFilter.h"
#include "core/compiler_core/src/ir/PaInlineAsmStatementInfo.h"
#include "core/compiler_core/src/ir/PaSymbol.h"

namespace {

// Reported when a user's inline assembler line assembles to another size than the one measured
// when it was added.
const MsMessageId kNoUniqueSize("Og", 10);

}  // namespace

OgSegmentPartConcrete::OgSegmentPartConcrete(OgSegmentPartServices& services, std::string name,
                                             std::int32_t segmentType, std::int32_t weakKind, std::int32_t root)
    : services_(services), segmentType_(segmentType), weakKind_(weakKind), root_(root), name_(std::move(name)) {}

// Copies the text without a terminating zero, so a stored text can only be read together with the
// length in its Line. An empty text takes no space and gives null.
const char* OgSegmentPartConcrete::StoreText(std::string_view text) {
    if (text.empty()) return nullptr;
    constexpr std::size_t kFirstBlock = 256, kLargestBlock = 8192;
    // A text is never split: when the current block cannot hold it whole, the rest of that block
    // stays unused. Earlier blocks are not touched, so pointers already handed out stay valid.
    if (textBlocks_.empty() || textBlockSize_ - textBlockUsed_ < text.size()) {
        // Block sizes double from 256 up to 8192, but a block is never smaller than the text it is
        // made for. A first text of 300 bytes gets a block of 300 and the next block is at least
        // 600; after a block of 10000 for one huge text, the size falls back to 8192.
        textBlockSize_ = std::max(text.size(), std::min(kLargestBlock, textBlocks_.empty() ? kFirstBlock : 2 * textBlockSize_));
        textBlocks_.push_back(std::make_unique<char[]>(textBlockSize_));
        textBlockUsed_ = 0;
    }
    char* stored = textBlocks_.back().get() + textBlockUsed_;
    std::copy(text.begin(), text.end(), stored);
    textBlockUsed_ += text.size();
    return stored;
}

// The one place that appends a line, which keeps lines_ and lineSizes_ parallel: entry i of both
// describes the same line.
void OgSegmentPartConcrete::Add(bool user, std::string_view text, std::int32_t value, std::uint32_t size) {
    lines_.push_back(Line{StoreText(text), static_cast<std::uint32_t>(text.size()), value, user});
    lineSizes_.push_back(size);
    location_ += size;
    // The size is the highest location reached, not the current one. With 10 bytes written, an
    // origin back to 4 and a line of 2 bytes, the location is 6 and the size stays 10.
    if (location_ > size_) size_ = location_;
}

void OgSegmentPartConcrete::Org(std::uint32_t offset) {
    // Must come before Add, so that the recorded index is that of the ORG line itself. The replay
    // loops recognise the line by this index and treat it as a move, not as an instruction.
    origins_.push_back({offset, lines_.size()});
    Add(false, "\tORG " + std::to_string(offset), 0, 0);
    location_ = offset;
    if (location_ > size_) size_ = location_;
}

// The label belongs in front of the next line to be added. The delta is kept apart and is added to
// that line's offset when the part is published.
void OgSegmentPartConcrete::DefineLabel(OgAsmLabel* label, std::int32_t delta) {
    labelDefinitions_.push_back({label, delta, lines_.size()});
    rangeComputed_ = false;
}

void OgSegmentPartConcrete::AddValueLine(std::int32_t value, std::uint32_t size) { Add(false, {}, value, size); }

void OgSegmentPartConcrete::AddLine(const std::string& text, std::uint32_t size) { Add(false, text, 0, size); }

// The source range of the latest statement that has a position: where the assembler reports
// what it finds wrong with a line.
DiSourceRange OgSegmentPartConcrete::LastStatementRange() const {
    // Searched from the newest entry backwards, passing over steps without a source position. When
    // none has one, the result is the none range.
    for (auto it = statements_.rbegin(); it != statements_.rend(); ++it) {
        DiSourceStep* source = it->step ? it->step->AsSourceStep() : nullptr;
        if (!source) continue;
        const DiSourceRange range = source->SourceRange();
        if (!range.IsNone()) return range;
    }
    return DiSourceRange();
}

// Sizes a line without adding it, so the part is unchanged. The statement range goes along for the
// assembler's messages.
std::uint32_t OgSegmentPartConcrete::Measure(bool user, std::string_view text) {
    const OgAsmLineRecord record(user, std::string(text));
    return services_.Assembler().VerifyAsmLine(record, services_.LabelFinder(), LastStatementRange());
}

// The size measured here fixes the offsets of all that follows. VerifyAndAssemble compares it with
// the size of the real assembly later.
std::uint32_t OgSegmentPartConcrete::AddInlineAsmLine(const std::string& text) {
    const std::uint32_t size = Measure(true, text);
    Add(true, text, 0, size);
    // Outside a function there is nothing to flag; Publish passes the collected functions on.
    if (currentFunction_) inlineAsmFunctions_.insert(currentFunction_);
    return size;
}

std::uint32_t OgSegmentPartConcrete::AddInlineAsmStatement(const quillc::PaInlineAsmStatementInfo& statement) {
    // The statement's operand references name symbols the front end does not hand over yet;
    // a statement without references is its text.
    GeAssert(statement.OperandCount() == 0, "OgSegmentPart::AddInlineAsmStatement - operand references are not supported yet");
    return AddInlineAsmLine(statement.StatementText());
}

std::uint32_t OgSegmentPartConcrete::MeasureLine(const std::string& text) { return Measure(false, text); }

void OgSegmentPartConcrete::AddStatement(DiStep* step, std::int32_t outline) {
    // An overlay gate of factored code names a label of the code, which the object's statement
    // programs cannot carry relocated: the debugger finds the callers of shared code from its
    // call-frame information instead. Only source steps are kept.
    if (step == nullptr || step->AsSourceStep() == nullptr) return;
    statements_.push_back({step, lines_.size(), outline});
    // The cached source range is derived from the statements, so a new one makes it stale.
    rangeComputed_ = false;
}

void OgSegmentPartConcrete::AddFlowEdge(DiStep* from, DiStep* to) { flowEdges_.emplace_back(from, to); }

// A repeated exit keeps its first place. The linear search leaves the order of adding intact,
// where a set of pointers would sort by address.
void OgSegmentPartConcrete::AddExit(DiStep* step) {
    if (std::find(exits_.begin(), exits_.end(), step) == exits_.end()) exits_.push_back(step);
}

// Each label is required once per part, however often it is asked for. The line has size 0 and
// moves no offset.
void OgSegmentPartConcrete::Require(OgAsmLabel* label) {
    if (!requiredLabels_.insert(label).second) return;
    Add(false, "\tREQUIRE " + label->AsmName(), 0, 0);
}

void OgSegmentPartConcrete::AddVariableLocation(const quillc::PaSymbol* variable, std::int32_t,
                                                const OgVariableLocation& location, std::int32_t) {
    if (variable == nullptr) return;
    const auto [at, added] = variableLives_.try_emplace(variable);
    // The map is ordered by the addresses of the symbols, so the order for the output is kept
    // separately, by first appearance.
    if (added) livesOrder_.push_back(variable);
    std::vector<LineLocation>& lives = at->second;
    // A later statement of the same line replaces the earlier: no code ran between them.
    if (!lives.empty() && lives.back().line == lines_.size())
        lives.back().location = location;
    else
        lives.push_back({lines_.size(), location});
}

// The variable's stretches as offsets of the part, each one that does not change the location
// left out.
std::vector<OgVariableLive> OgSegmentPartConcrete::VariableLives(const std::vector<LineLocation>& lives,
                                                                 const std::vector<std::uint32_t>& offsets) const {
    std::vector<OgVariableLive> result;
    for (const LineLocation& live : lives) {
        // The offsets must not be empty, or the subtraction wraps around. They hold one entry more
        // than there are lines, so a location recorded after the last line maps to the end of the
        // part.
        const std::uint32_t offset = offsets[std::min(live.line, offsets.size() - 1)];
        // Different lines can share an offset when lines of size 0 lie between them; the later
        // location wins there. Dropping the old one has to precede the comparison: for A at 0, B
        // at 4 and A at 4, B is removed first, then the second A equals the first and is skipped,
        // leaving just A at 0.
        if (!result.empty() && result.back().offset == offset) result.pop_back();
        if (!result.empty() && result.back().location == live.location) continue;
        result.push_back({offset, live.location});
    }
    return result;
}

void OgSegmentPartConcrete::SetKeyValue(const void* key, std::int32_t value) {
    if (key) blockValues_[key] = value;
}

void OgSegmentPartConcrete::BeginFunction(OgAsmLabel* label, std::int32_t value, const OgFrameTable& argumentFrame,
                                          const OgFrameTable& enter, const OgFrameTable& localMaximum, bool bit0,
                                          bool bit1, bool bit2, std::int32_t delta) {
    // Nothing resets this at the end of a function: calls and inline assembler recorded later
    // belong to the function begun last, and HasFunction stays true from here on.
    currentFunction_ = label;
    // Packs the flags into bits 0 to 2; bit0 and bit2 set without bit1 give 5.
    const std::uint8_t attributes = static_cast<std::uint8_t>((bit0 ? 1 : 0) | (bit1 ? 2 : 0) | (bit2 ? 4 : 0));
    functions_.push_back({label, value, argumentFrame, enter, localMaximum, attributes, 0, 0, lines_.size()});
    DefineLabel(label, delta);
}

void OgSegmentPartConcrete::BeginFunctionOf(const quillc::PaSymbol* symbol, std::int32_t value,
                                            const OgFrameTable& argumentFrame, const OgFrameTable& enter,
                                            const OgFrameTable& localMaximum, bool bit0, bool bit1, bool bit2,
                                            std::int32_t delta) {
    BeginFunction(services_.SymbolLabel(symbol), value, argumentFrame, enter, localMaximum, bit0, bit1, bit2, delta);
}

// Needs a function already begun, because the caller is the current function and Emit dereferences
// it. The position is the start of the latest statement that has one.
void OgSegmentPartConcrete::AddCall(const OgFrameTable& callerFrame, OgAsmLabel* callee,
                                    const OgFrameTable& calleeFrame) {
    calls_.push_back({currentFunction_, callerFrame, callee, calleeFrame, LastStatementRange().Start(), lines_.size()});
}

void OgSegmentPartConcrete::AddCallTo(const OgFrameTable& callerFrame, const quillc::PaSymbol* callee,
                                      const OgFrameTable& calleeFrame) {
    AddCall(callerFrame, services_.SymbolLabel(callee), calleeFrame);
}

void OgSegmentPartConcrete::AddIndirectCall(const OgFrameTable& callerFrame, const OgFrameTable& calleeFrame) {
    // A null callee marks the call as indirect; Publish then has no label to mark as referenced.
    AddCall(callerFrame, nullptr, calleeFrame);
}

void OgSegmentPartConcrete::AddCallFrameInfo(std::uint32_t offset, const OgCallFrameInfo& info) {
    AddCallFrameCondition(offset, {}, info);
}

void OgSegmentPartConcrete::AddCallFramePicker(std::uint32_t offset, const OgCallFrameInfo& info) {
    OgCallFrameInfo picker = info;
    picker.SetPicker();
    AddCallFrameInfo(offset, picker);
}

void OgSegmentPartConcrete::AddCallFrameCondition(std::uint32_t offset, const std::vector<OgAsmLabel*>& labels,
                                                  const OgCallFrameInfo& info) {
    // A condition turns each label into a condition entry of the information; the outputs take
    // the information alone, so a conditional one cannot reach them yet.
    GeAssert(labels.empty(), "OgSegmentPart::AddCallFrameCondition - conditional call-frame information is not supported yet");
    // Several pieces of information may share an offset. A multimap keeps equal keys in the order
    // of insertion, and that is the order in which EmitAtOffset writes them.
    callFrameInfo_.emplace(offset, CallFrameEntry{labels, info});
    for (OgAsmLabel* label : labels) services_.LabelFinder().ReferenceLabel(label->Name());
}

namespace {

// Widens [first, last] by a range; the none range changes nothing.
void Merge(const DiSourceRange& range, DiSourcePosition& first, DiSourcePosition& last) {
    if (range.IsNone()) return;
    if (first.IsNone() || range.Start() < first) first = range.Start();
    if (last.IsNone() || last < range.End()) last = range.End();
}

// The range a statement stands for in its part: the range of its outermost block when it has a
// block, else its own.
DiSourceRange StatementExtent(DiSourceStep& step) {
    DiStatement* statement = step.AsStatement();
    DiBlock* block = statement != nullptr ? statement->Block() : nullptr;
    if (block == nullptr) return step.SourceRange();
    while (block->Enclosing() != nullptr) block = block->Enclosing();
    // An outermost block may lack a statement of its own; the step's own range then has to do.
    return block->BlockStatement() != nullptr ? block->BlockStatement()->SourceRange() : step.SourceRange();
}

}  // namespace

void OgSegmentPartConcrete::ComputeSourceRange() {
    if (rangeComputed_) return;
    DiSourcePosition first = DiSourcePosition::None();
    DiSourcePosition last = DiSourcePosition::None();
    for (const StatementEntry& entry : statements_) {
        DiSourceStep* step = entry.step != nullptr ? entry.step->AsSourceStep() : nullptr;
        // Steps of inlined instances are left out, so the source of an inlined function does not
        // widen the range of the part it was inlined into.
        if (step == nullptr || DiStep::InlineInstanceOf(step) != 0) continue;
        Merge(StatementExtent(*step), first, last);
    }
    // Labels carry no debug information of their own in the module labels: they add no range
    // and no name.
    sourceRange_ = first.IsNone() ? DiSourceRange() : DiSourceRange(first, last);
    rangeComputed_ = true;
}

DiSourceRange OgSegmentPartConcrete::SourceRange(OgModuleLabels&) {
    ComputeSourceRange();
    return sourceRange_;
}

std::string OgSegmentPartConcrete::FirstLabelName(OgModuleLabels&) {
    ComputeSourceRange();
    return firstLabelName_;
}

// The first definition, in the order of the labels, whose symbol has a source position decides.
// Labels without a symbol are passed over, and if no definition qualifies the result is the none
// range.
DiSourceRange OgSegmentPartConcrete::DefinedSymbolRange(OgModuleLabels& labels) {
    for (const LabelDefinition& definition : labelDefinitions_)
        if (const quillc::PaSymbol* symbol = labels.SymbolOf(*definition.label))
            if (!symbol->SourceRange().IsNone()) return symbol->SourceRange();
    return DiSourceRange();
}

// Turns line indexes into offsets and registers the results with the module. All lines must have
// been added by then, since the offsets are taken once at the start.
void OgSegmentPartConcrete::Publish(OgModuleLabels& labels, OgVariableLocations&,
                                    OgModuleFunctions& functions) {
    const std::vector<std::uint32_t> offsets = LineOffsets();
    // A label with delta 2 in front of a line at offset 6 is defined at 8.
    for (const LabelDefinition& definition : labelDefinitions_)
        OgModuleLabels::Def::Define(labels, definition.label, this,
                                    definition.delta + static_cast<std::int32_t>(offsets[definition.line]));
    for (const FunctionDefinition& f : functions_) {
        OgModuleFunctions::Definition definition;
        definition.label = f.label;
        definition.argFrame = f.argumentFrame;
        definition.enter = f.enter;
        definition.localMax = f.localMaximum;
        definition.attributes = f.attributes;
        definition.callFlags = f.callFlags;
        definition.fdef = f.fdef;
        functions.DefineFunction(definition, this, offsets[f.line]);
    }
    for (const Call& c : calls_) {
        OgModuleFunctions::CallInfo call;
        call.caller = c.caller;
        call.callerFrame = c.callerFrame;
        call.callee = c.callee;
        call.calleeFrame = c.calleeFrame;
        call.position = c.position;
        functions.AddCall(call, this, offsets[c.line]);
        // EmitLabels drops a label that is neither used nor referenced, so this mark has to be set
        // before any part is replayed.
        if (c.callee != nullptr) labels.MarkReferenced(c.callee->Name());
    }
    std::vector<OgAsmLabel*> inlineFunctions(inlineAsmFunctions_.begin(), inlineAsmFunctions_.end());
    // The set is ordered by address, which can differ from run to run; sorting by serial gives a
    // repeatable order.
    std::sort(inlineFunctions.begin(), inlineFunctions.end(), OgLabelSerialLess());
    for (OgAsmLabel* function : inlineFunctions) functions.SetHasInlineAsm(function);
}

// Assembles every line at its final location, keeps the generated records for Emit and checks each
// size against the recorded one. The index starts at -1, so SetIndex must have been called before.
void OgSegmentPartConcrete::VerifyAndAssemble() {
    OgAssemblerInterface& assembler = services_.Assembler();
    // The assembler's segment numbers are 16 bits wide; a part numbered above is refused where
    // the index is written, never cut here.
    const auto segment = static_cast<std::uint16_t>(index_);
    GeAssert(index_ >= 0 && index_ <= 0xFFFF, "Object format limit exceeded (value %lu > %lu)",
             static_cast<unsigned long>(index_), 0xFFFFul);
    assembler.BeginSegment(segment, 0);
    DiSourceRange current;
    std::uint32_t location = 0;
    auto statement = statements_.begin();
    auto origin = origins_.begin();
    // A repeated call starts from empty stores; leftovers would shift codeEnds_ against the lines.
    code_.clear();
    codeEnds_.clear();
    wholeLines_.clear();
    codeEnds_.reserve(lines_.size());
    OgAsmLineRecord record;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // Brings the range up to the latest statement in front of line i, so that messages about
        // this line point at its source. Statements are in line order, so one iterator is enough.
        for (; statement != statements_.end() && statement->line == i; ++statement)
            if (DiSourceStep* step = statement->step != nullptr ? statement->step->AsSourceStep() : nullptr)
                current = step->SourceRange();
        if (origin != origins_.end() && origin->line == i) {
            location = origin->offset;
            ++origin;
            // The origin line is not assembled but still gets an entry, an empty run of records,
            // because codeEnds_ is indexed by line.
            codeEnds_.push_back(static_cast<std::uint32_t>(code_.size()));
            continue;
        }
        assembler.SetLineLocation(segment, location);
        const Line& line = lines_[i];
        // One record serves all lines. KeepAssembled may have moved its contents away in the
        // previous round, so it is set up again before each use.
        record.Reuse(line.user, line.Text());
        const std::uint32_t size = assembler.AsmLine(record, services_.LabelFinder(), current);
        KeepAssembled(i, record);
        location += size;
        if (size == lineSizes_[i]) continue;
        // The stored text has no terminating zero, so the messages below need a copy that has one.
        const std::string text(line.Text());
        // A wrong size in the user's text is an error to report, and the loop goes on to the next
        // line. In a line made by the compiler it is an internal failure.
        if (line.user)
            MsConsole::Instance().Report(MsConsole::Level::Error, kNoUniqueSize, current, text.c_str(), nullptr);
        else
            GeAssert(false, "Size mismatch for \"%s\", inserted as %lu bytes, assembled as %lu bytes", text.c_str(),
                     static_cast<unsigned long>(lineSizes_[i]), static_cast<unsigned long>(size));
    }
}

// Counts both stores: the compact run of records and the items of the lines kept whole.
std::size_t OgSegmentPartConcrete::AssembledBytes() const {
    std::size_t bytes = code_.size();
    for (const auto& [line, record] : wholeLines_)
        for (const OgAsmLineItem& item : record.Items()) bytes += item.bytes.size();
    return bytes;
}

void OgSegmentPartConcrete::KeepAssembled(std::size_t line, OgAsmLineRecord& record) {
    // Kept compactly: no item, or one item of records alone whose byte count is the line's size.
    const auto& items = record.Items();
    // Emit rebuilds a compact line from its bytes and its recorded size alone. An item with a
    // text, without bytes or with a different byte count could not be restored from these, so its
    // line is kept whole.
    const bool recordsOnly = items.empty() || (items.size() == 1 && items[0].text.empty() && !items[0].bytes.empty() &&
                                               items[0].byteCount == lineSizes_[line]);
    if (recordsOnly) {
        if (!items.empty()) code_.insert(code_.end(), items[0].bytes.begin(), items[0].bytes.end());
    } else {
        // Called with ascending lines, this keeps wholeLines_ sorted, which Emit relies on when it
        // walks the list with a single iterator.
        wholeLines_.emplace_back(line, std::move(record));
    }
    // Pushed for whole lines too, where it repeats the previous end. Records of 3 bytes, a whole
    // line and records of 2 bytes give the ends 3, 3, 5, so the last line owns bytes 3 to 5, the
    // end excluded.
    codeEnds_.push_back(static_cast<std::uint32_t>(code_.size()));
}

// A false answer from the filter makes Emit return before any line is replayed; this holds for the
// other two kinds of part as well.
bool OgNormalSegmentPart::BeginInFilter(OgOutputFilter& filter) {
    return filter.BeginRelocatableSegment(*this, alignment_, 0, static_cast<std::uint8_t>(placement_), Root() == 1,
                                          IsExcluded());
}

bool OgAbsoluteSegmentPart::BeginInFilter(OgOutputFilter& filter) {
    return filter.BeginAbsoluteSegment(*this, address_, Root() == 1, IsExcluded());
}

bool OgCommonSegmentPart::BeginInFilter(OgOutputFilter& filter) {
    return filter.BeginCommonSegment(*this, alignment_, offset_, Root() == 1, IsExcluded());
}

void OgSegmentPartConcrete::EmitLabels(OgOutputFilter& filter, OgModuleLabels& labels, std::size_t line) {
    // The definitions are in the order of their lines: the line's are found without a walk over
    // the part's others, so a part of many lines and labels is replayed in linear time.
    auto definition = std::partition_point(labelDefinitions_.begin(), labelDefinitions_.end(),
                                           [line](const LabelDefinition& d) { return d.line < line; });
    for (; definition != labelDefinitions_.end() && definition->line == line; ++definition) {
        const OgModuleLabels::Def def = labels.GetDef(*definition->label);
        if (!definition->label->IsUsed() && (def.flags & OgModuleLabels::kReferenced) == 0) continue;
        // Moves the listing to the symbol's source only for a label that stands for the symbol
        // itself, without a name part.
        if (def.symbol != nullptr && def.namePart.empty()) filter.ListSourceTo(def.symbol->SourceRange().Start());
        filter.DefineLabelHere(*definition->label);
    }
}

// Call-frame information goes out ahead of the source lines of the same offset.
void OgSegmentPartConcrete::EmitAtOffset(OgOutputFilter& filter, std::uint32_t offset) {
    const auto [first, last] = callFrameInfo_.equal_range(offset);
    for (auto it = first; it != last; ++it) filter.WriteCallFrameInfo(it->second.info);
    const auto [from, to] = Statements().Information().equal_range(offset);
    for (auto it = from; it != to; ++it) filter.AddSourceLine(it->second);
}

// Built on first use from all that is recorded by then and kept for every later output, so
// statements, edges or lines added afterwards do not reach it. Non-const members get this
// overload; the recorded entries come from the const one of the same name.
OgPartStatements& OgSegmentPartConcrete::Statements() {
    if (!prepared_) {
        OgPartStatements::Input input;
        for (const StatementEntry& entry : statements_) input.entries.push_back({entry.step, entry.line, entry.outline});
        input.lineOffsets = LineOffsets();
        input.lineSizes = lineSizes_;
        input.size = size_;
        input.primaryOutline = primaryOutline_;
        input.flowEdges = flowEdges_;
        input.exits = exits_;
        prepared_ = std::make_unique<OgPartStatements>(std::move(input));
    }
    return *prepared_;
}

void OgSegmentPartConcrete::Emit(OgOutputFilter& filter, OgModuleLabels& labels) {
    OgPartStatements& prepared = Statements();
    // These are indexes into statements_, because the input entries are made one for one from it.
    const std::vector<std::size_t> emitted = prepared.Emitted(HasFunction());
    const bool withStatements = prepared.EmitsStatements(emitted);
    std::map<std::size_t, std::vector<OgPartStatements::BlockMark>> begins, ends;
    if (withStatements) prepared.Blocks(emitted, begins, ends);
    // Symbols declared by some block that begins in this part. Located variables outside this set
    // are taken as parameters below; the set is only asked for membership, so its address order
    // has no effect.
    std::set<const quillc::PaSymbol*> declared;
    for (const auto& [statement, marks] : begins)
        for (const auto& mark : marks) declared.insert(mark.block->Symbols().begin(), mark.block->Symbols().end());

    // VariableLives is called only for variables in variableLives_, so the empty vector is never
    // indexed.
    const std::vector<std::uint32_t> lineOffsets =
        variableLives_.empty() ? std::vector<std::uint32_t>() : LineOffsets();
    const DiSourceRange range = SourceRange(labels);
    if (!excluded_ && !range.Start().IsNone() && !range.Start().IsEnd()) filter.ListSourceTo(range.Start());
    if (!BeginInFilter(filter)) return;
    auto emittedStatement = emitted.begin();
    // Consumes the emitted entries of one line. The shared iterator stops at the first entry of
    // another line, so this must be called for every line in ascending order and once more for the
    // position after the last, or later entries would never be reached.
    auto statementsAt = [&](std::size_t line) {
        for (; emittedStatement != emitted.end() && statements_[*emittedStatement].line == line; ++emittedStatement) {
            if (!withStatements) continue;
            // Blocks that end here are closed before new ones open, so a block does not end up
            // inside the sibling it follows.
            for (const auto& mark : ends[*emittedStatement])
                filter.EndBlock(*mark.block, static_cast<std::uint32_t>(mark.outline), static_cast<std::uint32_t>(mark.instance));
            for (const auto& mark : begins[*emittedStatement]) {
                filter.BeginBlock(*mark.block, static_cast<std::uint32_t>(mark.outline),
                                  static_cast<std::uint32_t>(mark.instance));
                // A function's parameters belong to no block: they are its block's first variables.
                // Then the block's own variables, in the order they were declared: those in the
                // frame for the whole function, the others by their changing locations.
                if (mark.block->Enclosing() == nullptr)
                    for (const quillc::PaSymbol* symbol : livesOrder_)
                        if (!declared.count(symbol) && !frameVariables_.count(symbol))
                            filter.DefineVariable(*symbol, VariableLives(variableLives_.at(symbol), lineOffsets));
                for (const quillc::PaSymbol* symbol : mark.block->Symbols()) {
                    if (const auto found = frameVariables_.find(symbol); found != frameVariables_.end())
                        filter.DefineFrameVariable(*symbol, found->second);
                    else if (const auto lives = variableLives_.find(symbol); lives != variableLives_.end())
                        filter.DefineVariable(*symbol, VariableLives(lives->second, lineOffsets));
                }
            }
            // The source step is never null here, since AddStatement keeps no other steps.
            if (DiStatement* statement = statements_[*emittedStatement].step->AsSourceStep()->AsStatement())
                filter.AddStatement(*statement);
        }
    };
    // There is one end per line only after VerifyAndAssemble has gone through all of them;
    // otherwise the lines go out with their text and no records.
    const bool assembled = codeEnds_.size() == lines_.size();
    // One record carries every line rebuilt from the part's run of records to the filter.
    OgAsmLineRecord record;
    auto whole = wholeLines_.begin();
    std::uint32_t offset = 0;
    bool emittedAny = false;
    std::uint32_t lastOffset = 0;
    auto origin = origins_.begin();
    auto call = calls_.begin();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // At the first line the labels precede the call-frame information and the statements; at
        // later lines they follow both.
        if (i == 0) EmitLabels(filter, labels, 0);
        // Lines of size 0 share their offset with the next line, and what is attached to the
        // offset must go out once. With sizes 0, 2 and 1 it is emitted at offsets 0 and 2 in the
        // loop, and at 3 after it. The flag is needed because lastOffset starts at 0, the same as
        // the first offset.
        if (!emittedAny || offset != lastOffset) {
            EmitAtOffset(filter, offset);
            lastOffset = offset;
            emittedAny = true;
        }
        statementsAt(i);
        if (i > 0) EmitLabels(filter, labels, i);
        for (; call != calls_.end() && call->line == i; ++call)
            filter.AddCall(*call->caller, call->callerFrame, call->callee, call->calleeFrame);
        // The ORG line reaches the filter as a change of offset, not as an instruction.
        if (origin != origins_.end() && origin->line == i) {
            filter.SetOffset(origin->offset);
            offset = origin->offset;
            ++origin;
            continue;
        }
        if (assembled && whole != wholeLines_.end() && whole->first == i) {
            filter.AddInstruction(whole->second, lineSizes_[i]);
            ++whole;
        } else {
            record.Reuse(lines_[i].user, lines_[i].Text());
            if (assembled) {
                // The records of a line start where those of the line before end; an empty run
                // adds no item to the record.
                const std::uint32_t from = i > 0 ? codeEnds_[i - 1] : 0;
                if (codeEnds_[i] > from) record.AppendRecords(lineSizes_[i], code_.data() + from, code_.data() + codeEnds_[i]);
            }
            filter.AddInstruction(record, lineSizes_[i]);
        }
        offset += lineSizes_[i];
    }
    // Statements recorded after the last line carry the line count as their index, which the loop
    // does not reach.
    statementsAt(lines_.size());
    // Blocks still open after the last emitted statement are filed under the number of entries,
    // one past the last valid index.
    if (withStatements)
        for (const auto& mark : ends[statements_.size()])
            filter.EndBlock(*mark.block, static_cast<std::uint32_t>(mark.outline), static_cast<std::uint32_t>(mark.instance));
    // Covers what is attached to the end offset, unless the last round already emitted that
    // offset. For a part without lines this is the only emission, at offset 0.
    if (!emittedAny || offset != lastOffset) EmitAtOffset(filter, offset);
    // A call recorded after the last line still belongs to the part's function.
    for (; call != calls_.end(); ++call)
        filter.AddCall(*call->caller, call->callerFrame, call->callee, call->calleeFrame);
    EmitLabels(filter, labels, lines_.size());
}

// Sizes of 2, an origin to 10 and 3 give the offsets 0, 10, 10, 13: the origin line itself already
// has the new offset.
std::vector<std::uint32_t> OgSegmentPartConcrete::LineOffsets() const {
    std::vector<std::uint32_t> offsets;
    offsets.reserve(lines_.size() + 1);
    std::uint32_t running = 0;
    auto origin = origins_.begin();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (origin != origins_.end() && origin->line == i) {
            running = origin->offset;
            ++origin;
            offsets.push_back(running);
            continue;
        }
        offsets.push_back(running);
        running += lineSizes_[i];
    }
    // The extra entry gives an offset to labels, calls and locations recorded after the last line.
    offsets.push_back(running);
    return offsets;
}
