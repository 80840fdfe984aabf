/*
 * Decodes line-number programs of versions 2 and 3, and a second format of tagged statement
 * records, into source positions and statement steps. For the former, ReadUnit parses the header
 * and RunProgram executes the opcodes, handing each row to a RowVisitor, so one decoder serves two
 * passes. The first pass, CreateSourceLineSequence, builds the file table and the sequence of
 * source lines; the second, ReadLineInfo, needs that result to turn file, line and column into
 * positions. ReadNorvikLineInfo needs the same sequence for its records. The readers share the
 * caller's cursor, narrow its limit to the unit at hand and put the old limit back when they
 * return normally.
 */
#include "debugger/kernel/dwarf/ElfLineInfoReader.h"

#include <algorithm>
#include <cstring>

#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "debugger/kernel/dwarf/DwarfCursor.h"
#include "debugger/kernel/dwarf/DwarfInternalError.h"
#include "debugger/kernel/model/OgStatementInfo.h"
#include "debugger/kernel/model/OgStatementStep.h"
#include "debugger/kernel/tavro/GeInternText.h"
#include "debugger/kernel/tavrostatements/OgTavroStatementInfo.h"
#include "debugger/kernel/tavro/TvInternalError.h"
#include "debugger/kernel/tavro/TvTypeRecord.h"

using namespace dbginfo;

