#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ToolUtil/general/DiFile.h"
#include "ToolUtil/general/DiSourcePosition.h"
#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"
#include "ToolUtil/tavro/OgSourceLineSequence.h"
#include "debugger/kernel/objformat/TvLabel.h"

class DwarfCursor;
class OgStatementInfo;
namespace dbginfo {
class PaSymbol;
class PaType;
}  // namespace dbginfo

// Turns the line information of an ELF executable into the kernel's source model: per unit the
// source files and the source line sequence that numbers their lines (SourceInfo), and the step
// points of the unit's functions as statement information handed to a visitor. It reads DWARF
// line programs (versions 2 and 3), the file-inclusion entries of the macro information, and the
// maker's own .norvik.debug_line units, which carry the object format's statement programs.
class ElfLineInfoReader {
public:
    // Receives the statement information of one function (or of one stretch of code without a
    // function); the statement information lives only during the call.
    class StatementInfoVisitor {
    public:
        virtual ~StatementInfoVisitor() = default;
        virtual void Statements(std::uint32_t labelWord, std::uint32_t address, const OgStatementInfo& info) = 0;
    };

    // The source files of one unit (entry 0 is always empty; entry i is DWARF file number i) and
    // the sequence that numbers their lines. Shared by the units that use one line program.
    class SourceInfo {
    public:
        class Impl;
        SourceInfo() = default;
        explicit SourceInfo(Impl* impl);

        // The position of (file, line, column); "none" when the file is unknown or the sequence
        // has no entry for the line. Column 0 counts as 1.
        DiSourcePosition Position(std::uint32_t file, std::uint32_t line, std::uint32_t column) const;
        const std::vector<GeRcPtr<DiFile>>& Files() const;
        const OgSourceLineSequence& Sequence() const;
        Impl* Get() const { return impl_.Get(); }
        explicit operator bool() const { return static_cast<bool>(impl_); }

    private:
        GeRcPtr<Impl> impl_;
    };

    // How a .norvik.debug_line unit's references reach the debugging entries: symbols and types
    // by their .debug_info offset, symbols by the code address they start at. Null for nothing.
    class RefResolver {
    public:
        virtual ~RefResolver() = default;
        virtual const dbginfo::PaSymbol* SymbolAtOffset(std::uint32_t infoOffset) const = 0;
        virtual const dbginfo::PaType* TypeAtOffset(std::uint32_t infoOffset) const = 0;
        virtual const dbginfo::PaSymbol* SymbolAtAddress(std::uint32_t address) const = 0;
    };

    // One function of a unit whose code the line rows are matched against.
    struct FuncInfoItem {
        const dbginfo::PaSymbol* function = nullptr;
        bool inlined = false;
        TvLabel low;
        TvLabel high;
    };

    // The source information of a unit with a line program at `lineOffset` (absolute in the
    // file, in a section ending at `sectionEnd`); `macroOffset` is the unit's macro information
    // (0 for none) in a section ending at `macroEnd`; `maxLines` the largest line each file
    // number is known to have.
    static SourceInfo CreateSourceLineSequence(DwarfCursor& cursor, std::uint64_t lineOffset, std::uint64_t sectionEnd,
                                               std::uint64_t macroOffset, std::uint64_t macroEnd,
                                               std::vector<std::uint32_t> maxLines);
    // The source information of a unit without a line program: its own name as file 1.
    static SourceInfo CreateSourceInfo(const std::string& unitName, const std::vector<std::uint32_t>& maxLines);
    // Reads the unit's line rows and hands one statement information per function (and per
    // stretch of code outside the functions) to the visitor. `items` are sorted by address.
    static void ReadLineInfo(DwarfCursor& cursor, std::uint64_t lineOffset, std::uint64_t sectionEnd,
                             const SourceInfo& source, const std::vector<FuncInfoItem>& items, bool assembler,
                             StatementInfoVisitor* visitor);
    // Reads the .norvik.debug_line unit at `unitOffset` (absolute in the file, in a section ending
    // at `sectionEnd`): its symbol and type references, then its statement programs, each run
    // against the source information's sequence and handed to the visitor at its code label.
    static void ReadNorvikLineInfo(DwarfCursor& cursor, std::uint64_t unitOffset, std::uint64_t sectionEnd,
                                   const SourceInfo& source, const RefResolver& resolver,
                                   StatementInfoVisitor* visitor);
};

class ElfLineInfoReader::SourceInfo::Impl : public GeRcObjectShare {
public:
    Impl();
    std::vector<GeRcPtr<DiFile>> files;
    OgSourceLineSequence sequence;

    DiSourcePosition Position(std::uint32_t file, std::uint32_t line, std::uint32_t column) const;

private:
    struct Run {
        std::uint32_t start;
        std::uint32_t end;
        std::int32_t line;
    };
    // Per file, the runs of the sequence that hold its lines (built on first use).
    mutable std::unordered_map<const DiFile*, std::vector<Run>> runs_;
    mutable bool indexed_ = false;
};
