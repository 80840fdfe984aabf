/*
 * Writes a module as an assembler source file, with C source lines as comments between the
 * instructions when asked. Text is gathered in separate streams, because declarations must precede
 * code that is only known later: externals and symbols collect in a pending stream that EndSymbols
 * moves into the declarations, while segments, labels and instructions go to the body. The header
 * is written at construction and the rest by the destructor, in the order declarations, call
 * frames, body. The source walker writes into the body too, so source lines land just where the
 * code has got to.
 */
#include "core/compiler_core/src/output/OgAssemblerListingFilter.h"

#include <algorithm>
#include <cctype>
#include <iomanip>

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/general/DiFile.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "core/compiler_core/src/ir/DiBlock.h"
#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgAsmLineRecord.h"
#include "core/compiler_core/src/output/OgAssemblerInterface.h"
#include "core/compiler_core/src/output/OgDeclarationComment.h"
#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/output/OgModuleLabels.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"
#include "core/compiler_core/src/output/OgSetupAccessor.h"
#include "core/compiler_core/src/ir/PaSymbol.h"

namespace {

constexpr int kColumn = 8;  // directives are indented to it, source text starts in it

std::string Hex(std::uint32_t value) {
    std::ostringstream text;
    text << std::hex << std::nouppercase << value;
    return text.str();
}

// The value must not be zero, or the loop would never end; AlignmentSuffix checks for that first.
int LowestBit(std::uint32_t value) {
    int bit = 0;
    while ((value & 1u) == 0) {
        value >>= 1;
        ++bit;
    }
    return bit;
}

}  // namespace

// Writes a C source line as a comment, its number right-aligned so the text starts in the
// source column, and the file's name before its first line.
class OgAssemblerListingFilter::SourceLines final : public OgListingFilter {
public:
    explicit SourceLines(const std::string& prefix) : prefix_(prefix) {}
    void WriteSourceLine(std::ostream& stream, const std::string& text, const DiFile* file,
                         std::uint32_t line) override {
        if (line == 1 && file != nullptr)
            stream << prefix_ << ' ' << file->Name() << '\n';
        // With a two-character prefix the width is 8 - 2 - 2 = 4, so prefix, space, number and
        // space fill eight columns. A prefix of six characters or more leaves no padding, and a
        // number wider than the field pushes the text to the right.
        const int width = std::max(0, kColumn - static_cast<int>(prefix_.size()) - 2);
        stream << prefix_ << ' ' << std::setw(width) << line << ' ' << text;
        // A comment that ends in a backslash would continue on the next line.
        if (!text.empty() && text.back() == '\\')
            stream << ' ';
        stream << '\n';
    }
    // A comment whose caret stands under the column of the source text above.
    void WriteMarkerLine(std::ostream& stream, const std::string& marker) override {
        const int width = std::max(0, kColumn - static_cast<int>(prefix_.size()) - 2);
        stream << prefix_ << ' ' << std::string(width, ' ') << ' ' << marker << '\n';
    }

private:
    // Refers to the owning filter's prefix, so this object must not outlive that filter.
    const std::string& prefix_;
};

OgAssemblerListingFilter::OgAssemblerListingFilter(const Options& options, OgModuleLabels& labels,
                                                   const OgModuleFunctionsQuery& functions,
                                                   OgAssemblerInterface* assembler, const OgSettingsConcrete& settings,
                                                   const std::map<std::string, std::string>& runtimeModel,
                                                   const std::string& header, std::ostream& out,
                                                   DiSourcePosition sourceStart,
                                                   OgListingSourceWalker::LineText lineText)
    : options_(options),
      labels_(labels),
      functions_(functions),
      assembler_(assembler),
      settings_(settings),
      runtimeModel_(runtimeModel),
      prefix_(settings.commentPrefix),
      out_(out),
      sourceLines_(std::make_unique<SourceLines>(prefix_)) {
    // The walker gets body_ rather than the output stream, which keeps the source lines in step
    // with the code that is still being buffered.
    walker_ = std::make_unique<OgListingSourceWalker>(body_, *sourceLines_, options_.includedLines, sourceStart,
                                                      std::move(lineText));
    out_ << header;
}

// Source lines after the last listed position are flushed into the body first, since body_ is
// copied to the output only at the end. Nothing but the header reaches the output before this
// runs.
OgAssemblerListingFilter::~OgAssemblerListingFilter() {
    if (options_.withSource)
        walker_->ListAll();
    out_ << declarations_.str();
    out_ << callFrames_.str();
    if (!options_.fullFile)
        out_ << '\n';
    out_ << body_.str();
}

std::string OgAssemblerListingFilter::Word(std::uint8_t directive) const { return settings_.directiveWords[directive]; }