namespace {

// An entry of the file table. The directory is an index into Header::directories, and the length,
// when nonzero, also serves MaxLineNosVisitor as a lower bound for the number of lines.
struct FileEntry {
    std::string name;
    std::uint32_t directory = 0;
    std::uint64_t time = 0;
    std::uint32_t length = 0;
};

struct Header {
    std::uint16_t version = 0;
    std::uint8_t minInstructionLength = 1;
    std::int8_t lineBase = 0;
    std::uint8_t lineRange = 1;
    std::uint8_t opcodeBase = 1;
    // Operand counts of the standard opcodes; the count for an opcode stands at index opcode - 1,
    // so there are opcodeBase - 1 of them.
    std::vector<std::uint8_t> standardLengths;
    // Index 0 is filled in advance here and in files, so the 1-based numbers of the program index
    // both tables directly. Directory 0 is the empty string and leaves a file name without a
    // prefix.
    std::vector<std::string> directories{std::string()};
    std::vector<FileEntry> files{FileEntry()};
};

// The registers of the row machine, with the values they have at the start of a sequence.
struct Row {
    std::uint32_t address = 0;
    std::uint32_t file = 1;
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    bool isStmt = true;
    bool basicBlock = false;
    bool endSequence = false;
    bool prologueEnd = false;
    bool epilogueBegin = false;
    std::uint32_t isa = 0;
};

// Receives what the row machine finds in one unit.
class RowVisitor {
public:
    virtual ~RowVisitor() = default;
    // The row is the machine's own register set and changes after the call, so a visitor that
    // needs it later must copy it.
    virtual void OnRow(const Row& row) = 0;
    virtual void BeginUnit(const Header& header) = 0;
    // The header can hold more files here than in BeginUnit, because the program itself may define
    // files while it runs.
    virtual void EndUnit(const Header& header) = 0;
};

FileEntry ReadFileEntry(DwarfCursor& cursor) {
    FileEntry entry;
    entry.name = cursor.ReadCString();
    entry.directory = cursor.ReadUleb32();
    entry.time = cursor.ReadUleb128();
    entry.length = cursor.ReadUleb32();
    return entry;
}

// Executes opcodes until the cursor reaches `end`. The header is not const because extended opcode
// 3 appends to its file table. `end` is tested only between opcodes; operands are bounded by the
// cursor limit that ReadUnit sets.
void RunProgram(DwarfCursor& cursor, Header& header, std::uint64_t end, RowVisitor& visitor) {
    Row row;
    while (cursor.Tell() < end) {
        const std::uint8_t opcode = cursor.ReadU8();
        if (opcode >= header.opcodeBase) {
            // A special opcode moves address and line together and emits a row. With opcodeBase
            // 13, lineBase -3, lineRange 12 and a minimum instruction length of 2, opcode 48 gives
            // adjusted 35: the address grows by 35 / 12 * 2 = 4 and the line by -3 + 35 % 12 = 8.
            const unsigned adjusted = opcode - header.opcodeBase;
            row.address += (adjusted / header.lineRange) * header.minInstructionLength;
            // The sum may be negative; cast to unsigned it wraps, and the addition then moves the
            // line backwards.
            row.line += static_cast<std::uint32_t>(header.lineBase + static_cast<int>(adjusted % header.lineRange));
            visitor.OnRow(row);
            // These three flags describe a single row and are cleared once it is emitted, while
            // isStmt, file, column and isa stay in force.
            row.basicBlock = row.prologueEnd = row.epilogueBegin = false;
            continue;
        }
        // Opcodes at or above opcodeBase were taken as special before this point. With an
        // opcodeBase of 10, opcodes 10 to 12 therefore never reach their cases here.
        switch (opcode) {
            case 0: {
                // The length counts the sub-opcode and its operands, so with length 0 there is no
                // sub-opcode to read.
                const std::uint64_t length = cursor.ReadUleb128();
                if (length == 0) break;
                // A huge length could wrap this sum, but the check that follows fails before
                // `next` is used.
                const std::uint64_t next = cursor.Tell() + length;
                if (length > end - cursor.Tell()) cursor.Fail("Extended line opcode runs past the unit");
                const std::uint8_t sub = cursor.ReadU8();
                if (sub == 1) {
                    // The closing row is emitted first, since its address marks the end of the
                    // sequence, and then the registers start afresh for the next one. Column 0 is
                    // treated as column 1 by SourceInfo::Impl::Position.
                    row.endSequence = true;
                    visitor.OnRow(row);
                    row = Row();
                    row.column = 0;
                } else if (sub == 2) {
                    // Addresses are kept in 32 bits; higher bits of a wider address are dropped.
                    row.address = static_cast<std::uint32_t>(cursor.GetAddress());
                } else if (sub == 3) {
                    // The new file takes the next free number, and later rows may refer to it at
                    // once.
                    header.files.push_back(ReadFileEntry(cursor));
                }
                // Going to the stated end passes over unknown sub-opcodes and over operand bytes
                // that were not read.
                cursor.Seek(next);
                break;
            }
            case 1:
                visitor.OnRow(row);
                row.basicBlock = row.prologueEnd = row.epilogueBegin = false;
                break;
            case 2: row.address += cursor.ReadUleb32() * header.minInstructionLength; break;
            case 3: row.line += static_cast<std::uint32_t>(cursor.ReadSleb128()); break;
            case 4: row.file = static_cast<std::uint32_t>(cursor.ReadUleb128()); break;
            case 5: {
                const auto column = static_cast<std::uint32_t>(cursor.ReadUleb128());
                // Column 0 means that no column is known; it becomes 1, the leftmost column.
                row.column = column == 0 ? 1 : column;
                break;
            }
            case 6: row.isStmt = !row.isStmt; break;
            case 7: row.basicBlock = true; break;
            // Advances the address as special opcode 255 would, but emits no row and leaves the
            // line alone. With opcodeBase 13, lineRange 12 and a minimum instruction length of 2
            // this is 242 / 12 * 2 = 40.
            case 8: row.address += ((255u - header.opcodeBase) / header.lineRange) * header.minInstructionLength; break;
            // This operand is a plain 16-bit number and, unlike that of opcode 2, is not scaled by
            // the minimum instruction length.
            case 9: row.address += cursor.ReadU16(); break;
            case 10: row.prologueEnd = true; break;
            case 11: row.epilogueBegin = true; break;
            case 12: row.isa = static_cast<std::uint32_t>(cursor.ReadUleb128()); break;
            default:
                // A standard opcode unknown to this switch can still be passed over, because the
                // header tells how many LEB128 operands follow it.
                if (static_cast<std::size_t>(opcode - 1) >= header.standardLengths.size())
                    cursor.Fail("Unknown CFI instr not in standard opcode table");
                for (unsigned i = 0; i < header.standardLengths[opcode - 1]; ++i) cursor.ReadUleb128();
                break;
        }
    }
}

// Reads one line-program unit at `offset` with the visitor. The cursor's limit is the unit's end
// while the unit is read.
void ReadUnit(DwarfCursor& cursor, std::uint64_t offset, std::uint64_t sectionEnd, RowVisitor& visitor) {
    const std::uint64_t savedLimit = cursor.Limit();
    // The limit is first opened to the section so that the length can be read, and is narrowed to
    // the unit once that length is known to fit.
    cursor.SetLimit(sectionEnd);
    cursor.Seek(offset);
    const std::uint64_t length = cursor.ReadInitialLength();
    // Checked before the sum is formed, so unitEnd neither overflows nor lies beyond the section.
    if (length > cursor.Remaining()) cursor.Fail("Line number program runs past its section");
    const std::uint64_t unitEnd = cursor.Tell() + length;
    cursor.SetLimit(unitEnd);
    Header header;
    header.version = cursor.ReadU16();
    // For another version the visitor gets neither BeginUnit nor EndUnit. The first pass then adds
    // no files, and the second delivers no statements.
    if (header.version != 2 && header.version != 3) {
        // Without the header's parameters the program cannot be run.
        cursor.SetLimit(savedLimit);
        return;
    }
    // The width of this field follows the format that the initial length announced. The value
    // counts from the byte after the field, which is why programStart is taken from the cursor
    // only now.
    const std::uint64_t headerLength = cursor.Is64BitFormat() ? cursor.ReadU64() : cursor.ReadU32();
    if (headerLength > cursor.Remaining()) cursor.Fail("Line number program header runs past its unit");
    const std::uint64_t programStart = cursor.Tell() + headerLength;
    header.minInstructionLength = cursor.ReadU8();
    cursor.ReadU8();  // default is_stmt: the row machine starts every sequence with is_stmt set
    header.lineBase = static_cast<std::int8_t>(cursor.ReadU8());
    header.lineRange = cursor.ReadU8();
    header.opcodeBase = cursor.ReadU8();
    // RunProgram divides by this value.
    if (header.lineRange == 0) cursor.Fail("Line range of 0 in Line Number program header");
    for (unsigned i = 1; i < header.opcodeBase; ++i) header.standardLengths.push_back(cursor.ReadU8());
    // An empty string ends the directory list, and the loop's last read consumes it.
    for (std::string directory = cursor.ReadCString(); !directory.empty(); directory = cursor.ReadCString())
        header.directories.push_back(directory);
    while (cursor.Tell() + 1 < programStart) header.files.push_back(ReadFileEntry(cursor));
    // The file loop stops one byte short of programStart, and that byte has to be the zero that
    // ends the file table. If a file entry ran too far, the position test catches it.
    if (cursor.ReadU8() != 0 || cursor.Tell() != programStart)
        cursor.Fail("Garbage at end of Line Number program header");
    visitor.BeginUnit(header);
    // A program of exactly three bytes is only an end of sequence.
    if (unitEnd - programStart != 3) RunProgram(cursor, header, unitEnd, visitor);
    // Called even when the program was skipped, so the first pass still enters the files of a unit
    // that has no rows.
    visitor.EndUnit(header);
    cursor.SetLimit(savedLimit);
}

// The visitor of the first pass: finds the highest line used in each file and appends the files to
// `files`. That vector must already hold its null entry 0, so that file i of the header lands at
// index i. Values the caller put into `maxLines` are kept as lower bounds.
class MaxLineNosVisitor : public RowVisitor {
public:
    MaxLineNosVisitor(std::vector<std::uint32_t>& maxLines, std::vector<GeRcPtr<DiFile>>& files)
        : maxLines_(maxLines), files_(files) {}
    void BeginUnit(const Header& header) override {
        // The table only grows; a longer one from the caller keeps its extra entries.
        if (maxLines_.size() < header.files.size()) maxLines_.resize(header.files.size(), 0);
        // A file length serves as a lower bound for the line count, and 0 means it is not known. A
        // length of 120 gives a highest line of at least 119, from which EndUnit makes a count of
        // 120.
        for (std::size_t i = 0; i < header.files.size(); ++i)
            if (header.files[i].length != 0) maxLines_[i] = std::max(maxLines_[i], header.files[i].length - 1);
    }
    void OnRow(const Row& row) override {
        // A row whose file number lies outside the table is ignored.
        if (row.file < maxLines_.size()) maxLines_[row.file] = std::max(maxLines_[row.file], row.line);
    }
    void EndUnit(const Header& header) override {
        for (std::size_t i = 1; i < header.files.size(); ++i) {
            const FileEntry& entry = header.files[i];
            // A directory index outside the table leaves the name alone.
            const std::string directory =
                entry.directory < header.directories.size() ? header.directories[entry.directory] : std::string();
            // The table was sized in BeginUnit, so a file that the program defined may lie past
            // its end and then counts from 0.
            const std::uint32_t maxLine = i < maxLines_.size() ? maxLines_[i] : 0;
            // Compilers store directories without a trailing separator; joining them without one
            // would make a name that no file has.
            std::string path = directory;
            if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
            files_.push_back(GeRcPtr<DiFile>(new DiFile(path + entry.name, static_cast<std::int64_t>(entry.time),
                                                        static_cast<std::int32_t>(maxLine + 1))));
        }
    }

private:
    std::vector<std::uint32_t>& maxLines_;
    std::vector<GeRcPtr<DiFile>>& files_;
};

// Enters every file of the table that the macro information did not, in ascending order.
void EnterRemainingFiles(ElfLineInfoReader::SourceInfo::Impl& info, std::vector<bool>& seen) {
    OgSourceLineSequence::Builder builder(info.sequence);
    for (std::size_t i = 1; i < info.files.size(); ++i) {
        // `seen` may be shorter than the file table or empty; files beyond its end count as not
        // yet entered.
        if (i < seen.size() && seen[i]) continue;
        // Each file is left again at once, so the remaining files follow one another and are not
        // nested.
        builder.EnterFile(1, 0, info.files[i]);
        builder.LeaveFile();
    }
}

// Replays the start-file (3) and end-file (4) entries into the source line sequence, so that it
// follows the nesting of includes. A type of 0 ends the list. The file table must be complete
// before the call, because the entries name files by their index.
void ReadMacroInfo(DwarfCursor& cursor, std::uint64_t offset, std::uint64_t end,
                   ElfLineInfoReader::SourceInfo::Impl& info) {
    const std::uint64_t savedLimit = cursor.Limit();
    cursor.SetLimit(end);
    cursor.Seek(offset);
    std::vector<bool> seen(info.files.size(), false);
    {
        // The inner block ends this builder before EnterRemainingFiles makes its own on the same
        // sequence.
        OgSourceLineSequence::Builder builder(info.sequence);
        // Include nesting is bounded by the number of start-file entries the section can hold.
        for (std::uint8_t type = cursor.ReadU8(); type != 0; type = cursor.ReadU8()) {
            switch (type) {
                case 3: {
                    const auto line = static_cast<std::uint32_t>(cursor.ReadUleb128());
                    const std::uint64_t file = cursor.ReadUleb128();
                    // `seen` was made as long as the file table, so this one check covers both
                    // accesses below.
                    if (file >= info.files.size())
                        cursor.Fail("File index out of bounds in macro information: " + std::to_string(file));
                    builder.EnterFile(line, 0, info.files[file]);
                    seen[file] = true;
                    break;
                }
                case 4: builder.LeaveFile(); break;
                case 1:
                case 2:
                case 255:
                    // The number and text of these entries are not used, but must be read to reach
                    // the next entry.
                    cursor.ReadUleb128();
                    cursor.ReadCString();
                    break;
                // The size of an unknown entry cannot be told, so reading cannot go on behind it.
                default: cursor.Fail("Unrecognized macro information type: " + std::to_string(type));
            }
        }
    }
    cursor.SetLimit(savedLimit);
    EnterRemainingFiles(info, seen);
}

// The visitor of the second pass. It only stores rows while the program runs, since the extent of
// a group of rows is known only when its last row has been seen; EndUnit does the rest. The source
// information and the items are held by reference and must outlive the builder.
class StatementInfoBuilder : public RowVisitor {
public:
    StatementInfoBuilder(const ElfLineInfoReader::SourceInfo& source,
                         const std::vector<ElfLineInfoReader::FuncInfoItem>& items, bool assembler,
                         ElfLineInfoReader::StatementInfoVisitor* visitor)
        : source_(source), items_(items), assembler_(assembler), visitor_(visitor) {}
    void BeginUnit(const Header&) override {}
    void OnRow(const Row& row) override { rows_.push_back(row); }
    void EndUnit(const Header& header) override;

private:
    const ElfLineInfoReader::FuncInfoItem* InnermostItem(std::uint32_t address, std::size_t& position) const;

