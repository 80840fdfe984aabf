/*
 * Assembles single lines through quilla's engine and turns the outcome into object records, list
 * text and diagnostics. The constructor puts the engine in line mode with hooks that call back
 * into this object; AsmLine first stores the line's finder, range and origin, because the hooks
 * fire inside AssembleLine and read them from there. VerifyAsmLine runs the same path with
 * generating_ off, so names and segments get provisional answers and neither the line nor the
 * location changes. A generated line advances location_ by its size, so consecutive lines follow
 * on until SetLineLocation moves it.
 */
#include "core/compiler_core/src/target/asmbridge/OgAfe1.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/general/DiFile.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "assembler/AsmEngine.h"

namespace {

// What the verifying pass answers for every segment a line names.
constexpr std::uint32_t kProvisionalSegment = 4711;

const MsMessageId kUnknownSymbol("Og", 5);
const MsMessageId kInlineSyntaxError("Og", 6);

// The longest name the assembler keeps whole when it is written plainly.
constexpr std::size_t kPlainNameLimit = 255;

// The cast matters: isalnum is undefined for negative values, which a plain char above 0x7F may
// have.
bool PlainNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '?'; }

// The code bytes of a line's records that are known now; the bytes the linker computes show as
// two dots each.
std::string CodeText(const std::vector<std::uint8_t>& r, bool variableLengthIndex) {
    std::string out;
    char buf[4];
    // Stops at the end of the records, so a field cut short prints only the bytes that are there.
    auto hex = [&](size_t at, size_t n) {
        for (size_t k = 0; k < n && at + k < r.size(); ++k) {
            snprintf(buf, sizeof buf, "%.2X", r[at + k]);
            out += buf;
        }
    };
    // The bytes of an index value at `at`.
    auto indexLength = [&](size_t at) {
        // In variable length a set top bit means another byte follows. Index 300 is AC 02: AC has
        // the bit, 02 has not, so the length is 2; index 3 takes one byte.
        if (!variableLengthIndex) return size_t{2};
        size_t n = 1;
        while (at + n - 1 < r.size() && (r[at + n - 1] & 0x80)) ++n;
        return n;
    };
    // Each case must step over the tag and all its fields; a wrong step would read a field byte as
    // the next tag.
    for (size_t p = 0; p < r.size();) {
        switch (r[p]) {
        case tavro::t_abs_8: hex(p + 1, 1), p += 2; break;
        case tavro::t_abs_16: hex(p + 1, 2), p += 3; break;
        case tavro::t_abs_24: hex(p + 1, 3), p += 5; break;  // its fourth byte is padding
        case tavro::t_abs_32: hex(p + 1, 4), p += 5; break;
        // Only the pops place bytes in the code, so the dots come from them and their width; the
        // pushes before them print nothing.
        case tavro::t_pop_8: out += "..", ++p; break;
        case tavro::t_pop_16: out += "....", ++p; break;
        case tavro::t_pop_24: out += "......", ++p; break;
        case tavro::t_pop_32: out += "........", ++p; break;
        case tavro::t_push_abs: case tavro::t_push_pcr: case tavro::t_get_byte: case tavro::t_lsl: case tavro::t_lsr:
            p += 5;
            break;
        case tavro::t_push_rel: case tavro::t_push_ext: case tavro::t_push_sfb: case tavro::t_push_sfe:
            // Tag, index and a four-byte offset: 7 bytes with a two-byte index, 6 with a one-byte
            // one.
            p += 1 + indexLength(p + 1) + 4;
            break;
        case tavro::t_org_abs: p += 7; break;
        case tavro::t_check: p += 9; break;
        // The byte after the tag counts the text bytes that follow; it is taken as 0 if the
        // records end at the tag.
        case tavro::t_stack_error: p += 2 + (p + 1 < r.size() ? r[p + 1] : 0); break;
        default: ++p; break;  // operators and marks without fields
        }
    }
    return out;
}

std::string ExpandTabs(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n' || c == '\r') continue;
        // Stops are every 8 columns from the start of the source text: a tab at column 0 adds 8
        // blanks, one after 10 characters adds 6. Line ends are dropped and take no column.
        if (c == '\t') out.append(8 - out.size() % 8, ' ');
        else out += c;
    }
    return out;
}

}  // namespace

