/*
 * Implements the macro language's built-in functions for files, target memory, strings, expression
 * evaluation, source positions and memory images. A built-in receives its evaluated arguments as a
 * vector and leaves its answer in result, while failures leave as a DeSubExprException or as an
 * answer of true, depending on the function. The accessors at the top check the kind of an
 * argument before its data is used. The table at the end ties the functions to their names and
 * argument counts, and DeRegisterBuiltins enters it in the macro symbol table. The functions index
 * the vector without looking at its size, so a call must bring the count that the table gives.
 */
#include "debugger/kernel/macro/DeBuiltins.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeHostData.h"
#include "debugger/kernel/expr/DeKernelHooks.h"
#include "debugger/kernel/expr/DeMacroSymbols.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/DeTypeViews.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/expr/DeValueAccess.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/macro/DeMacroFiles.h"
#include "debugger/kernel/macro/DeParser.h"
#include "debugger/kernel/model/DuZones.h"

using namespace dbginfo;

namespace {

using Arguments = std::vector<DeValue>;

// Basic-type codes that Number hands to DeBasicType.
constexpr std::int32_t kInt = 6;
constexpr std::int32_t kUnsignedInt = 7;
constexpr std::int32_t kUnsignedLong = 9;
// Bytes that ToString reads from the target in one access.
constexpr std::size_t kStringPiece = 64;

// The argument accessors: a value of the wrong kind is error 3.
std::int64_t Integer(const DeValue& value) {
    const DeTypePair types = value.Types();
    // A host value such as a string or a file has no target type and is refused here.
    if (!types.target || !DeIntegerView(*types.target)) throw DeSubExprException(3);
    const DeTargetDatum datum = value.TargetDatum();
    const unsigned bits = datum.Value().Type()->BitCount();
    std::uint64_t raw = datum.AsUnsigned64();
    // Extends the sign of a narrow signed value to 64 bits: a signed 8-bit 0xFF has bit 7 set,
    // gets ones from bit 8 upwards and becomes -1. The test for fewer than 64 bits also keeps the
    // shift within the range that C++ defines.
    if (bits < 64 && datum.Value().Type()->IsSigned() && (raw >> (bits - 1)) & 1) raw |= ~std::uint64_t{0} << bits;
    return static_cast<std::int64_t>(raw);
}

// A copy of a host argument of one kind.
DeHostValue HostOf(const DeValue& value, bool (*isKind)(const DeHostType&)) {
    const DeTypePair types = value.Types();
    if (!types.host || !isKind(*types.host)) throw DeSubExprException(3);
    return value.HostValue();
}

std::string String(const DeValue& value) {
    return HostOf(value, [](const DeHostType& t) { return t.AsStringType() != nullptr; }).Data().AsString().Text();
}

DeHostFileData File(const DeValue& value) {
    return HostOf(value, [](const DeHostType& t) { return t.AsFileType() != nullptr; }).Data().AsFile();
}

DeHostPointerData Pointer(const DeValue& value) {
    return HostOf(value, [](const DeHostType& t) { return t.AsPointerType() != nullptr; }).Data().AsPointer();
}

// A number of a basic type; the program may not describe every basic type, so int stands in.
DeValue Number(std::int32_t code, std::uint64_t number) {
    const PaType* type = DeBasicType(code);
    // The text "0" serves just to build a datum of the wanted type; the number itself is put in by
    // the next step.
    DeTargetDatum datum = DeTargetDatumFromText(type ? *type : DeIntType(), "0");
    datum.FromUnsigned64(number);
    return DeValue(datum);
}

// A negative number travels as its two's-complement bits, so -1 is passed on as all ones.
DeValue Int(std::int64_t number) { return Number(kInt, static_cast<std::uint64_t>(number)); }

// Stores a datum through a macro-language pointer: into the storage at its offset.
void StoreTo(const DeHostPointerData& pointer, const DeTargetDatum& datum) {
    // The location takes its type from the datum, not from the type that the pointer was declared
    // with.
    const DeStorageLocation place(*pointer.Storage(), datum.Type(), pointer.Offset());
    DeLocation(place, pointer.Storage()).AssignContents(DeContents(datum));
}

DeValue HostString(std::string text) { return DeValue(DeMakeHostString(std::move(text))); }

DcLocation MemoryLocation(std::int64_t address, const std::string& zone) {
    DcLocation location;
    // The zone name and address must be known to the zone table, and the processor must then
    // accept the location. A processor without an IsValidLocation function counts as a refusal, so
    // both cases end in error 5.
    if (!DeFindMemoryZone(zone, static_cast<std::uint64_t>(address), location)) throw DeSubExprException(5);
    const DkLocationRecord record{location.zone, 0, location.address};
    if (!SsProxyProcessor().IsValidLocation || !SsProxyProcessor().IsValidLocation(&record))
        throw DeSubExprException(5);
    return location;
}

// --- Files ---

void OpenFile(DeValue& result, Arguments& a, DeEvalScope&) {
    // Both arguments are checked before the file object is made, so an argument of the wrong kind
    // opens nothing.
    const std::string name = String(a[0]);
    const std::string access = String(a[1]);
    result = DeValue(DeHostValue(DeHostFileType::Instance(), std::make_unique<DeHostFileData>(name, access)));
}

void CloseFile(DeValue& result, Arguments& a, DeEvalScope&) {
    File(a[0]).Close();
    // False is the answer for success in the built-ins that report a status.
    result = DeValue(DeTruth(false));
}

void ResetFile(DeValue& result, Arguments& a, DeEvalScope&) {
    File(a[0]).Rewind();
    result = DeValue(DeTruth(false));
}

void ReadFile(DeValue& result, Arguments& a, DeEvalScope&) {
    const DeHostFileData file = File(a[0]);
    const DeHostPointerData pointer = Pointer(a[1]);
    std::uint32_t number = 0;
    // True tells the macro that no number could be read; the storage behind the pointer is then
    // left as it was.
    if (file.ReadHexValue(number) != 0) {
        result = DeValue(DeTruth(true));
        return;
    }
    StoreTo(pointer, Number(kUnsignedLong, number).TargetDatum());
    result = DeValue(DeTruth(false));
}

void ReadFileByte(DeValue& result, Arguments& a, DeEvalScope&) {
    std::uint8_t byte = 0;
    // A result whose low 16 bits are all ones means that no byte was read and gives -1. A byte
    // 0xFF gives 255, so the macro can tell the two apart. The condition is evaluated first, so
    // byte is already filled when it is used.
    result = Int((File(a[0]).ReadByte(byte) & 0xffff) == 0xffff ? -1 : byte);
}

void WriteFile(DeValue& result, Arguments& a, DeEvalScope&) {
    const DeHostFileData file = File(a[0]);
    // A string is written as it stands: the number form only suits integers.
    const DeTypePair types = a[1].Types();
    if (types.host && types.host->AsStringType()) {
        file.WriteText(String(a[1]));
        result = DeValue(DeTruth(false));
        return;
    }
    char text[24];
    // Writes hexadecimal digits without a prefix, and a blank that separates the number from the
    // next: 255 becomes "ff ". The longest case, a negative number, needs 16 digits, the blank and
    // the terminator, which is 18 of the 24 characters.
    std::snprintf(text, sizeof text, "%llx ", static_cast<unsigned long long>(Integer(a[1])));
    file.WriteText(text);
    result = DeValue(DeTruth(false));
}

void WriteFileByte(DeValue& result, Arguments& a, DeEvalScope&) {
    const DeHostFileData file = File(a[0]);
    // Just the low eight bits are written: 0x141 writes 0x41.
    const std::uint8_t byte = static_cast<std::uint8_t>(Integer(a[1]));
    file.WriteBytes(&byte, 1);
    result = DeValue(DeTruth(false));
}

// --- Target memory, one unit through the frame-less context ---

template <unsigned Bits>
void ReadMemory(DeValue& result, Arguments& a, DeEvalScope&) {
    const std::int64_t address = Integer(a[0]);
    const DcLocation at = MemoryLocation(address, String(a[1]));
    const DuContext& context = DuContext::Global();
    std::uint64_t value = 0;
    std::int16_t status = 0;
    // The width is chosen at compile time, and a value of Bits other than 8 or 16 takes the 32-bit
    // branch. The access width passed to the context must match the type of unit.
    if constexpr (Bits == 8) {
        std::uint8_t unit = 0;
        status = context.Read8(at, 1, &unit, 8, nullptr);
        value = unit;
    } else if constexpr (Bits == 16) {
        std::uint16_t unit = 0;
        status = context.Read16(at, 1, &unit, 16, nullptr);
        value = unit;
    } else {
        std::uint32_t unit = 0;
        status = context.Read32(at, 1, &unit, 32, nullptr);
        value = unit;
    }
    if (status != 0) throw DeSubExprException(5);
    // The unit is widened without a sign, so a byte 0xFF reads as 255 and not -1. The wider units
    // get unsigned types, so that a set top bit does not make them negative.
    result = Bits == 8 ? Int(static_cast<std::int64_t>(value)) : Number(Bits == 16 ? kUnsignedInt : kUnsignedLong, value);
}

template <unsigned Bits>
void WriteMemory(DeValue& result, Arguments& a, DeEvalScope&) {
    // The value comes first here, so address and zone stand one place later than in ReadMemory.
    const std::int64_t value = Integer(a[0]);
    const std::int64_t address = Integer(a[1]);
    const DcLocation at = MemoryLocation(address, String(a[2]));
    const DuContext& context = DuContext::Global();
    std::int16_t status = 0;
    if constexpr (Bits == 8) {
        // The value is cut to the width of the unit without an error: for a byte, 0x1FF and -1
        // both write 0xFF.
        const auto unit = static_cast<std::uint8_t>(value);
        status = context.Write8(at, 1, &unit, 8, nullptr);
    } else if constexpr (Bits == 16) {
        const auto unit = static_cast<std::uint16_t>(value);
        status = context.Write16(at, 1, &unit, 16, nullptr);
    } else {
        const auto unit = static_cast<std::uint32_t>(value);
        status = context.Write32(at, 1, &unit, 32, nullptr);
    }
    if (status != 0) throw DeSubExprException(5);
    result = DeValue(DeTruth(false));
}

// --- Macro files and strings ---

void RegisterMacroFile(DeValue& result, Arguments& a, DeEvalScope&) {
    // A non-zero status from the loader is answered as true, in line with the other status
    // answers.
    result = DeValue(DeTruth(DeLoadMacroFile(String(a[0]), true, nullptr, 0) != 0));
}

void SubString(DeValue& result, Arguments& a, DeEvalScope&) {
    const std::string text = String(a[0]);
    // The casts make negative arguments very large. A position of -1 then lies behind the end and
    // gives an empty string, and a length of -1 takes the rest of the text.
    const auto position = static_cast<std::uint32_t>(Integer(a[1]));
    const auto length = static_cast<std::uint32_t>(Integer(a[2]));
    // The position is tested first because substr throws when it lies beyond the end. For
    // "abcdef", position 2 and length 3 give "cde".
    result = HostString(position >= text.size() ? std::string() : text.substr(position, length));
}

void StrFind(DeValue& result, Arguments& a, DeEvalScope&) {
    const std::string text = String(a[0]);
    const std::string pattern = String(a[1]);
    const auto start = static_cast<std::uint32_t>(Integer(a[2]));
    // A start at or behind the end finds nothing, even for an empty pattern, which find would
    // otherwise report at the very end.
    if (start >= text.size()) {
        result = Int(-1);
        return;
    }
    const std::size_t found = text.find(pattern, start);
    // The index counts from the beginning of the text, not from the start position: "bc" in
    // "abcabc" from 2 is found at 4.
    result = Int(found == std::string::npos ? -1 : static_cast<std::int64_t>(found));
}

// Wrapped so that ConvertCase can take them as template arguments; the library names are
// overloaded once <locale> is included.
int Lower(int c) { return std::tolower(c); }
int Upper(int c) { return std::toupper(c); }

template <int (*Convert)(int)>
void ConvertCase(DeValue& result, Arguments& a, DeEvalScope&) {
    std::string text = String(a[0]);
    // The character functions are defined for values of unsigned char and EOF, so a character
    // above 0x7F must not arrive as a negative number.
    for (char& c : text) c = static_cast<char>(Convert(static_cast<unsigned char>(c)));
    result = HostString(std::move(text));
}

void ToString(DeValue& result, Arguments& a, DeEvalScope&) {
    const DeTypePair types = a[0].Types();
    // Accepts a target pointer whose element is a scalar with a C type code from 1 to 3. The code
    // stays 0 for other arguments, pointers to pointers among them, and that ends in error 3.
    const PaPointerType* pointer = types.target ? DePointerView(*types.target) : nullptr;
    const PaScalarType* element = pointer && pointer->Ref() ? DeScalarView(*pointer->Ref()) : nullptr;
    const int code = element && !DePointerView(*pointer->Ref()) ? element->CType() : 0;
    if (code < 1 || code > 3) throw DeSubExprException(3);
    const DkLocationRecord start = a[0].TargetDatum().ToLocation();
    // A negative limit becomes a huge one, so reading then goes on until a zero byte or a failed
    // read.
    const auto limit = static_cast<std::uint64_t>(Integer(a[1]));
    std::string text;
    DcLocation at(start.zone, start.address);
    // Reads in pieces until a zero byte or the limit: with a limit of 100 the pieces are 64 and 36
    // bytes, and a text of 70 characters ends at index 6 of the second. A piece is read whole, so
    // the bytes behind the terminator must be readable up to the end of that piece. A limit of 0
    // reads nothing and gives an empty string.
    for (std::uint64_t done = 0; done < limit;) {
        std::uint8_t piece[kStringPiece] = {};
        const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kStringPiece, limit - done));
        if (DuContext::Current().Read8(at, count, piece, 8, nullptr) != 0) throw DeSubExprException(3);
        const std::uint8_t* zero = std::find(piece, piece + count, 0);
        text.append(reinterpret_cast<const char*>(piece), static_cast<std::size_t>(zero - piece));
        if (zero != piece + count) break;
        done += count;
        at = at.Plus(count);
    }
    result = HostString(std::move(text));
}