    const ElfLineInfoReader::SourceInfo& source_;
    const std::vector<ElfLineInfoReader::FuncInfoItem>& items_;
    bool assembler_;
    ElfLineInfoReader::StatementInfoVisitor* visitor_;
    std::vector<Row> rows_;
};

// Finds the narrowest item that contains the address, or null. Both bounds are inclusive: an item
// from 0x100 to 0x1FF still contains 0x1FF. `position` is kept by the caller between calls and
// moves forward past leading items that end below the address.
const ElfLineInfoReader::FuncInfoItem* StatementInfoBuilder::InnermostItem(std::uint32_t address,
                                                                           std::size_t& position) const {
    while (position < items_.size() && items_[position].high.Value() < address) ++position;
    auto first = std::lower_bound(
        items_.begin() + static_cast<std::ptrdiff_t>(position), items_.end(), address,
        [](const ElfLineInfoReader::FuncInfoItem& item, std::uint32_t a) { return item.high.Value() < a; });
    const ElfLineInfoReader::FuncInfoItem* candidate = nullptr;
    // The items are sorted by their low address: past the first one that starts above the
    // address none can contain it, which keeps the walk linear.
    for (auto it = first; it != items_.end() && it->high.Value() >= address && it->low.Value() <= address; ++it) {
        // A later start or an earlier end means a narrower item. For address 0x130, a function at
        // 0x100 to 0x1FF is replaced as candidate by an inlined one at 0x120 to 0x13F.
        if (!candidate || it->low.Value() > candidate->low.Value() || it->high.Value() < candidate->high.Value())
            candidate = &*it;
    }
    return candidate;
}

// Splits the rows into runs that belong to the same item and delivers one OgStatementInfo for each
// run, except those that begin with an end-of-sequence row. Without a visitor there is nobody to
// deliver to, and the work is skipped.
void StatementInfoBuilder::EndUnit(const Header& header) {
    if (rows_.empty() || !visitor_) return;
    // A run of adjacent rows with the same innermost item, both indexes inclusive. A function
    // interrupted by an inlined one gives three groups: before, inside and after.
    struct Group {
        std::size_t first;
        std::size_t last;
        const ElfLineInfoReader::FuncInfoItem* item;
    };
    std::vector<Group> groups;
    std::size_t position = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ElfLineInfoReader::FuncInfoItem* item = InnermostItem(rows_[i].address, position);
        if (groups.empty() || groups.back().item != item)
            groups.push_back({i, i, item});
        else
            groups.back().last = i;
    }
    const std::size_t fileCount = source_.Files().size();
    // Groups are delivered from the last to the first, while the steps within a group keep the
    // order of the rows.
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        // An end-of-sequence row only marks where code stops. When it opens a group it has no
        // statement to offer.
        if (rows_[group->first].endSequence) continue;
        const ElfLineInfoReader::FuncInfoItem* item = group->item;
        std::uint32_t start = rows_[group->first].address;
        std::uint32_t end = rows_[group->last].address;
        // A group inside an item covers the item's whole range, so step offsets count from the
        // item's start, not from the first row. Outside the items the rows themselves set the
        // range.
        if (item) {
            start = std::min(start, item->low.Value());
            end = std::max(end, item->high.Value());
        }
        const std::uint32_t memoryType = item ? item->low.Index() : 1;
        OgStatementInfo info(end - start, header.minInstructionLength, item ? item->function : nullptr,
                             item && item->inlined, true, 0);
        bool statementHere = false;
        for (std::size_t i = group->first; i <= group->last; ++i) {
            const Row& row = rows_[i];
            // The test for the first row comes first, so rows_[i - 1] is not read for i = 0. A new
            // address starts without a statement row.
            if (i == group->first || row.address != rows_[i - 1].address) statementHere = false;
            // Of several rows at one address the last statement row holds (optimised code lists
            // the lines of inlined and moved code there too): a row that is no statement start
            // after it is no step of its own.
            if (!row.isStmt && statementHere && !assembler_) continue;
            // Set before the position is looked up, so a statement row without a usable position
            // still suppresses later non-statement rows at its address. Of rows marked no, yes, no
            // at one address, the first two pass and the third is dropped.
            statementHere = statementHere || row.isStmt;
            if (row.file >= fileCount) continue;
            const DiSourcePosition at = source_.Position(row.file, row.line, row.column);
            // Position finds nothing for file 0, or for a line outside the runs of its file; such
            // a row gives no step.
            if (at.IsNone()) continue;
            // A row that is not a statement start (is_stmt clear) is no place to stop at: it
            // continues the statement before it.
            const std::int32_t kind = assembler_   ? OgStatementStep::kAssembly
                                      : row.isStmt ? OgStatementStep::kStatement
                                                   : OgStatementStep::kContinuation;
            // The step begins and ends at the same position, as a row names a point and not a
            // range. For a group starting at 0x100, a row at 0x108 has offset 8.
            info.AddStep(row.address - start, OgStatementStep(kind, DiSourceRange(at, at)));
        }
        // The label supplies only the memory type, hence its value of 0; the address goes
        // separately in `start`.
        visitor_->Statements(TvLabel(TvLabel::kAbs, memoryType, 0).Word0(), start, info);
    }
}

