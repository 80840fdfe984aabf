/*
 * Builds a listing in which source lines stand next to the code made from them. Text is gathered
 * in current_ and cut into chunks_ at the source positions of blocks and statements; FlushChunks
 * then has walker_ list the source up to a chunk's position before it writes the chunk's text. A
 * new segment part that is not excluded forces such a flush, and the destructor does the last one,
 * lists the rest of the source and may add the size tables. For those, DefineSymbol and
 * BeginSegmentPart collect functions, part names and parts along the way.
 */
#include "core/compiler_core/src/output/OgCompilerListingFilter.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/console/MsMessage.h"
#include "ToolUtil/general/DiFile.h"
#include "ToolUtil/general/GeTextTable.h"
#include "core/compiler_core/src/ir/DiBlock.h"
#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/message/MsMessageFormatter.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgAsmLineRecord.h"
#include "core/compiler_core/src/output/OgDeclarationComment.h"
#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/output/OgModuleLabels.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"
#include "core/compiler_core/src/output/OgSetupAccessor.h"

namespace {

using Cell = GeTextTable::Cell;

constexpr char kCodeLineStart[] = "   \\   ";
constexpr std::size_t kCodeIndent = 18;
constexpr std::size_t kLineNumberWidth = 7;
// A name longer than this gets a row of its own in the tables.
constexpr std::size_t kNameWidth = 30;

std::string Hex(std::uint32_t value) {
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

Cell Number(std::uint64_t value) { return Cell(std::to_string(value) + " ", GeTextTable::kRight); }

// Adds a row whose first cell is a name: a long name stands alone on a row that spans the
// table, and the numbers follow on the next row.
void AddRow(GeTextTable& table, const std::string& name, std::vector<Cell> numbers, int columns) {
    // A name of 30 characters still shares its row with the numbers, one of 31 does not. The blank
    // cell then takes the name's place, so that the numbers stay in their columns.
    if (name.size() > kNameWidth) {
        Cell alone(name);
        alone.columnSpan = columns;
        table.Rows().push_back({alone});
        numbers.insert(numbers.begin(), Cell(std::string(kNameWidth, ' ')));
    } else {
        numbers.insert(numbers.begin(), Cell(name));
    }
    table.Rows().push_back(std::move(numbers));
}

// An instruction's listing text without the assembler's leading control byte.
std::string ListingText(const std::string& text) {
    // The cast keeps bytes from 0x80 up, which are negative where char is signed, from passing as
    // control characters.
    if (!text.empty() && static_cast<unsigned char>(text.front()) < ' ')
        return text.substr(1);
    return text;
}

}  // namespace

// A C source line: the file's name before its first line, the line number in seven columns,
// the source indent, the text.
class OgCompilerListingFilter::SourceLines final : public OgListingFilter {
public:
    explicit SourceLines(std::string indent) : indent_(std::move(indent)) {}
    void WriteSourceLine(std::ostream& stream, const std::string& text, const DiFile* file,
                         std::uint32_t line) override {
        if (line == 1 && file != nullptr)
            stream << file->Name() << '\n';
        stream << std::setw(kLineNumberWidth) << line << indent_ << text << '\n';
    }
    void WriteMarkerLine(std::ostream& stream, const std::string& marker) override {
        stream << std::string(kLineNumberWidth, ' ') << indent_ << marker << '\n';
    }

private:
    std::string indent_;
};

// The console's own forms of a diagnostic.
class OgCompilerListingFilter::Diagnostics final : public OgDiagnosticWriter {
public:
    void UnderLine(const MsMessage& message, std::ostream& stream) const override {
        Formatter().DiagnosticHead(message, stream);
    }
    void WithPosition(const MsMessage& message, std::ostream& stream) const override {
        Formatter().PositionPrefix(message.Range(), stream);
        Formatter().DiagnosticHead(message, stream);
    }

private:
    static const MsMessageFormatter& Formatter() {
        static const MsMessageFormatter fallback;
        // Looked up at each call, so a formatter set on the console later is picked up; until then
        // the default one serves.
        const MsMessageFormatter* formatter = MsConsole::Instance().GetFormatter();
        return formatter != nullptr ? *formatter : fallback;
    }
};

OgCompilerListingFilter::OgCompilerListingFilter(std::ostream& out, std::string header, const Options& options,
                                                 const OgMessageHandler* messages, OgModuleLabels& labels,
                                                 const OgModuleFunctionsQuery& functions,
                                                 const OgSettingsConcrete& settings, DiSourcePosition sourceStart,
                                                 OgListingSourceWalker::LineText lineText)
    : out_(out),
      header_(std::move(header)),
      options_(options),
      labels_(labels),
      functions_(functions),
      settings_(settings),
      sourceLines_(std::make_unique<SourceLines>(std::string(options.pureAssembly ? 1 : 10, ' '))),
      diagnostics_(std::make_unique<Diagnostics>()),
      chunks_(1) {
    walker_ = std::make_unique<OgListingSourceWalker>(out_, *sourceLines_, options_.includedLines, sourceStart,
                                                      std::move(lineText), messages, diagnostics_.get());
}

// The order matters: the last chunks need the source listed just up to their positions, so they go
// before ListAll puts out the remainder, and the tables follow the whole text. Unless noErrors is
// set, the listing ends after the source.
OgCompilerListingFilter::~OgCompilerListingFilter() {
    FlushChunks();
    walker_->ListAll();
    if (!options_.noErrors)
        return;
    if (settings_.stackUsageTable) {
        WriteStackUsage();
        out_ << '\n';
    }
    WriteSegmentPartSizes();
    out_ << '\n';
}

void OgCompilerListingFilter::BeginModule(const std::string&, bool) { out_ << header_; }

std::string OgCompilerListingFilter::CodeLineStart() const {
    return kCodeLineStart + std::string(options_.pureAssembly ? 0 : kCodeIndent, ' ');
}

// The text gathered so far belongs to the chunk before; the position applies to what is added from
// now on. So a statement has to be announced before its instructions.
void OgCompilerListingFilter::NewChunk(const DiSourcePosition& position) {
    chunks_.back().text = current_.str();
    current_.str(std::string());
    chunks_.push_back(Chunk{position, true, std::string()});
}

void OgCompilerListingFilter::FlushChunks() {
    chunks_.back().text = current_.str();
    current_.str(std::string());
    // The first chunk has no position and holds what came before the first block or statement,
    // such as the segment heading, so it stays in front and is left out of the sort. Chunks at the
    // same position are ordered by their text.
    if (options_.nonSequential)
        std::stable_sort(chunks_.begin() + 1, chunks_.end(), [](const Chunk& a, const Chunk& b) {
            if (a.position < b.position) return true;
            if (b.position < a.position) return false;
            return a.text < b.text;
        });
    for (const Chunk& chunk : chunks_) {
        if (chunk.hasPosition)
            walker_->ListTo(chunk.position);
        out_ << chunk.text;
    }
    // One chunk without a position is left, because NewChunk and the next flush write to
    // chunks_.back().
    chunks_.assign(1, Chunk{});
}

void OgCompilerListingFilter::DefineSymbol(OgAsmLabel& label, OgSegmentPart* part, std::int32_t value,
                                           const OgSymbolInfo& info, bool) {
    // A label with a name part is not taken for the symbol itself: it adds no function to the
    // stack table and stands under its own label name.
    const quillc::PaSymbol* symbol = info.namePart.empty() ? info.symbol : nullptr;
    if (symbol != nullptr && symbol->AsFunctionSymbol() != nullptr)
        functionSymbols_.push_back(symbol);
    // The part is named after its lowest symbol, the first one on a tie: with the values 4, 0 and
    // 0 the second symbol's name is kept.
    auto& entry = partNames_[part];
    if (!entry.first.empty() && value >= entry.second)
        return;
    entry.second = value;
    entry.first = symbol != nullptr && !symbol->IsUnnamed() ? symbol->Name() : label.Name();
}

bool OgCompilerListingFilter::BeginSegmentPart(OgSegmentPart& part, bool excluded, const std::string& attributes) {
    // Excluded parts are recorded too, as WriteSegmentPartSizes counts them under Others.
    parts_.emplace_back(&part, excluded);
    if (excluded)
        return false;
    // Ends the text of the part before, so that sorting does not mix the chunks of two parts; the
    // heading below then falls into the fresh first chunk.
    FlushChunks();
    if (options_.withCode && !functions_.IsFrameSegment(part.Name()))
        current_ << '\n' << CodeLineStart() << "            In segment " << part.Name() << attributes << '\n';
    return true;
}

bool OgCompilerListingFilter::BeginRelocatableSegment(OgSegmentPart& part, std::uint32_t alignment, std::uint32_t,
                                                      std::uint8_t placement, bool root, bool excluded) {
    // An alignment of 4 on a root part with no special placement gives ", align 4, root"; an
    // alignment of 0 adds no text.
    std::string attributes;
    if (alignment != 0)
        attributes += ", align " + std::to_string(alignment);
    if (placement == OgSegmentPart::kKeepWithNext)
        attributes += ", keep-with-next";
    else if (placement == OgSegmentPart::kAlignSorted)
        attributes += ", align-sorted";
    if (root)
        attributes += ", root";
    return BeginSegmentPart(part, excluded, attributes);
}

bool OgCompilerListingFilter::BeginAbsoluteSegment(OgSegmentPart& part, std::uint32_t address, bool root,
                                                   bool excluded) {
    return BeginSegmentPart(part, excluded, ", at 0x" + Hex(address) + (root ? ", root" : ""));
}

bool OgCompilerListingFilter::BeginCommonSegment(OgSegmentPart& part, std::uint32_t, std::uint32_t offset, bool root,
                                                 bool excluded) {
    return BeginSegmentPart(part, excluded, ", offset 0x" + Hex(offset) + (root ? ", root" : ""));
}

// A block opens a chunk at its statement's start, and EndBlock one at its end, so the code that
// follows either event is listed at that place. Where outline is not 0, the code stays in the
// current chunk.
void OgCompilerListingFilter::BeginBlock(const DiBlock& block, std::uint32_t outline, std::uint32_t) {
    if (outline == 0 && block.BlockStatement() != nullptr)
        NewChunk(block.BlockStatement()->SourceRange().Start());
}

void OgCompilerListingFilter::EndBlock(const DiBlock& block, std::uint32_t outline, std::uint32_t) {
    if (outline == 0 && block.BlockStatement() != nullptr)
        NewChunk(block.BlockStatement()->SourceRange().End());
}

void OgCompilerListingFilter::AddStatement(const DiStatement& statement) {
    // Inlined code lists nothing: its lines belong to the function it came from.
    if (statement.InlineInstance() == 0)
        NewChunk(statement.SourceRange().End());
}

void OgCompilerListingFilter::DefineLabelHere(OgAsmLabel& label) {
    if (!options_.withCode)
        return;
    if (const quillc::PaSymbol* symbol = labels_.SymbolOf(label); symbol != nullptr && OgNeedsDeclarationComment(*symbol)) {
        current_ << kCodeLineStart;
        symbol->PrintDeclaration(current_);
        current_ << '\n';
    }
    current_ << CodeLineStart() << label.AsmName() << ":\n";
}

void OgCompilerListingFilter::AddInstruction(const OgAsmLineRecord& line, std::uint32_t) {
    if (!options_.withCode)
        return;
    // Indented text is brought to a column of at least 8: a leading tab becomes 8 spaces, and 3
    // leading spaces get 5 more. Text that starts in the first column is left as it is.
    if (options_.pureAssembly) {
        std::string text = line.Text();
        if (!text.empty() && text.front() == '\t') {
            text.replace(0, 1, std::string(8, ' '));
        } else if (!text.empty() && text.front() == ' ') {
            const std::size_t first = text.find_first_not_of(' ');
            if (first != std::string::npos && first < 8)
                text.insert(0, 8 - first, ' ');
        }
        current_ << kCodeLineStart << text << '\n';
        return;
    }
    for (const OgAsmLineItem& item : line.Items()) {
        const std::string text = ListingText(item.text);
        if (text.empty())
            continue;
        // Further lines of a listing text stand under the code of its first line.
        const std::size_t space = text.find(' ');
        // The column of the second word, which further lines are lined up with: in "0000 4B12" the
        // space is at 4 and the code at 5. With no second word, 11 is used.
        const std::size_t code = space == std::string::npos ? std::string::npos : text.find_first_not_of(' ', space);
        const std::string indent(code == std::string::npos ? 11 : code, ' ');
        std::size_t start = 0;
        // Splits the text at line breaks. If "0000 4B12" is followed by a line "  70", the first
        // is written as it is and the second becomes five spaces and "70". A text that ends in a
        // break gives one more line, of the indent alone.
        for (bool first = true; start <= text.size(); first = false) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            std::string piece = text.substr(start, end - start);
            // For a blank piece, min turns npos into the piece's length, so that substr gives an
            // empty string instead of throwing.
            if (!first)
                piece = indent + piece.substr(std::min(piece.find_first_not_of(' '), piece.size()));
            current_ << kCodeLineStart << piece << '\n';
            start = end + 1;
        }
    }
}

