/*
 * Orders labels and prints them as text for people to read. Both work on the unpacked kind, index
 * and value, and the printer hands the stream back with its number format restored.
 */
#include "debugger/kernel/objformat/TvLabel.h"

#include <ostream>

#include "ToolUtil/general/GeFormat.h"
#include "debugger/kernel/internalerror/DuInternalError.h"

namespace {

constexpr const char* kMemoryTypeNames[16] = {
    "UNTYPED", "CODE", "CONST", "DATA", "NEARCODE", "NEARCONST", "NEARDATA", "FARCODE",
    "FARCONST", "FARDATA", "HUGECODE", "HUGECONST", "HUGEDATA", "XDATA", "IDATA", "BIT"};

}  // namespace

bool ElfKeyLess::operator()(const TvLabel& a, const TvLabel& b) const {
    // Kinds compare as signed numbers, so a stored nibble of 0xF counts as -1 and sorts before
    // kNone.
    if (a.Kind() != b.Kind()) return a.Kind() < b.Kind();
    if (a.Index() != b.Index()) return a.Index() < b.Index();
    return a.Value() < b.Value();
}

std::ostream& operator<<(std::ostream& stream, const TvLabel& label) {
    const char* kindName = nullptr;
    switch (label.Kind()) {
    case TvLabel::kNone: return stream << "<->";
    case TvLabel::kLoc: kindName = "Loc"; break;
    case TvLabel::kExt: kindName = "Ext"; break;
    case TvLabel::kAbs: kindName = "Abs"; break;
    case TvLabel::kSfb: kindName = "Sfb"; break;
    case TvLabel::kSfe: kindName = "Sfe"; break;
    default: DuInternalError("TvLabel - illegal kind");
    }
    stream << GeSaveFormat << '<' << kindName << ' ' << std::dec;
    // Only absolute labels with an index below 16 get a name, which also keeps the subscript
    // inside the table; other indexes print in decimal.
    if (label.Kind() == TvLabel::kAbs && label.Index() < 16) stream << kMemoryTypeNames[label.Index()];
    else stream << label.Index();
    stream << ':' << std::hex << std::nouppercase << std::noshowbase << label.Value() << '>' << GeRestoreFormat;
    return stream;
}