// The statement-information reader takes its payload through a record reader; here it reads
// from the cursor, so the unit's limit bounds every length the payload gives.
class CursorRecordReader : public record_reader {
public:
    explicit CursorRecordReader(DwarfCursor& cursor) : cursor_(cursor) {}
    std::uint8_t ReadByte() override { return cursor_.ReadU8(); }
    void ReadBytes(std::size_t count, void* buffer) override {
        // An empty block may have no data pointer, which memcpy must not be given even for zero
        // bytes.
        const std::string_view bytes = cursor_.ReadBlock(count);
        if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
    }
    void Skip(std::size_t count) override { cursor_.Skip(count); }
    // The block carries no terminating zero of its own, so it passes through a temporary string.
    // The text ends at the first zero byte if the block contains one.
    const char* ReadText(std::size_t count) override { return GeInternText(std::string(cursor_.ReadBlock(count)).c_str()); }

private:
    DwarfCursor& cursor_;
};

// The 1-based symbol and type tables a .norvik.debug_line unit's programs name functions and
// types by; index 0 and indexes beyond the tables name nothing.
class NorvikIndices : public OgTavroStatementInfoReaderFromIndices {
public:
    // Filled in the order of the unit's references. An unresolved reference keeps its place as a
    // null entry, so Symbol and Type may also answer null for an index within range.
    std::vector<const PaSymbol*> symbols;
    std::vector<const PaType*> types;