OgAfe1::OgAfe1(std::uint8_t processor, std::uint8_t encoding, std::uint8_t tidAddition)
    : variableLengthIndex_(encoding != 0) {
    quilla::AsmOptions options;
    options.procOption = processor;
    engine_ = std::make_unique<quilla::AsmEngine>(options);
    quilla::AsmEngine::LineHooks hooks;
    // The hooks capture this, so the object must stay at its address as long as the engine it owns
    // can call them.
    hooks.lookup = [this](const std::string& name, quilla::AsmEngine::LineName& found) {
        int kind = 0, part = 0, external = 0;
        std::int32_t value = 0;
        if (!LookupName(name, kind, value, part, external)) return false;
        found.kind = static_cast<quilla::AsmEngine::LineName::Kind>(kind);
        found.value = value;
        found.part = part;
        found.external = external;
        return true;
    };
    hooks.internalError = [this](const char* function, const char* diagnostic, long p0, long p1) {
        EngineInternalError(function, diagnostic, p0, p1);
    };
    hooks.segment = [this](const std::string& name, int& part) { return LookupSegment(name, part); };
    quilla::AsmEngine::LineSettings settings;
    settings.tidAddition = tidAddition;
    settings.variableLengthIndex = variableLengthIndex_;
    engine_->StartLineMode(std::move(hooks), settings);
}

// Defined here because the header only declares AsmEngine, and unique_ptr needs the complete type
// to delete it.
OgAfe1::~OgAfe1() = default;

std::uint32_t OgAfe1::BeginSegment(std::uint16_t segment, std::uint32_t offset) { return SetLineLocation(segment, offset); }

std::uint32_t OgAfe1::SetLineLocation(std::uint16_t segment, std::uint32_t offset) {
    segment_ = segment;
    location_ = offset;
    return offset;
}