// --- Evaluation, source positions, memory images ---

void Evaluate(DeValue& result, Arguments& a, DeEvalScope&) {
    const std::string text = String(a[0]);
    const DeHostPointerData pointer = Pointer(a[1]);
    DeOperatorPtr tree;
    DeValue value;
    // The order matters: the tree is dereferenced only after parsing has succeeded. A result that
    // is a host value, such as a string, counts as a failure too, because StoreTo needs a target
    // datum. On failure the storage behind the pointer is not touched.
    if (DeParseExpression(text, tree, DuContext::Current(), true, nullptr, 0) != 0 ||
        DeEvaluateTree(*tree, value, DuContext::Current(), true, nullptr, 0, false, false) != 0 || !value.IsTarget()) {
        result = DeValue(DeTruth(true));
        return;
    }
    StoreTo(pointer, value.TargetDatum());
    result = DeValue(DeTruth(false));
}

void SourcePosition(DeValue& result, Arguments& a, DeEvalScope&) {
    const DeHostPointerData line = Pointer(a[0]);
    const DeHostPointerData column = Pointer(a[1]);
    std::string file;
    std::uint32_t lineNumber = 0, columnNumber = 0;
    // Without a hook or a known position the answer is an empty string, and neither pointer is
    // written through.
    if (DeHooks().sourcePosition && DeHooks().sourcePosition(DuContext::Current(), file, lineNumber, columnNumber)) {
        StoreTo(line, Number(kUnsignedLong, lineNumber).TargetDatum());
        StoreTo(column, Number(kUnsignedLong, columnNumber).TargetDatum());
        // Leaves the bare file name: "/src/main.c" becomes "main". The directory goes first,
        // because a dot in it would otherwise be taken for the extension, as in "v1.2/main". Just
        // the last extension is dropped, so "a.tar.c" gives "a.tar".
        const std::size_t slash = file.find_last_of("/\\");
        if (slash != std::string::npos) file.erase(0, slash + 1);
        if (const std::size_t dot = file.rfind('.'); dot != std::string::npos) file.erase(dot);
        result = HostString(file);
        return;
    }
    result = HostString(std::string());
}