    const PaSymbol* Symbol(std::uint32_t index) const override {
        return index != 0 && index <= symbols.size() ? symbols[index - 1] : nullptr;
    }
    const PaType* Type(std::uint32_t index) const override {
        return index != 0 && index <= types.size() ? types[index - 1] : nullptr;
    }
};

// Record tags of a .norvik.debug_line unit.
constexpr std::uint8_t kNorvikLabel = 0x51;
constexpr std::uint8_t kNorvikStatements = 0xD5;

}  // namespace

ElfLineInfoReader::SourceInfo::SourceInfo(Impl* impl) : impl_(impl) {}

DiSourcePosition ElfLineInfoReader::SourceInfo::Position(std::uint32_t file, std::uint32_t line,
                                                         std::uint32_t column) const {
    return impl_ ? impl_->Position(file, line, column) : DiSourcePosition();
}

// A handle without content answers with a shared empty table, so callers get a valid reference
// either way.
const std::vector<GeRcPtr<DiFile>>& ElfLineInfoReader::SourceInfo::Files() const {
    static const std::vector<GeRcPtr<DiFile>> none;
    return impl_ ? impl_->files : none;
}

const OgSourceLineSequence& ElfLineInfoReader::SourceInfo::Sequence() const {
    static const OgSourceLineSequence empty;
    return impl_ ? impl_->sequence : empty;
}