std::optional<std::string> OgAfe1::QuoteSymbol(const std::string& name) {
    // The assembler cuts a plain name to its first 255 characters: a longer one is quoted, which
    // keeps it whole.
    const bool plain = !name.empty() && name.size() <= kPlainNameLimit &&
                       (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_' || name[0] == '?') &&
                       std::all_of(name.begin(), name.end(), PlainNameCharacter) && !IsAssemblerName(name);
    if (plain) return std::nullopt;
    std::string quoted = "`";
    for (char c : name) {
        // Backquote and backslash are escaped so that neither ends the quoted name early nor
        // alters it: a`b\c becomes `a\`b\\c`.
        if (c == '`' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "`";
}

// Texts of 256 characters or more are answered with false before the engine is asked.
bool OgAfe1::IsAssemblerName(const std::string& text) { return text.size() < 256 && engine_->KnowsName(text); }

std::uint32_t OgAfe1::AsmLine(OgAsmLineRecord& line, OgLabelFinder& finder, const DiSourceRange& range) {
    compilerLine_ = !line.IsUserLine();
    finder_ = &finder;
    range_ = range;
    const DiSourcePosition end = range.End();
    const DiFile* file = range.Sequence() ? end.File() : nullptr;
    static const std::string kNoFile;
    const std::string& fileName = file ? file->Name() : kNoFile;
    const int lineNo = range.Sequence() ? static_cast<int>(end.Line()) : 0;
    const quilla::AsmEngine::LineResult& r = engine_->AssembleLine(line.Text(), segment_, location_, fileName, lineNo);
    if (!r.error) {
        if (generating_) {
            // Built before location_ moves on, so the list shows where the line starts and not
            // where it ends.
            std::string list = listText_ ? ListText(location_, r.records, line.Text(), variableLengthIndex_) : std::string();
            line.AppendRecords(r.size, r.records.data(), r.records.data() + r.records.size());
            line.Append(0, {}, std::move(list));
            location_ += r.size;
        }
        return r.size;
    }
    // The source and the diagnostic are kept even when list text is turned off, and location_ does
    // not advance.
    if (generating_) {
        line.Append(0, {}, line.Text());
        line.Append(0, {}, *r.error);
    }
    // A bad compiler line is an internal error in either pass. A bad user line stays silent while
    // verifying and is reported only when generated, so the user sees it once.
    if (compilerLine_) {
        MsConsole::Instance().InternalError(generating_ ? "AsmLine - OgAsm" : "VerifyAsmLine - OgAsm", *r.error + line.Text());
    } else if (generating_) {
        std::string text = *r.error;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        MsConsole::Instance().Report(MsConsole::Level::Error, kInlineSyntaxError, range_, text.c_str(), nullptr);
    }
    return r.size;
}

std::uint32_t OgAfe1::VerifyAsmLine(const OgAsmLineRecord& line, OgLabelFinder& finder, const DiSourceRange& range) {
    generating_ = false;
    names_.clear();
    // AsmLine takes a line it may append to, so verification works on a copy.
    OgAsmLineRecord copy = line;
    // Restored by a destructor because AsmLine can leave by an exception when a compiler line is
    // refused; otherwise the bridge would stay in verifying mode.
    struct Restore {
        bool& generating;
        ~Restore() { generating = true; }
    } restore{generating_};
    const std::uint32_t savedLocation = location_;
    const std::uint32_t size = AsmLine(copy, finder, range);
    location_ = savedLocation;
    return size;
}

bool OgAfe1::LookupName(const std::string& name, int& kind, std::int32_t& value, int& part, int& external) {
    using Name = quilla::AsmEngine::LineName;
    if (!finder_) return false;
    if (!generating_) {
        finder_->ReferenceLabel(name);
        // A repeated name keeps its first number: a, b, a gives 0, 1, 0. Names the finder does not
        // know are accepted too, so a line can be sized before its labels exist.
        auto it = std::find(names_.begin(), names_.end(), name);
        if (it == names_.end()) it = names_.insert(names_.end(), name);
        kind = Name::External;
        external = static_cast<int>(it - names_.begin());
        return true;
    }
    OgFoundLabel found;
    if (!finder_->FindLabel(name, found)) {
        // A missing name in a compiler line is an internal error; in a user line it is an ordinary
        // error that shows the name at the line's range.
        if (compilerLine_) EngineInternalError("symbol_lookup_M31", "symbol not found for mode 1 (backend generating)", 0, 0);
        MsConsole::Instance().Report(MsConsole::Level::Error, kUnknownSymbol, range_, name.c_str(), nullptr);
        return false;
    }
    // A relocatable name needs its segment part and offset, an external only its symbol number;
    // everything else is taken as a plain value.
    switch (found.flag) {
    case kOgLabelRelocatable:
        kind = Name::Relocatable;
        part = found.value16;
        value = static_cast<std::int32_t>(found.value1);
        break;
    case kOgLabelExternal:
        kind = Name::External;
        external = found.value16;
        break;
    default:
        kind = Name::Absolute;
        value = static_cast<std::int32_t>(found.value1);
        break;
    }
    return true;
}

// While verifying every segment is the provisional one; while generating a segment the
// output generator does not know is an internal error.
bool OgAfe1::LookupSegment(const std::string& name, int& part) {
    if (!finder_) return false;
    if (!generating_) {
        finder_->NoteSegment(name);
        part = static_cast<int>(kProvisionalSegment);
        return true;
    }
    std::uint32_t segment = 0;
    if (!finder_->FindSegment(name, segment)) {
        MsConsole::Instance().InternalError("Output Generator", "Unknown segment: " + name);
        return false;
    }
    part = static_cast<int>(segment);  // not cut: the index writer reports a number its form cannot hold
    return true;
}

void OgAfe1::EngineInternalError(const char* function, const char* diagnostic, long p0, long p1) {
    char buf[64];
    // The casts match %d to its arguments. Two ten-digit negative numbers make 35 characters, well
    // within the buffer.
    snprintf(buf, sizeof buf, " (P0: %d, P1: %d)", static_cast<int>(p0), static_cast<int>(p1));
    MsConsole::Instance().InternalError(function, std::string(diagnostic) + buf);
}

std::string OgAfe1::ListText(std::uint32_t location, const std::vector<std::uint8_t>& records, const std::string& source,
                             bool variableLengthIndex) {
    constexpr size_t kSourceColumn = 24;
    char loc[8];
    // Masking keeps the field at four digits, so the code starts at column 7: location 0x12345
    // shows as 2345.
    snprintf(loc, sizeof loc, "%.4X", static_cast<unsigned>(location & 0xFFFF));
    const std::string code = CodeText(records, variableLengthIndex);
    std::string text = std::string(loc) + "   ";
    text += code.substr(0, 8);
    // Pads up to the source column whatever the code length; 7 columns plus 8 digits leave at
    // least 9 blanks.
    text.resize(kSourceColumn, ' ');
    text += ExpandTabs(source);
    // Four code bytes go on each line: six bytes put 8 digits beside the source and the other 4
    // below, under the first.
    for (size_t at = 8; at < code.size(); at += 8) text += "\n" + std::string(7, ' ') + code.substr(at, 8);
    return std::string(1, static_cast<char>(kSourceColumn)) + text;
}

// Only the encoding comes from the caller; the processor and TID addition are those the factory
// was made with.
std::unique_ptr<OgAssemblerInterface> Afe1Factory::Create(OgOutput&, std::uint8_t, std::uint8_t, std::uint8_t encoding) {
    return std::make_unique<OgAfe1>(processor_, encoding, tidAddition_);
}