void Log(int severity, const std::string& text) {
    // Without a log hook the message is dropped.
    if (DeHooks().log) DeHooks().log(severity, text);
}

void MemorySave(DeValue& result, Arguments& a, DeEvalScope&) {
    const std::string startText = String(a[0]);
    const std::string stopText = String(a[1]);
    const std::string format = String(a[2]);
    const std::string file = String(a[3]);
    const DeKernelHooks& hooks = DeHooks();
    DcLocation start, stop;
    // Start and stop are texts that the hook turns into locations; a missing hook is treated like
    // a text that does not resolve.
    if (!hooks.resolveLocation || !hooks.resolveLocation(startText, start) || !hooks.resolveLocation(stopText, stop))
        throw DeSubExprException(5);
    // Logs the reason before it throws, so the lines after a call to fail can rely on the
    // condition tested there.
    const auto fail = [](DeTextId id, std::initializer_list<std::string> arguments) {
        Log(3, DeFormatText(id, arguments));
        throw DeSubExprException(5);
    };
    // The zones are compared first, since the order of two addresses and the bounds of the zone
    // mean something just within one zone. The stop may equal the zone's last address.
    if (start.zone != stop.zone) fail(kDeSaveZonesDiffer, {});
    if (stop < start) fail(kDeSaveStopBeforeStart, {});
    if (start.address < ZoneFirstAddress(start.zone)) fail(kDeSaveBelowZone, {std::to_string(ZoneFirstAddress(start.zone))});
    if (stop.address > ZoneLastAddress(stop.zone)) fail(kDeSaveBeyondZone, {std::to_string(ZoneLastAddress(stop.zone))});
    std::string path;
    if (!hooks.expandPath || !hooks.expandPath(file, path)) throw DeSubExprException(5);
    if (!hooks.saveMemory || hooks.saveMemory(start, stop, format, path) != 0) throw DeSubExprException(5);
    result = DeValue(DeTruth(false));
}