// File 0 is a null entry, which lets the 1-based file numbers index the table without an offset.
ElfLineInfoReader::SourceInfo::Impl::Impl() : files{GeRcPtr<DiFile>()} {}

// Turns a file and line into an entry number of the source line sequence, using the first run of
// that file that covers the line. The answer is an empty position when the file is unknown or no
// run covers the line.
DiSourcePosition ElfLineInfoReader::SourceInfo::Impl::Position(std::uint32_t file, std::uint32_t line,
                                                               std::uint32_t column) const {
    if (file == 0 || file >= files.size() || !files[file]) return {};
    // The runs are gathered by file on the first lookup and kept, so the sequence must be complete
    // before Position is first called.
    if (!indexed_) {
        const auto& rows = sequence.Rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].file) continue;
            // A run lasts until the next row starts, even if that row has no file. The last row
            // has no successor and covers a single entry.
            const std::uint32_t end = i + 1 < rows.size() ? rows[i + 1].start : rows[i].start + 1;
            runs_[rows[i].file.Get()].push_back(Run{rows[i].start, end, rows[i].line});
        }
        indexed_ = true;
    }
    const auto found = runs_.find(files[file].Get());
    if (found == runs_.end()) return {};
    for (const Run& run : found->second) {
        if (static_cast<std::int64_t>(line) < run.line) continue;
        const std::uint64_t entry =
            run.start + (static_cast<std::uint64_t>(line) - static_cast<std::uint64_t>(run.line));
        if (entry < run.end)
            return DiSourcePosition(static_cast<std::uint32_t>(entry), column == 0 ? 1 : column, &sequence);
    }
    return {};
}