void OgCompilerListingFilter::WriteStackUsage() {
    if (functionSymbols_.empty())
        return;
    std::vector<const OgFrameKind*> kinds;
    // A null from FrameKind ends the loop. Static kinds get no column, and since the rows below go
    // through the same list, their numbers match the header.
    for (std::size_t i = 0; const OgFrameKind* kind = functions_.FrameKind(i); ++i)
        if (!kind->IsStatic())
            kinds.push_back(kind);
    GeTextTable::Row header{Cell("Function")};
    for (const OgFrameKind* kind : kinds)
        header.emplace_back(kind->Segment().name, GeTextTable::kRight);
    GeTextTable table(header);
    const int columns = static_cast<int>(header.size());
    std::vector<const quillc::PaSymbol*> functions = functionSymbols_;
    std::stable_sort(functions.begin(), functions.end(),
                     [](const quillc::PaSymbol* a, const quillc::PaSymbol* b) { return a->Name() < b->Name(); });
    for (const quillc::PaSymbol* function : functions) {
        const OgAsmLabel* label = labels_.FindSymbolLabel(*function);
        std::vector<Cell> sums;
        // The sum of ArgFrame and LocMax for the kind, with one operand widened first so that the
        // addition is done in 64 bits.
        for (const OgFrameKind* kind : kinds)
            sums.push_back(Number(std::uint64_t{functions_.ArgFrame(label).Find(kind->Index())} +
                                  functions_.LocMax(label).Find(kind->Index())));
        AddRow(table, function->Name(), std::move(sums), columns);
        for (auto [call, end] = functions_.Calls(label); call != end; ++call) {
            std::string name = "  -> ";
            if (call->callee == nullptr) {
                name += "  Indirect call";
            } else {
                const quillc::PaSymbol* callee = labels_.SymbolOf(*call->callee);
                name += callee != nullptr ? callee->Name() : call->callee->Name();
            }
            if (!call->position.IsNone())
                name += " [line " + std::to_string(call->position.Line()) + "]";
            std::vector<Cell> frames;
            for (const OgFrameKind* kind : kinds)
                frames.push_back(Number(std::uint64_t{call->callerFrame.Find(kind->Index())} +
                                        call->calleeFrame.Find(kind->Index())));
            AddRow(table, name, std::move(frames), columns);
        }
    }
    out_ << "\n   Maximum stack usage in bytes:\n\n";
    table.Print(out_, 1, 0, 5);
}

void OgCompilerListingFilter::WriteSegmentPartSizes() {
    GeTextTable table({Cell("Function/Label"), Cell("Bytes")});
    std::uint64_t others = 0;
    // Parts that are excluded or that no symbol named are added up under Others: two such parts of
    // 6 and 10 bytes give one row of 16, and a total of 0 gives no row.
    for (const auto& [part, excluded] : parts_) {
        const auto named = partNames_.find(part);
        if (excluded || named == partNames_.end())
            others += part->Size();
        else
            AddRow(table, named->second.first, {Number(part->Size())}, 2);
    }
    if (others != 0)
        table.Rows().push_back({Cell(" Others "), Number(others)});
    out_ << "\n   Segment part sizes:\n\n";
    table.Print(out_, 1, 0, 5);
}