void MemoryRestore(DeValue& result, Arguments& a, DeEvalScope&) {
    const std::string zone = String(a[0]);
    const std::string file = String(a[1]);
    const DeKernelHooks& hooks = DeHooks();
    std::string path;
    // The chain stops at the first failure, so the zone handle is asked for only when the zone
    // exists, and a hook is called only when it is set. Unlike MemorySave, a failure here is
    // answered with true instead of an exception.
    const bool restored = ZoneExists(zone) && hooks.expandPath && hooks.expandPath(file, path) && hooks.restoreMemory &&
                          hooks.restoreMemory(ZoneHandleByName(zone), path) == 0;
    result = DeValue(DeTruth(!restored));
}

// A row holds the name, the parameter text, the argument count and the function. The array size is
// fixed by kDeBuiltinCount: an extra row does not compile, but a missing one leaves an empty entry
// that DeRegisterBuiltins would still register, so change the count together with the rows. The
// Byte and 8 names share one function.
constexpr DeBuiltinEntry kBuiltins[kDeBuiltinCount] = {
    {"__openFile", "(name, access)", 2, OpenFile},
    {"__closeFile", "(file)", 1, CloseFile},
    {"__resetFile", "(file)", 1, ResetFile},
    {"__readFile", "(file, valueptr)", 2, ReadFile},
    {"__readFileByte", "(file)", 1, ReadFileByte},
    {"__writeFile", "(file, value)", 2, WriteFile},
    {"__writeFileByte", "(file, value)", 2, WriteFileByte},
    {"__readMemoryByte", "(addr, zone)", 2, ReadMemory<8>},
    {"__readMemory8", "(addr, zone)", 2, ReadMemory<8>},
    {"__readMemory16", "(addr, zone)", 2, ReadMemory<16>},
    {"__readMemory32", "(addr, zone)", 2, ReadMemory<32>},
    {"__writeMemoryByte", "(value, addr, zone)", 3, WriteMemory<8>},
    {"__writeMemory8", "(value, addr, zone)", 3, WriteMemory<8>},
    {"__writeMemory16", "(value, addr, zone)", 3, WriteMemory<16>},
    {"__writeMemory32", "(value, addr, zone)", 3, WriteMemory<32>},
    {"__registerMacroFile", "(name)", 1, RegisterMacroFile},
    {"__subString", "(string, pos, len)", 3, SubString},
    {"__strFind", "(string, pat, startpos)", 3, StrFind},
    {"__toLower", "(string)", 1, ConvertCase<Lower>},
    {"__toUpper", "(string)", 1, ConvertCase<Upper>},
    {"__toString", "(charptr, maxlen)", 2, ToString},
    {"__evaluate", "(string, valueptr)", 2, Evaluate},
    {"__sourcePosition", "(valueptr, valueptr)", 2, SourcePosition},
    {"__memorySave", "(start, stop, format, file)", 4, MemorySave},
    {"__memoryRestore", "(zone, file)", 2, MemoryRestore},
};

}  // namespace

const DeBuiltinEntry* DeBuiltinTable() { return kBuiltins; }

void DeRegisterBuiltins() {
    // The entries have static storage, so a reference to one stays valid after the registration.
    for (const DeBuiltinEntry& entry : kBuiltins)
        DeDefineMacroFunction(entry.name, std::make_unique<DeHostBuiltinFunctionData>(entry), kDeBuiltinFunction, nullptr);
}