// Runs the line program for its files and highest lines, then lays the files out in the sequence.
// The line program has to come first, because macro entries refer to its file table. `maxLines` is
// a copy, so the caller's table stays unchanged.
ElfLineInfoReader::SourceInfo ElfLineInfoReader::CreateSourceLineSequence(DwarfCursor& cursor, std::uint64_t lineOffset,
                                                                          std::uint64_t sectionEnd,
                                                                          std::uint64_t macroOffset,
                                                                          std::uint64_t macroEnd,
                                                                          std::vector<std::uint32_t> maxLines) {
    auto* impl = new SourceInfo::Impl();
    SourceInfo info(impl);
    MaxLineNosVisitor visitor(maxLines, impl->files);
    ReadUnit(cursor, lineOffset, sectionEnd, visitor);
    // A macroOffset of 0 stands for no macro information; the empty `seen` then makes each file of
    // the table be entered.
    if (macroOffset != 0) {
        ReadMacroInfo(cursor, macroOffset, macroEnd, *impl);
    } else {
        std::vector<bool> seen;
        EnterRemainingFiles(*impl, seen);
    }
    return info;
}

// Makes source information without reading a line program: a single file, number 1, that bears the
// unit's name.
ElfLineInfoReader::SourceInfo ElfLineInfoReader::CreateSourceInfo(const std::string& unitName,
                                                                  const std::vector<std::uint32_t>& maxLines) {
    auto* impl = new SourceInfo::Impl();
    SourceInfo info(impl);
    // The highest line of file 1 decides the line count. A table of {0, 41} gives 42, and one
    // without an entry for file 1 gives 0.
    const std::int32_t lines = maxLines.size() >= 2 ? static_cast<std::int32_t>(maxLines[1]) + 1 : 0;
    impl->files.push_back(GeRcPtr<DiFile>(new DiFile(unitName, 0, lines)));
    std::vector<bool> seen;
    EnterRemainingFiles(*impl, seen);
    return info;
}

// Runs the line program again, now to deliver statements. `source` must come from the same
// program, or the file numbers of the rows would name other files; `items` must be sorted by low
// address.
void ElfLineInfoReader::ReadLineInfo(DwarfCursor& cursor, std::uint64_t lineOffset, std::uint64_t sectionEnd,
                                     const SourceInfo& source, const std::vector<FuncInfoItem>& items, bool assembler,
                                     StatementInfoVisitor* visitor) {
    StatementInfoBuilder builder(source, items, assembler, visitor);
    ReadUnit(cursor, lineOffset, sectionEnd, builder);
}