std::string OgAssemblerListingFilter::AsmName(const std::string& name) const {
    if (assembler_ != nullptr)
        if (std::optional<std::string> quoted = assembler_->QuoteSymbol(name))
            return *quoted;
    return name;
}

std::string OgAssemblerListingFilter::SegmentName(const std::string& name) const {
    // A segment named like one of the module's labels (a C function called CODE) is written
    // between back quotes: the assembler then takes it as the segment's name even where a
    // public or external symbol has the same spelling.
    if (!labels_.HasLabelNamed(name))
        return AsmName(name);
    std::string quoted = "`";
    // A back quote or backslash inside the name is escaped, so A`B is written as `A\`B`.
    for (const char c : name) {
        if (c == '`' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "`";
}

// True only when the assembler had to respell the name and the name is one of its own words. The
// test reads AsmName, which also marks the label as used.
bool OgAssemblerListingFilter::NeedsColonForm(OgAsmLabel& label) const {
    // quilla takes a directive's name in the label field as the directive, even between back
    // quotes; written with the colon right after it, a plain word is a label.
    return label.AsmName() != label.Name() && assembler_ != nullptr && assembler_->IsAssemblerName(label.Name());
}

// Text that already starts with white space or with the comment prefix is written as it stands;
// other text is indented by eight blanks.
void OgAssemblerListingFilter::WriteLine(const std::string& text, std::ostream& stream) const {
    const bool asIs = (!text.empty() && std::isspace(static_cast<unsigned char>(text[0]))) ||
                      text.compare(0, prefix_.size(), prefix_) == 0;
    if (!asIs)
        stream << std::setw(kColumn) << ' ';
    stream << text << '\n';
}

// The stream is made on first use, so a null pending_ means that no external or symbol has been
// written since the last EndSymbols.
std::ostringstream& OgAssemblerListingFilter::Pending() {
    if (!pending_)
        pending_ = std::make_unique<std::ostringstream>();
    return *pending_;
}

// The runtime model attributes appear only in a full file, one line for each entry in the key
// order of the map.
void OgAssemblerListingFilter::BeginModule(const std::string& moduleName, bool programModule) {
    WriteLine(Word(programModule ? kOgDirName : kOgDirModule) + " " + AsmName(moduleName), declarations_);
    declarations_ << '\n';
    if (!options_.fullFile || runtimeModel_.empty())
        return;
    for (const auto& [key, value] : runtimeModel_)
        WriteLine(Word(kOgDirRtModel) + " \"" + key + "\", \"" + value + "\"", declarations_);
    declarations_ << '\n';
}

void OgAssemblerListingFilter::EndModule(bool lastModule, bool hasEntry, OgAsmLabel* entryLabel,
                                         std::int32_t entryOffset) {
    std::string line = Word(lastModule ? kOgDirEnd : kOgDirEndMod);
    if (hasEntry) {
        line += ' ';
        if (entryLabel == nullptr)
            line += std::to_string(entryOffset);
        else {
            // An offset of zero adds nothing to the label, 4 gives "label + 4" and -4 gives "label
            // - 4".
            line += entryLabel->AsmName();
            if (entryOffset > 0)
                line += " + " + std::to_string(entryOffset);
            else if (entryOffset < 0)
                line += " - " + std::to_string(-static_cast<std::int64_t>(entryOffset));
        }
    }
    body_ << '\n';
    WriteLine(line, body_);
}

void OgAssemblerListingFilter::DeclareSegment(OgSegmentPart* part, bool last) {
    if (part != nullptr) {
        // While the flag is set, WriteSegmentLine sends the segment's line to the declarations
        // instead of the body. The old value is put back afterwards, so that later segment starts
        // go to the body again.
        const bool previous = directiveMode_;
        directiveMode_ = true;
        part->BeginInFilter(*this);
        directiveMode_ = previous;
    }
    if (last)
        declarations_ << '\n';
}

// Segments that hold function frames are declared but never opened in the body. An unknown type is
// reported as an internal error before the type's name is looked up, and no segment line is
// written.
void OgAssemblerListingFilter::WriteSegmentLine(OgSegmentPart& part, const std::string& word,
                                                const std::string& attributes) {
    if (!directiveMode_ && functions_.IsFrameSegment(part.Name()))
        return;
    std::ostream& target = directiveMode_ ? declarations_ : body_;
    if (!directiveMode_)
        target << '\n';
    const std::int32_t type = part.SegmentType();
    if (type < 0 || type >= OgSegmentConstants::kTypeCount) {
        MsConsole::Instance().InternalError("Output generator", "Unknown segment type: " + std::to_string(type));
        return;
    }
    WriteLine(word + " " + SegmentName(part.Name()) + ":" + OgSegmentConstants::AsmName(type) + attributes, target);
}

namespace {

std::string RootSuffix(bool root) { return root ? ":ROOT" : ":NOROOT"; }

// The assembler takes the alignment as a power of two: 1 gives "(0)" and 8 gives "(3)". Zero gives
// no suffix at all.
std::string AlignmentSuffix(std::uint32_t alignment) {
    return alignment == 0 ? std::string() : "(" + std::to_string(LowestBit(alignment)) + ")";
}

}  // namespace

bool OgAssemblerListingFilter::BeginRelocatableSegment(OgSegmentPart& part, std::uint32_t alignment, std::uint32_t,
                                                       std::uint8_t placement, bool root, bool) {
    // The suffixes follow the segment type in a fixed order: placement, root, alignment. A sorted,
    // non-root part aligned to 4 ends in ":SORT:NOROOT(2)"; a placement other than the two tested
    // adds nothing.
    const char* placementSuffix = placement == OgSegmentPart::kAlignSorted ? ":SORT"
                                  : placement == OgSegmentPart::kPlain     ? ":REORDER"
                                                                           : "";
    WriteSegmentLine(part, Word(kOgDirRseg), placementSuffix + RootSuffix(root) + AlignmentSuffix(alignment));
    return true;
}

bool OgAssemblerListingFilter::BeginAbsoluteSegment(OgSegmentPart& part, std::uint32_t address, bool root, bool) {
    // The leading zero keeps an address that begins with a letter from reading as a name: 0xff00
    // becomes "0ff00H".
    WriteSegmentLine(part, Word(kOgDirAsegn), RootSuffix(root) + ",0" + Hex(address) + "H");
    return true;
}

bool OgAssemblerListingFilter::BeginCommonSegment(OgSegmentPart& part, std::uint32_t alignment, std::uint32_t offset,
                                                  bool root, bool) {
    WriteSegmentLine(part, Word(kOgDirCommon), RootSuffix(root) + AlignmentSuffix(alignment));
    WriteLine(Word(kOgDirOrg) + " " + std::to_string(offset), body_);
    return true;
}

void OgAssemblerListingFilter::WriteFrameLines(std::uint8_t directive, const OgFrameTable& frames,
                                               std::ostream& stream) {
    // A null kind ends the list of frame kinds. Kinds for which the table holds no size, or zero,
    // get no line.
    for (std::size_t i = 0; const OgFrameKind* kind = functions_.FrameKind(i); ++i) {
        const std::uint32_t size = frames.Find(kind->Index());
        if (size != 0)
            WriteLine(Word(directive) + " " + kind->Segment().name + ", " + std::to_string(size) + ", " +
                          (kind->IsStatic() ? "STATIC" : "STACK"),
                      stream);
    }
}

// Only a full file has these lines, and only for labels that the module's function table knows.
// The argument frame is always among them, the local frame only where the caller asks for it, as
// for defined symbols but not for externals.
void OgAssemblerListingFilter::WriteFunctionLines(OgAsmLabel& label, bool withLocalFrame, std::ostream& stream) {
    if (!options_.fullFile || !functions_.IsKnown(&label))
        return;
    const std::uint32_t attributes = functions_.AttributeWord(&label);
    WriteLine(Word(kOgDirFunction) + " " + label.AsmName() + ",0" + Hex(attributes) + "H", stream);
    WriteFrameLines(kOgDirArgFrame, functions_.ArgFrame(&label), stream);
    if (withLocalFrame)
        WriteFrameLines(kOgDirLocFrame, functions_.LocMax(&label), stream);
}

void OgAssemblerListingFilter::DeclareExtern(OgAsmLabel& label, std::int32_t, const OgSymbolInfo&) {
    WriteLine(Word(kOgDirExtern) + " " + label.AsmName(), Pending());
    WriteFunctionLines(label, false, Pending());
}

void OgAssemblerListingFilter::EndExterns() {
    // The blank line closes the group of externals, and is left out when nothing is pending.
    if (pending_)
        *pending_ << '\n';
}

// A symbol without a segment part is a plain value, so it is defined right here by an equate. One
// with a part gets only its public and function lines here; DefineLabelHere writes the label
// itself in the body.
void OgAssemblerListingFilter::DefineSymbol(OgAsmLabel& label, OgSegmentPart* part, std::int32_t value,
                                            const OgSymbolInfo&, bool isPublic) {
    std::ostream& stream = Pending();
    if (isPublic) {
        const std::uint8_t weak = part != nullptr ? part->WeakKind() : 0;
        const std::uint8_t word = weak == 1 ? kOgDirPubWeak : weak == 2 ? kOgDirMultWeak : kOgDirPublic;
        WriteLine(Word(word) + " " + label.AsmName(), stream);
    }
    WriteFunctionLines(label, true, stream);
    if (part == nullptr) {
        std::string name = NeedsColonForm(label) ? label.Name() + ":" : label.AsmName();
        // Short names are padded to seven characters, and the blank that follows puts the
        // directive in column eight. Longer names are followed by a single blank.
        if (name.size() < kColumn - 1)
            name.resize(kColumn - 1, ' ');
        stream << name << ' ' << Word(kOgDirEqu) << ' ' << value << '\n';
    }
}

// Text left pending reaches the file only through this call, so it must come after the last
// external and symbol.
void OgAssemblerListingFilter::EndSymbols() {
    if (pending_) {
        declarations_ << pending_->str();
        pending_.reset();
    }
}

void OgAssemblerListingFilter::ListSourceTo(const DiSourcePosition& position) {
    if (options_.withSource)
        walker_->ListTo(position);
}

namespace {

// From the earliest start to the latest end of a step's ranges.
std::pair<DiSourcePosition, DiSourcePosition> Span(const DiSourceStep& step) {
    // A step without ranges gives two default positions.
    DiSourcePosition start, end;
    for (int i = 0; i < step.RangeCount(); ++i) {
        const DiSourceRange range = step.Range(i);
        if (i == 0 || range.Start() < start)
            start = range.Start();
        if (i == 0 || end < range.End())
            end = range.End();
    }
    return {start, end};
}

}  // namespace

// Opening a block lists the source up to where its statement starts, and closing it lists up to
// where that statement ends. Lines between the two are thus left for the statements inside.
// Inlined blocks and blocks without a statement list nothing.
void OgAssemblerListingFilter::BeginBlock(const DiBlock& block, std::uint32_t inlined, std::uint32_t) {
    if (inlined == 0 && block.BlockStatement() != nullptr)
        ListSourceTo(Span(*block.BlockStatement()).first);
}

void OgAssemblerListingFilter::EndBlock(const DiBlock& block, std::uint32_t inlined, std::uint32_t) {
    if (inlined == 0 && block.BlockStatement() != nullptr)
        ListSourceTo(Span(*block.BlockStatement()).second);
}

void OgAssemblerListingFilter::AddStatement(const DiStatement& statement) {
    // Code of an inlined body lists nothing: its lines belong to the function it came from.
    if (statement.InlineInstance() == 0)
        ListSourceTo(Span(statement).second);
}

void OgAssemblerListingFilter::SetOffset(std::uint32_t offset) {
    WriteLine(Word(kOgDirOrg) + " " + std::to_string(offset), body_);
}

void OgAssemblerListingFilter::DefineLabelHere(OgAsmLabel& label) {
    const quillc::PaSymbol* symbol = labels_.SymbolOf(label);
    if (symbol != nullptr && OgNeedsDeclarationComment(*symbol)) {
        std::ostringstream declaration;
        symbol->PrintDeclaration(declaration);
        body_ << prefix_ << ' ' << declaration.str() << '\n';
    }
    // The colon follows the name directly, which is what lets a directive's word stand as a label
    // in its plain spelling.
    body_ << (NeedsColonForm(label) ? label.Name() : label.AsmName()) << ":\n";
}

void OgAssemblerListingFilter::AddInstruction(const OgAsmLineRecord& line, std::uint32_t size) {
    WriteLine(line.Text(), body_);
    // The directives object exists only after the first call-frame block. It is advanced by the
    // instruction's size after the line is written, so what it adds to the body follows that
    // instruction.
    if (directives_) directives_->Advance(size, body_);
}

// The basic assembler file carries no call-frame information.
void OgAssemblerListingFilter::WriteCallFrameInfo(const OgCallFrameInfo& info) {
    if (!options_.fullFile) return;
    // One object serves all blocks of the module. Its callbacks capture this filter, so they share
    // its indentation and quoting and are valid only while it lives.
    if (!directives_)
        directives_ = std::make_unique<OgCallFrameInfoDirectives>(
            Word(kOgDirCfi), [this](const std::string& text, std::ostream& out) { WriteLine(text, out); },
            [this](const std::string& name) { return AsmName(name); });
    directives_->BeginBlock(info, callFrames_, body_);
}

// Records a call for a full file: the two labels, then the caller's local frames and the callee's
// argument frames. Without a callee label the line names the caller alone, but both sets of frame
// lines are still written.
void OgAssemblerListingFilter::AddCall(OgAsmLabel& caller, const OgFrameTable& callerFrames, OgAsmLabel* callee,
                                       const OgFrameTable& calleeFrames) {
    if (!options_.fullFile)
        return;
    std::string line = Word(kOgDirFunCall) + " " + caller.AsmName();
    if (callee != nullptr)
        line += ", " + callee->AsmName();
    WriteLine(line, body_);
    WriteFrameLines(kOgDirLocFrame, callerFrames, body_);
    WriteFrameLines(kOgDirArgFrame, calleeFrames, body_);
}