// Reads a unit of the tagged format: length, version, base address, symbol references, type
// references, and then records up to the end of the unit. A label record sets the address for the
// statement records after it.
void ElfLineInfoReader::ReadNorvikLineInfo(DwarfCursor& cursor, std::uint64_t unitOffset, std::uint64_t sectionEnd,
                                           const SourceInfo& source, const RefResolver& resolver,
                                           StatementInfoVisitor* visitor) {
    const std::uint64_t savedLimit = cursor.Limit();
    cursor.SetLimit(sectionEnd);
    cursor.Seek(unitOffset);
    const std::uint64_t length = cursor.ReadInitialLength();
    if (length > cursor.Remaining()) cursor.Fail("Statement unit runs past .norvik.debug_line");
    const std::uint64_t unitEnd = cursor.Tell() + length;
    cursor.SetLimit(unitEnd);
    // A unit of another version is passed over without an error and delivers nothing.
    if (cursor.ReadU16() != 1) {
        cursor.SetLimit(savedLimit);
        return;
    }
    const std::uint32_t base = cursor.ReadU32();

    NorvikIndices indices;
    // Counts are checked against the bytes their entries need before any table grows.
    const std::uint32_t symbolCount = cursor.ReadU32();
    // An entry takes 5 bytes, one for the kind and four for the reference, so 12 remaining bytes
    // allow at most 2. Dividing the remainder avoids the overflow that multiplying the count could
    // cause.
    if (symbolCount > cursor.Remaining() / 5) cursor.Fail("Symbol references run past their unit");
    indices.symbols.reserve(symbolCount);
    for (std::uint32_t i = 0; i < symbolCount; ++i) {
        const std::uint8_t kind = cursor.ReadU8();
        const std::uint32_t reference = cursor.ReadU32();
        // Kind 1 refers to a symbol by address and kind 2 by offset. Another kind still takes up a
        // place, so the indexes after it do not shift.
        indices.symbols.push_back(kind == 1   ? resolver.SymbolAtAddress(reference)
                                  : kind == 2 ? resolver.SymbolAtOffset(reference)
                                              : nullptr);
    }
    const std::uint32_t typeCount = cursor.ReadU32();
    if (typeCount > cursor.Remaining() / 4) cursor.Fail("Type references run past their unit");
    indices.types.reserve(typeCount);
    for (std::uint32_t i = 0; i < typeCount; ++i) indices.types.push_back(resolver.TypeAtOffset(cursor.ReadU32()));

    OgTavroStatementInfoContext context;
    CursorRecordReader payload(cursor);
    // Stays in force until the next label record, so several statement records may share it.
    TvLabel label;
    while (cursor.Tell() < unitEnd) {
        const std::uint8_t tag = cursor.ReadU8();
        if (tag == kNorvikLabel) {
            const std::uint8_t code = cursor.ReadU8();
            const std::uint64_t offset = cursor.ReadUleb128();
            // Label offsets are relative to the unit's base: base 0x1000 and offset 0x20 give
            // address 0x1020.
            label = TvLabel(TvLabel::kAbs, static_cast<std::uint32_t>(OgSegmentConstants::TypeOfKindCode(code)),
                            base + static_cast<std::uint32_t>(offset));
        } else if (tag == kNorvikStatements) {
            // Reading the payload moves the cursor, so the start is kept for the handlers to
            // report an error there.
            const std::uint64_t at = cursor.Tell();
            std::unique_ptr<OgTavroStatementInfo> program;
            try {
                // Read even without a visitor, because it is what takes the cursor past the
                // payload to the next tag.
                program = OgTavroStatementInfo::Read(context, payload);
                if (program && visitor) {
                    const OgStatementInfo info = program->Run(indices, &source.Sequence());
                    visitor->Statements(label.Word0(), label.Value(), info);
                }
            } catch (const TvFormatError& error) {
                // A malformed statement program fails the ELF file like any other format error,
                // with the place of its record.
                cursor.Seek(at);
                cursor.Fail(error.what());
            } catch (const TvAbandoned& error) {
                cursor.Seek(at);
                cursor.Fail(error.what());
            }
        } else {
            cursor.Fail("Unexpected record type in .norvik.debug_line section");
        }
    }
    cursor.SetLimit(savedLimit);
}
