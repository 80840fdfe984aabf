// The linker options of the common linker option family, with the SAM8 answers to its target
// questions: output file and format, list file, defines, include paths, the linker
// configuration file, diagnostics, fill, checksum, extra output and raw binary input image.
#include <cstdio>
#include <cstdlib>
#include <cerrno>

#include "ide/projectmanager/engine/options/COHUtil.h"
#include "ide/targetdesc/Sam8Options.h"

namespace sam8 {

namespace {

using RadioState = COHConf::MultiState<uint8_t>;
using ListState = COHConf::MultiState<unsigned int>;

constexpr const char* kDefaultXcl = "$TOOLKIT_DIR$\\CONFIG\\lnksam8.xcl";
constexpr const char* kEntryLabel = "__program_start";
constexpr const char* kNoSecondary = "(None for the selected format)";

bool On(const COHConf::Check& check, COHOptionMediator& context) { return check.ValueRef(context) != 0; }
int Choice(const COHConf::Radio& radio, COHOptionMediator& context) { return radio.ValueRef(context).current; }

// Stores the value and tells whether it differed, which is the answer UpdateValue has to give.
// Both parameters deduce T, so callers must pass the exact type, hence the std::string(...) and
// uint8_t(0) around literals.
template <typename T>
bool Assign(T& target, const T& value)
{
    if (target == value)
        return false;
    target = value;
    return true;
}

// A number in C notation from the start of a text; 0 without one.
unsigned long CNumber(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 0); }

// Lower-case digits without a 0x prefix, the form the fill and checksum arguments use: 255 gives
// "ff". The buffer holds the 16 digits of a 64-bit value with room to spare.
std::string Hex(unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lx", value);
    return text;
}

// The text of a General option, read through the registry the linker's set was declared in.
std::string GeneralText(const char* name, COHOptionMediator& context)
{
    std::string text;
    // Without a registry the text stays empty, and OutputPath then gets an empty folder.
    if (COHRegistryI* registry = LibrarianRegistry())
        registry->GetOptionText("General", name, "", context, text);
    return text;
}

// folder completed against the project, then the file against that; a path that cannot be
// completed fails the command line rather than becoming a file name.
std::string OutputPath(const std::string& folder, const std::string& file, COHOptionMediator& context)
{
    std::string base;
    std::string path;
    // The order matters: the second call needs the base that the first one fills in, and the short
    // circuit skips it when the first fails.
    if (!util::TryMakeFullPath(context.GetProjectPath(), folder, base) || !util::TryMakeFullPath(base, file, path))
        ThrowMessageException("The output path cannot be made from '" + folder + "' and '" + file + "'");
    return path;
}

// Text without "-F" or "-Y"/"-y": the format or variant name of an item switch.
std::string SwitchTail(const COHConf::List& list, COHOptionMediator& context)
{
    const ListState& state = list.ValueRef(context);
    const std::vector<COHListItem>& items = list.Desc().Items();
    // An index past the items, or an item without a switch, gives an empty name instead of a read
    // out of bounds.
    if (state.current >= items.size() || items[state.current].itemSwitch.kind == 0)
        return {};
    const std::string& text = items[state.current].itemSwitch.text;
    // Drops the dash and the letter: "-Fdebug" gives "debug", "-Y1" gives "1" and "-yas" gives
    // "as".
    return text.size() > 2 ? text.substr(2) : std::string();
}

// Maps a format value from kFormats to a file extension, dot included. For example, 20 lies in the
// range 19 to 21 and gives ".dbg", while 9 is in no range and gives ".a18".
std::string ExtensionOf(int format, bool extra)
{
    struct Range {
        int from, to;
        const char* extension;
    };
    // Both ends are inclusive and the ranges do not overlap, so their order does not matter.
    // Format 10 has an empty extension on purpose of the table: it ends the search and keeps the
    // name bare instead of falling through to ".a18".
    static const Range kRanges[] = {
        {4, 4, ".sym"},   {13, 16, ".sym"}, {7, 7, ".tsk"},   {23, 23, ".tsk"}, {8, 8, ".dbg"},   {19, 21, ".dbg"},
        {48, 53, ".dbg"}, {10, 10, ""},     {11, 11, ".x"},   {22, 22, ".x"},   {12, 12, ".l"},   {17, 17, ".abs"},
        {18, 18, ".hex"}, {24, 24, ".hex"}, {26, 31, ".hex"}, {40, 41, ".hex"}, {25, 25, ".s19"}, {32, 39, ".obj"},
        {42, 42, ".raw"}, {43, 43, ".sim"}, {45, 45, ".695"}, {46, 46, ".lnk"}, {47, 47, ".txt"}, {54, 54, ".elf"},
        {55, 55, ".cof"},
    };
    // Raw binary is handled apart because it is the one format whose extension depends on whether
    // the file is the main or the extra output.
    if (format == 44)
        return extra ? ".a18" : ".bin";
    for (const Range& range : kRanges) {
        if (format >= range.from && format <= range.to)
            return range.extension;
    }
    return ".a18";
}

// Extra output is ruled out in one case: debug output with runtime control on and AllowExtraOutput
// off.
bool ExtraOutputCondition(COHOptionMediator& context)
{
    return Choice(DebugInformation, context) != 0 || !On(RuntimeControl, context) || On(AllowExtraOutput, context);
}

// The common gate for the extra format, variant, file and override options. The tick alone is not
// enough, as it may remain set after the condition has ceased to hold.
bool ExtraOutputOn(COHOptionMediator& context)
{
    return ExtraOutputCondition(context) && On(GenerateExtraOutput, context);
}

// ---- Behaviours --------------------------------------------------------------------------------

class XclFileBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return On(XclOverride, context); }
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        // While the override is on, the user's file is kept. Otherwise the default is put back,
        // and true is returned just when that changed the text.
        return !On(XclOverride, context) && Assign(value, std::string(kDefaultXcl));
    }
};

class XclFileSlaveBehavior : public COHConf::EditDefaultBehavior {
public:
    // Its own text is ignored: the file comes from XclFile, which has no switch, and is written
    // here with "-f". An empty name writes nothing.
    void AppendArgs(const std::string&, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator& context) const override
    {
        const std::string& file = XclFile.ValueRef(context);
        if (!file.empty() && switches != nullptr)
            switches->AppendArgs(args, file);
    }
};

class DebugInfoBehavior : public COHConf::RadioDefaultBehavior {
public:
    bool UpdateValue(RadioState& value, COHOptionMediator&) const override
    {
        // Makes each state selectable while keeping the number of states, whatever availability
        // was stored.
        return Assign(value.available, std::vector<uint8_t>(value.available.size(), 1));
    }
};

class NewDebugInfoBehavior : public DebugInfoBehavior {
public:
    // Writes the argument for the debug choice, 0. Runtime control off gives "-Ftavro"; with it
    // on, I/O emulation decides between "-rt" and "-r". For the other choice the format comes from
    // OutputFormat.
    void AppendArgs(const RadioState& value, const COHSwitch*, COHArgList& args,
                    COHOptionMediator& context) const override
    {
        if (value.current != 0)
            return;
        if (!On(RuntimeControl, context))
            args.push_back("-Ftavro");
        else
            args.push_back(On(IoEmulation, context) ? "-rt" : "-r");
    }
    bool DeriveValue(RadioState& value, COHOptionMediator& context) const override
    {
        // The older DebugInfo has "-r", "-rt" and no switch as states 0, 1 and 2. The first two
        // are debug output, so they become 0, and state 2 becomes 1.
        value.current = Choice(DebugInfo, context) == 2 ? 1 : 0;
        return true;
    }
};

class RuntimeControlBehavior : public COHConf::CheckDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return Choice(DebugInformation, context) == 0; }
    bool DeriveValue(uint8_t& value, COHOptionMediator&) const override
    {
        // The older "-r" and "-rt" are the arguments written above with runtime control on, so 1
        // reproduces either of them.
        value = 1;
        return true;
    }
};

class IoEmulationBehavior : public COHConf::CheckDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override
    {
        return Choice(DebugInformation, context) == 0 && On(RuntimeControl, context);
    }
    bool DeriveValue(uint8_t& value, COHOptionMediator& context) const override
    {
        // Older state 0, plain "-r", turns emulation off. State 1, "-rt", turns it on, and so does
        // state 2, where the box is without effect because no debug output is made.
        value = Choice(DebugInfo, context) != 0 ? 1 : 0;
        return true;
    }
};

// The target has no buffered terminal output.
class BufferedOutputBehavior : public COHConf::CheckDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator&) const override { return false; }
    void AppendArgs(const uint8_t& value, const COHSwitch*, COHArgList& args, COHOptionMediator&) const override
    {
        if (value)
            args.push_back("-e__write_buffered=__write");
    }
};

class OutputOverrideBehavior : public COHConf::CheckDefaultBehavior {
public:
    // Writes the output file whether or not the box is ticked, because the linker needs a name
    // either way; the box decides who chooses it. Both switch slots hold "-o", so index 0 serves
    // for both states.
    void AppendArgs(const uint8_t&, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator& context) const override
    {
        // ExePath gives the folder and LinkerOutputFile the name. OutputPath throws when they
        // cannot be completed, which stops the command line here.
        std::string path = OutputPath(GeneralText("ExePath", context), LinkerOutputFile.ValueRef(context), context);
        if (switches != nullptr)
            switches[0].AppendArgs(args, path);
    }
};

class OutputFileBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return On(XOutOverride, context); }
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        // An overridden name belongs to the user and is not touched.
        if (On(XOutOverride, context))
            return false;
        // Debug output has its own extension; otherwise the selected format decides. Project
        // "demo" gives "demo.d18" for debug output and "demo.a18" for format 9.
        std::string extension = Choice(DebugInformation, context) == 0
                                    ? ".d18"
                                    : ExtensionOf(SelectedValue(OutputFormat, context), false);
        return Assign(value, context.GetProjectName() + extension);
    }
};

class ExtraOutputFileBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override
    {
        return ExtraOutputOn(context) && On(XExtraOutOverride, context);
    }
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        // Tests the full enabled state and not just the override box, so the name follows the
        // project and format again as soon as extra output is switched off.
        if (IsEnabled(context))
            return false;
        return Assign(value, context.GetProjectName() + ExtensionOf(SelectedValue(ExtraOutputFormat, context), true));
    }
};

class ExtraOutputOverrideBehavior : public COHConf::CheckDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return ExtraOutputOn(context); }
    // Packs format, variant and path of the extra output into one argument. Format
    // "intel-extended" with the variant of "-Y1" gives "-Ointel-extended,1=" followed by the path.
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        const std::string& file = ExtraOutputFile.ValueRef(context);
        if (file.empty())
            return;
        std::string path = OutputPath(GeneralText("ExePath", context), file, context);
        std::string variant = SwitchTail(ExtraFormatVariant, context);
        // Without a variant name the comma is left out too, so the format is followed directly by
        // the equals sign.
        args.push_back("-O" + SwitchTail(ExtraOutputFormat, context) + (variant.empty() ? "" : "," + variant) + "=" +
                       path);
    }
};

class SecondaryOutputBehavior : public COHConf::EditDefaultBehavior {
public:
    // Shows the name of the second file that some formats write next to the main one; nothing here
    // goes to the command line. Formats outside 19 to 41, and debug output, show the fixed "none"
    // text.
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        int format = SelectedValue(OutputFormat, context);
        if (Choice(DebugInformation, context) != 1 || format < 19 || format > 41)
            return Assign(value, std::string(kNoSecondary));
        std::string name = LinkerOutputFile.ValueRef(context);
        // The folder goes first, so that a dot in a folder name is not taken for the start of the
        // extension.
        size_t slash = name.find_last_of("\\/");
        if (slash != std::string::npos)
            name.erase(0, slash + 1);
        size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.resize(dot);
        // Formats 19 to 21 give ".a18", 22 gives ".l" and 23 to 41 give ".sym". "out\demo.dbg"
        // with format 20 becomes "demo.a18".
        return Assign(value, name + (format <= 21 ? ".a18" : format == 22 ? ".l" : ".sym"));
    }
};

class ModuleStatusBehavior : public COHConf::RadioDefaultBehavior {
public:
    void AppendArgs(const RadioState&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        // Adds the output path as a bare argument without a switch, whatever the state of the
        // radio.
        args.push_back(context.GetOutputPath());
    }
};

class ListBehavior : public COHConf::CheckDefaultBehavior {
public:
    // Writes the list file switch and then one "-x" argument whose letters come from the other
    // list options, which have no switches of their own.
    void AppendArgs(const uint8_t& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator& context) const override
    {
        if (!value || switches == nullptr)
            return;
        const bool html = Choice(ListOutputFormat, context) == 1;
        // The list file takes its name from the output file: "build\demo.d18" loses folder and
        // extension and becomes "demo.map", or "demo.html", in the folder given by ListPath.
        std::string name = context.GetOutputFile();
        size_t slash = name.find_last_of("\\/");
        if (slash != std::string::npos)
            name.erase(0, slash + 1);
        size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.resize(dot);
        name += html ? ".html" : ".map";
        switches[1].AppendArgs(args, OutputPath(GeneralText("ListPath", context), name, context));
        const int symbols = Choice(ListSymbols, context);
        // Without a segment map, symbols or suppressed entries no "-x" is written. The letters for
        // module summary and overlay map are added only when one of these three asks for it.
        if (!On(SegmentMap, context) && symbols == 0 && !On(IncludeSuppressed, context))
            return;
        std::string x = "-x";
        // Symbol choice 0 adds no letter, 1 adds e and 2 adds m. A segment map with choice 2 and
        // nothing else gives "-xms", and HTML output makes it "-xmsh".
        if (symbols == 1)
            x += 'e';
        else if (symbols == 2)
            x += 'm';
        if (On(SegmentMap, context))
            x += 's';
        if (On(ModuleSummary, context))
            x += 'n';
        if (On(IncludeSuppressed, context))
            x += 'i';
        if (On(OverlaySystemMap, context))
            x += 'o';
        if (html)
            x += 'h';
        args.push_back(x);
    }
};

class PageLengthBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override
    {
        // Needs the list file as well as the page length box, since the box can be ticked while no
        // list is made.
        return On(XList, context) && On(LinkerPageLengthCheck, context);
    }
    bool Validate(const std::string& value, COHOptionMediator&, std::string& message) const override
    {
        return util::CheckNumberRange(value, 10, 150, message);
    }
};

class IncludesBehavior : public util::pathLinesBehavior {
public:
    bool UpdateValue(std::string& value, COHOptionMediator&) const override
    {
        // Fills in the library directory while the list still holds the marker it is declared
        // with. Once a real list is stored, this returns false and leaves it alone.
        return value == kUninitialized && Assign(value, std::string("$TOOLKIT_DIR$\\LIB\\"));
    }
};

// A text that converts completely in the given base without overflow.
bool ParsesCompletely(const std::string& text, int base)
{
    // strtoul sets errno on overflow but does not clear it on success, so an earlier error would
    // otherwise be taken for this one.
    errno = 0;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, base);
    // Rejects a text without digits, one with trailing characters such as "12x", and overflow. The
    // explicit limit matters where unsigned long has 64 bits: there 0x100000000 converts without
    // an error.
    return end != text.c_str() && *end == '\0' && errno == 0 && value <= 0xFFFFFFFFul;
}

class FillBehavior : public COHConf::CheckDefaultBehavior {
public:
    void AppendArgs(const uint8_t& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator& context) const override
    {
        // The typed filler is normalised to bare hex digits: "0xFF" is read as 255 and passed to
        // "-H" as "ff".
        if (value && switches != nullptr)
            switches[1].AppendArgs(args, Hex(CNumber(FillerByte.ValueRef(context))));
    }
};

class FillerByteBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return On(DoFill, context); }
    bool Validate(const std::string& value, COHOptionMediator&, std::string& message) const override
    {
        // Base 0 accepts C notation, so "0xFF" and "255" are equal, and a leading zero means
        // octal: "010" is 8. The same rule applies when CNumber reads the field for the argument.
        if (ParsesCompletely(value, 0))
            return true;
        message = "The value in this field must be an integer of 32 bits or less.";
        return false;
    }
};

class CrcBehavior : public COHConf::CheckDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return On(DoFill, context); }
    // Builds the whole "-J" argument from seven other options. Size index 1, crc16, no complement
    // or bit order, alignment 1 and start value 0x0 give "-J2,crc16,,,,1,0".
    void AppendArgs(const uint8_t& value, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        if (!value)
            return;
        static const char* const kSizes[] = {"1", "2", "4"};
        static const char* const kAlgorithms[] = {",sum", ",crc16", ",crc32"};
        // The clamp keeps the index inside the three sizes.
        std::string parameter = kSizes[std::min<unsigned>(CrcSize.ValueRef(context).current, 2)];
        int algorithm = Choice(CrcAlgo, context);
        // Choices 0 to 2 are named algorithms. Any higher choice takes the polynomial field, where
        // "0x11021" becomes ",crc=11021".
        parameter += algorithm < 3 ? kAlgorithms[algorithm] : ",crc=" + Hex(CNumber(CrcPoly.ValueRef(context)));
        unsigned complement = CrcCompl.ValueRef(context).current;
        unsigned bitOrder = CrcBitOrder.ValueRef(context).current;
        // The comma is written even when no flag follows, because the fields are told apart by
        // position.
        parameter += ',';
        if (complement != 0 || bitOrder != 0) {
            // The complement is a digit, 1 or 2, and comes before the m for bit order: complement
            // 2 with bit order 1 gives "2m".
            if (complement == 1 || complement == 2)
                parameter += char('0' + complement);
            if (bitOrder == 1)
                parameter += 'm';
        }
        // Closes the flags and leaves the fields in between empty, so that alignment and start
        // value reach their places.
        parameter += ",,";
        parameter += "," + CrcAlign.ValueRef(context);
        parameter += "," + Hex(CNumber(CrcInitialValue.ValueRef(context)));
        args.push_back("-J" + parameter);
    }
};

class CrcPolyBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override
    {
        // The polynomial matters just for algorithm choice 3, the same choice that makes
        // CrcBehavior read this field.
        return On(DoFill, context) && On(DoCrc, context) && Choice(CrcAlgo, context) == 3;
    }
    bool Validate(const std::string& value, COHOptionMediator&, std::string& message) const override
    {
        // The lower bound is written as a subtraction because 2147483648 does not fit a 32-bit
        // long, so its negation could not be written directly as one.
        return util::CheckNumberRange(value, -2147483647L - 1, 2147483647L, message);
    }
};

class CrcTextBehavior : public COHConf::EditDefaultBehavior {
public:
    // The base for checking the text: 10 for CrcAlign, 16 for CrcInitialValue. In base 16 strtoul
    // also accepts a leading 0x, which the default "0x0" has.
    explicit CrcTextBehavior(int base) : base_(base) {}
    bool IsEnabled(COHOptionMediator& context) const override { return On(DoCrc, context); }
    bool Validate(const std::string& value, COHOptionMediator&, std::string& message) const override
    {
        if (ParsesCompletely(value, base_))
            return true;
        message = "The value in this field must be a decimal integer.";
        return false;
    }

private:
    int base_;
};

// Handed to util::ifPred as the common condition of the checksum lists and the algorithm radio, so
// these open and close together.
bool FillAndCrc(COHOptionMediator& context) { return On(DoFill, context) && On(DoCrc, context); }

class RawBinaryFileBehavior : public COHConf::EditDefaultBehavior {
public:
    void AppendArgs(const std::string& value, const COHSwitch*, COHArgList& args,
                    COHOptionMediator& context) const override
    {
        const std::string& symbol = RawBinarySymbol.ValueRef(context);
        const std::string& segment = RawBinarySegment.ValueRef(context);
        const std::string& align = RawBinaryAlign.ValueRef(context);
        // The four parts form one argument, so a single empty field suppresses it entirely. File
        // logo.bin, symbol logo, segment CONST and alignment 4 give
        // "--image_input=logo.bin,logo,CONST,4".
        if (!value.empty() && !symbol.empty() && !segment.empty() && !align.empty())
            args.push_back("--image_input=" + value + "," + symbol + "," + segment + "," + align);
    }
};

class RawBinaryParamBehavior : public COHConf::EditDefaultBehavior {
public:
    bool Validate(const std::string& value, COHOptionMediator& context, std::string& message) const override
    {
        // The message is set before the test, so it is filled in even for an accepted value; the
        // return value alone tells whether it applies.
        message = "Raw binary image:\nNot all required fields have been filled in.";
        // The field must be empty exactly when the file name is. A file without a symbol fails,
        // and so does a symbol without a file.
        return value.empty() == RawBinaryFile.ValueRef(context).empty();
    }
};

class CLibArgsBehavior : public COHConf::CheckDefaultBehavior {
public:
    // Adds the library whether or not the override box is ticked; the box decides through
    // CLibFileBehavior whether xcLibFile holds the default name or the user's.
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        const std::string& file = xcLibFile.ValueRef(context);
        if (file.empty())
            return;
        // "-C" has to come directly before the library file, so the two are written together here.
        if (On(xcLibIgnore, context))
            args.push_back("-C");
        args.push_back(file);
    }
};

class CLibFileBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return On(xcLibOverride, context); }
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        // Without the override the name follows the processor, the models and the EEPROM setting,
        // so a change of any of these replaces it at the next update.
        return !On(xcLibOverride, context) && Assign(value, DefaultLibraryName(context));
    }
};

void AppendEntryLabel(COHArgList& args, COHOptionMediator& context)
{
    const std::string& label = xcProgramEntryLabel.ValueRef(context);
    // A lone "-s" would take the next argument as its label, so an empty label drops the switch as
    // well.
    if (label.empty())
        return;
    args.push_back("-s");
    args.push_back(label);
}

class EntryLabelBehavior : public COHConf::CheckDefaultBehavior {
public:
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        // The selection decides and not the box: at 0 the label is passed on, which covers the
        // case without override because the selection is then held at 0.
        if (Choice(xcProgramEntryLabelSelect, context) == 0)
            AppendEntryLabel(args, context);
    }
};

class OldEntryLabelBehavior : public COHConf::CheckDefaultBehavior {
public:
    void AppendArgs(const uint8_t& value, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        if (value)
            AppendEntryLabel(args, context);
    }
    bool DeriveValue(uint8_t& value, COHOptionMediator& context) const override
    {
        // The older settings tied the label to the library option: ignoring the library's modules
        // meant no label, so the box is the reverse of xcLibIgnore.
        value = On(xcLibIgnore, context) ? 0 : 1;
        return true;
    }
};

class EntryLabelSelectBehavior : public COHConf::RadioDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return On(xcOverrideProgramEntryLabel, context); }
    bool UpdateValue(RadioState& value, COHOptionMediator& context) const override
    {
        // Without the override the choice is held at 0, the entry label. Only the current state is
        // reset; the availability of the states stays as it is.
        return !On(xcOverrideProgramEntryLabel, context) && Assign(value.current, uint8_t(0));
    }
    bool DeriveValue(RadioState& value, COHOptionMediator& context) const override
    {
        // Takes over the older box: ticked means choice 0, a label, and unticked means choice 1,
        // none.
        value.current = On(xcUseProgramEntryLabel, context) ? 0 : 1;
        return true;
    }
};

class EntryLabelEditBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override
    {
        return On(xcOverrideProgramEntryLabel, context) && Choice(xcProgramEntryLabelSelect, context) == 0;
    }
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        // Whenever the field is closed, by the override box or by the other choice, the text
        // returns to the standard label. Using IsEnabled keeps the two conditions from drifting
        // apart.
        return !IsEnabled(context) && Assign(value, std::string(kEntryLabel));
    }
};

class RangeCheckBehavior : public COHConf::RadioDefaultBehavior {
public:
    bool DeriveValue(RadioState& value, COHOptionMediator& context) const override
    {
        // A ticked older box becomes state 2, which has the same "-R" switch in the table. State
        // 1, "-Rw", has no counterpart there and is not derived.
        value.current = On(NoRangeCheck, context) ? 2 : 0;
        return true;
    }
};

class WarningAlternativesBehavior : public COHConf::RadioDefaultBehavior {
public:
    bool DeriveValue(RadioState& value, COHOptionMediator& context) const override
    {
        // A ticked NoWarnings becomes state 2, whose switch is the same "-w". SuppressAllBehavior
        // then derives its box from this state in turn.
        value.current = On(NoWarnings, context) ? 2 : 0;
        return true;
    }
};

// The runs of decimal digits of a text.
std::vector<std::string> DigitRuns(const std::string& text)
{
    std::vector<std::string> runs;
    std::string run;
    // The added blank ends a run that reaches the end of the text, so the last number needs no
    // separate handling. "12, w7-9" gives "12", "7" and "9".
    for (char ch : text + ' ') {
        if (ch >= '0' && ch <= '9') {
            run += ch;
        } else if (!run.empty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    return runs;
}

class DisableSomeWarningsBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return Choice(WarningAlternatives, context) == 1; }
    void AppendArgs(const std::string& value, const COHSwitch*, COHArgList& args, COHOptionMediator&) const override
    {
        // Each number gets its own argument: "6,16" gives "-w6" and "-w16". Separators and letters
        // are skipped, so a text without digits adds nothing.
        for (const std::string& run : DigitRuns(value))
            args.push_back("-w" + run);
    }
};

class SuppressAllBehavior : public COHConf::CheckDefaultBehavior {
public:
    bool DeriveValue(uint8_t& value, COHOptionMediator& context) const override
    {
        // State 2 is the one that carries "-w" in WarningAlternatives; the states for no change
        // and for selected warnings leave the box clear.
        value = Choice(WarningAlternatives, context) == 2 ? 1 : 0;
        return true;
    }
};

class DiagnosticsBehavior : public COHConf::EditDefaultBehavior {
public:
    // Keeps the pointer and not a copy, so the suffix must outlive the behaviour, as the string
    // literals passed here do.
    explicit DiagnosticsBehavior(const char* suffix) : suffix_(suffix) {}
    void AppendArgs(const std::string& value, const COHSwitch*, COHArgList& args, COHOptionMediator&) const override
    {
        std::string token;
        for (char ch : value + ' ') {
            // Digits and the letters w and e form a token, and other characters end it. "w12, e3"
            // with the suffix "=w" gives "-ww12=w" and "-we3=w".
            if ((ch >= '0' && ch <= '9') || ch == 'w' || ch == 'e') {
                token += ch;
            } else if (!token.empty()) {
                args.push_back("-w" + token + suffix_);
                token.clear();
            }
        }
    }

private:
    const char* suffix_;
};

class SuppressDiagnosticsBehavior : public DiagnosticsBehavior {
public:
    SuppressDiagnosticsBehavior() : DiagnosticsBehavior("=i") {}
    // Rewrites the older list of numbers in the newer notation: "6,16" becomes "w6, w16", which
    // AppendArgs then turns into "-ww6=i" and "-ww16=i".
    bool DeriveValue(std::string& value, COHOptionMediator& context) const override
    {
        value.clear();
        for (const std::string& run : DigitRuns(WarningData.ValueRef(context)))
            value += (value.empty() ? "w" : ", w") + run;
        return true;
    }
};

class IfExtraOutput : public COHConf::CheckDefaultBehavior {
public:
    explicit IfExtraOutput(bool generate) : generate_(generate) {}
    // Serves two boxes. GenerateExtraOutput follows the full condition. AllowExtraOutput is open
    // just for debug output with runtime control, the one case in which that condition depends on
    // it.
    bool IsEnabled(COHOptionMediator& context) const override
    {
        if (generate_)
            return ExtraOutputCondition(context);
        return Choice(DebugInformation, context) == 0 && On(RuntimeControl, context);
    }

private:
    bool generate_;
};

// Which format variants a format offers.
bool VariantOffered(int variant, int format)
{
    // The cases are the variant values of VariantItems, not positions in the list. Format 9, for
    // example, offers 0, 9, 10, 22 and 23, and format 54 offers 0, 12 to 18 and 20.
    switch (variant) {
    // "None" is withheld from formats 45 and 46, which have the linker command file entry, 11,
    // instead.
    case 0: return format != 45 && format != 46;
    case 1: case 2: case 3: return format >= 0 && format <= 4;
    case 4: return format == 5;
    case 5: case 6: return format == 6;
    case 7: return format == 7;
    case 8: return format == 8;
    case 9: case 10: case 22: case 23: return format == 9;
    case 11: return format == 45 || format == 46;
    case 19: return format == 46;
    case 21: return format == 45;
    case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 20: return format == 54;
    default: return false;
    }
}

class FormatVariantBehavior : public COHConf::ListDefaultBehavior {
public:
    // Must only bind the references: variants is the very option whose constructor call receives
    // this behaviour, so it is not yet constructed at this point.
    FormatVariantBehavior(const COHConf::List& format, const COHConf::List& variants, bool extra)
        : format_(format), variants_(variants), extra_(extra)
    {
    }
    bool IsEnabled(COHOptionMediator& context) const override
    {
        return extra_ ? ExtraOutputOn(context) : Choice(DebugInformation, context) == 1;
    }
    void AppendArgs(const ListState& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator& context) const override
    {
        // For the extra output nothing is written here, because ExtraOutputOverrideBehavior puts
        // the variant into its "-O" argument.
        if (!extra_)
            COHConf::ListDefaultBehavior::AppendArgs(value, switches, args, context);
    }
    bool UpdateValue(ListState& value, COHOptionMediator& context) const override
    {
        const int format = SelectedValue(format_, context);
        // Works on a copy, so that Assign can compare it with the stored state and report a real
        // change. The current choice is carried over; only the availability is worked out anew.
        ListState updated = value;
        const std::vector<COHListItem>& items = variants_.Desc().Items();
        // Both limits are needed, as a stored state may hold a different number of entries than
        // the item table.
        for (size_t i = 0; i < items.size() && i < updated.available.size(); ++i)
            updated.available[i] = VariantOffered(items[i].value, format) ? 1 : 0;
        return Assign(value, updated);
    }

private:
    const COHConf::List& format_;
    const COHConf::List& variants_;
    bool extra_;
};

class OutputFormatBehavior : public COHConf::ListDefaultBehavior {
public:
    explicit OutputFormatBehavior(bool extra) : extra_(extra) {}
    bool IsEnabled(COHOptionMediator& context) const override
    {
        return extra_ ? ExtraOutputOn(context) : Choice(DebugInformation, context) == 1;
    }
    void AppendArgs(const ListState& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator& context) const override
    {
        // As with the variant, the extra format has no argument of its own and goes into "-O"
        // instead.
        if (!extra_)
            COHConf::ListDefaultBehavior::AppendArgs(value, switches, args, context);
    }

private:
    bool extra_;
};

// ---- Item tables -------------------------------------------------------------------------------

struct FormatEntry {
    const char* name;
    // The key used by ExtensionOf, VariantOffered and the format tests above. Several names share
    // -1, so it does not identify an entry by itself.
    int value;        // -1: none
    int introduced;   // the item-set version the format came with
    bool restricted;  // offered only in version 0
    // Null means that the switch is "-F" followed by the name.
    const char* switchText;
};

// SwitchTail uses the current state as an index into the items built from this table, so the order
// of the rows matters and not just their values.
constexpr FormatEntry kFormats[] = {
    {"aomf8051", 5, 0, false, nullptr},        {"aomf8096", -1, 0, false, nullptr},
    {"aomf80196", -1, 0, false, nullptr},      {"aomf80251", 56, 5, false, nullptr},
    {"ashling", 10, 0, false, nullptr},        {"ashling-6301", -1, 0, false, nullptr},
    {"ashling-6801", -1, 0, false, nullptr},   {"ashling-64180", -1, 0, false, nullptr},
    {"ashling-8080", -1, 0, false, nullptr},   {"ashling-8085", -1, 0, false, nullptr},
    {"ashling-z80", -1, 0, false, nullptr},    {"coff", 55, 4, false, nullptr},
    {"debug (tavro)", 8, 0, false, "-Fdebug"}, {"debug-intel-ext", 21, 0, false, nullptr},
    {"debug-intel-std", 20, 0, false, nullptr}, {"debug-motorola", 19, 0, false, nullptr},
    {"elf/dwarf", 54, 3, false, "-Felf"},      {"extended-tekhex", -1, 0, false, nullptr},
    {"hp", 22, 0, false, nullptr},             {"hp-code", 11, 0, false, nullptr},
    {"hp-symb", 12, 0, false, nullptr},        {"ieee-695", 45, 2, false, "-Fieee695"},
    {"intel-standard", 6, 0, false, nullptr},  {"intel-extended", 9, 0, false, nullptr},
    {"millenium", -1, 0, false, nullptr},      {"motorola", 57, 0, false, nullptr},
    {"motorola-s19", 58, 7, false, nullptr},   {"motorola-s28", 59, 7, false, nullptr},
    {"motorola-s37", 60, 7, false, nullptr},   {"msd", 13, 0, false, nullptr},
    {"msd-i", 26, 0, false, nullptr},          {"msd-m", 27, 0, false, nullptr},
    {"msd-t", 28, 0, false, nullptr},          {"msp430-txt", 47, 2, false, "-Fmsp430_txt"},
    {"mpds", 23, 0, false, nullptr},           {"mpds-code", 7, 0, false, nullptr},
    {"mpds-i", 24, 0, false, nullptr},         {"mpds-m", 25, 0, false, nullptr},
    {"mpds-symb", 4, 0, false, nullptr},       {"nec", 29, 0, true, nullptr},
    {"nec2", 30, 0, true, nullptr},            {"nec2-symbolic", 14, 0, true, nullptr},
    {"nec78k", 31, 0, true, nullptr},          {"nec78k-symbolic", 15, 0, true, nullptr},
    {"nec-symbolic", 16, 0, true, nullptr},    {"pentica-a", 0, 0, false, nullptr},
    {"pentica-ai", 32, 0, false, nullptr},     {"pentica-am", 33, 0, false, nullptr},
    {"pentica-b", 1, 0, false, nullptr},       {"pentica-bi", 34, 0, false, nullptr},
    {"pentica-bm", 35, 0, false, nullptr},     {"pentica-c", 2, 0, false, nullptr},
    {"pentica-ci", 36, 0, false, nullptr},     {"pentica-cm", 37, 0, false, nullptr},
    {"pentica-d", 3, 0, false, nullptr},       {"pentica-di", 38, 0, false, nullptr},
    {"pentica-dm", 39, 0, false, nullptr},     {"raw-binary", 44, 10, false, nullptr},
    {"rca", -1, 0, false, nullptr},            {"simple", 42, 1, false, nullptr},
    {"simple-code", 43, 8, false, nullptr},    {"symbolic", -1, 0, false, nullptr},
    {"sysrof", 17, 0, false, nullptr},         {"tektronix", 18, 0, false, nullptr},
    {"ti7000", -1, 0, false, nullptr},         {"typed", -1, 0, false, nullptr},
    {"tavro", 48, 2, false, "-Ftavro"},        {"tavro 5 (forced)", 49, 2, false, "-Ftavro5"},
    {"tavro 6 (forced)", 50, 2, false, "-Ftavro6"}, {"tavro 7 (forced)", 51, 6, false, "-Ftavro7"},
    {"tavro 8 (forced)", 52, 6, false, "-Ftavro8"}, {"tavro 9 (forced)", 53, 6, false, "-Ftavro9"},
    {"xcoff78k", 46, 2, false, nullptr},       {"zax", -1, 0, false, nullptr},
    {"zax-i", 40, 0, false, nullptr},          {"zax-m", 41, 0, false, nullptr},
};

std::vector<COHListItem> FormatItems()
{
    // The list's newest item set is version 11: restricted formats have availability vectors
    // of 9 entries ("nec-symbolic" 11) with only version 0 set.
    std::vector<COHListItem> items;
    for (const FormatEntry& format : kFormats) {
        // "coff" needs no text and gives "-Fcoff". An entry such as "debug (tavro)" carries its
        // own, because the displayed name is not the name the linker takes.
        std::string switchText = format.switchText ? format.switchText : std::string("-F") + format.name;
        COHItemAvailability availability(format.introduced);
        // Replaces the plain version start with an explicit vector, so these formats are offered
        // in version 0 and not in later ones.
        if (format.restricted)
            availability = COHItemAvailability(0, std::string(format.name) == "nec-symbolic" ? 11 : 9);
        items.push_back(COHListItem{format.name, 0, COHSwitch(switchText.c_str()), format.value, "", availability});
    }
    return items;
}

std::vector<COHListItem> VariantItems()
{
    struct Variant {
        const char* label;
        const char* switchText;
        int value;
        int version;
    };
    // The same switch text occurs in several rows: "-Y0" belongs to values 1, 4, 5, 7 and 9. The
    // value tells them apart, and VariantOffered lets through only the rows that suit the selected
    // format.
    static constexpr Variant kVariants[] = {
        {"NEC compatible (-yn)", "-yn", 19, 6},
        {"Renesas compatible (-ylmba)", "-ylmba", 21, 6},
        {"None", nullptr, 0, 0},
        {"Symbols as 'module:symbolname'", "-Y0", 1, 0},
        {"Labels and lines as 'module:symbolname'", "-Y1", 2, 0},
        {"Lines as 'module:symbolname'", "-Y2", 3, 0},
        {"Extra type information for Hitex", "-Y0", 4, 0},
        {"End only with :00000001FF", "-Y0", 5, 0},
        {"End with PGMENTRY, else :00000001FF", "-Y1", 6, 0},
        {"Fill with OxFF instead", "-Y0", 7, 0},
        {"Old TAVRO version", "-Y#", 8, 0},
        {"Segmented", "-Y0", 9, 0},
        {"32-bit linear", "-Y1", 10, 0},
        {"32-bit linear without entry point", "-Y2", 22, 7},
        {"Segmented addresses without entry point", "-Y3", 23, 8},
        {"No debug information", "-yn", 12, 2},
        {"Multiple ELF program sections", "-yp", 13, 3},
        {"Arm compatible (-yas)", "-yas", 14, 3},
        {"Renesas compatible (-yspc)", "-yspc", 20, 6},
        {"Global refs use .debug_info offsets", "-ys", 15, 4},
        {"Output types in each compilation unit", "-ym", 16, 4},
        {"Use linker command file to specify format variants", nullptr, 11, 1},
        {"Use address_class attributes for pointer types", "-yc", 17, 5},
        {"Use variant use_location for member pointers", "-yv", 18, 5},
    };
    std::vector<COHListItem> items;
    for (const Variant& variant : kVariants)
        items.push_back(COHListItem{variant.label, 0, COHSwitch(variant.switchText), variant.value, "",
                                    COHItemAvailability(variant.version)});
    return items;
}

std::vector<COHListItem> ResourceItems(std::initializer_list<std::pair<int, const char*>> entries)
{
    std::vector<COHListItem> items;
    // Values count up from 0 in the order given, so value and position agree. CrcBehavior relies
    // on this when it uses the current state as an index or compares it with a number; new entries
    // belong at the end.
    int value = 0;
    for (const auto& [resource, switchText] : entries)
        items.push_back(COHListItem{"", resource, COHSwitch(switchText), value++, "", {}});
    return items;
}

const COHSwitch kNone;
// Fills both switch slots of the two output override boxes, because the output path is not tied to
// the tick.
const COHSwitch kDashO("-o", "");

}  // namespace

std::string DefaultLibraryName(COHOptionMediator& context)
{
    // Builds the name from parts in a fixed order: processor, code model, data model, EEPROM.
    // Variant 1 with a small code model, a large data model and EEPROM support gives
    // "clsam8xsle.r18".
    unsigned variant = GeneralProcessorVariant.ValueRef(context).current;
    std::string name = "cl";
    // Variant 0 has its own library, 1 and 2 share one, and higher variants share the third.
    name += variant == 0 ? "sam8" : variant <= 2 ? "sam8x" : "sam8xri";
    name += GeneralCodeModel.ValueRef(context).current == 1 ? "l" : "s";
    name += OGeneralDataModel.ValueRef(context).current == 1 ? "l" : "s";
    if (GeneralEeprom.ValueRef(context))
        name += "e";
    return name + ".r18";
}

COHConf::Check XOutOverride("XOutOverride", 0, std::vector<int>{30256, 30260}, kDashO, kDashO, 0, 0,
                            new OutputOverrideBehavior);
// Registered as "OutputFile"; the variable has a longer name than the setting, so look it up by
// the string when reading stored settings.
COHConf::Edit LinkerOutputFile("OutputFile", 0, {30257}, kNone, "", "", new OutputFileBehavior);
// Has no control numbers and serves mainly as the source for DebugInformation and IoEmulation,
// which rely on the order of its three states.
COHConf::Radio DebugInfo("DebugInfo", 0, 3, {}, {COHSwitch("-r"), COHSwitch("-rt"), kNone}, 2, 0,
                         new DebugInfoBehavior);
COHConf::List OutputFormat("OutputFormat", 0, {30251, 30248}, FormatItems(), 9, 9, new OutputFormatBehavior(false));
COHConf::List FormatVariant("FormatVariant", 0, {30255, 30250}, VariantItems(), 0, 0,
                            new FormatVariantBehavior(OutputFormat, FormatVariant, false));
COHConf::Edit SecondaryOutputFile("SecondaryOutputFile", 0, {30259, 30258}, kNone, "", "",
                                  new SecondaryOutputBehavior);
COHConf::Edit XDefines("XDefines", 0, {30306, 30305}, COHSwitch("-D"), "", "", new util::prefixedLinesBehavior);
COHConf::Check AlwaysOutput("AlwaysOutput", 0, std::vector<int>{30262}, kNone, COHSwitch("-B"), 0, 0);
// Also read by RangeCheckBehavior, which takes a tick here over into RangeCheckAlternatives.
COHConf::Check NoRangeCheck("NoRangeCheck", 0, std::vector<int>{30263}, kNone, COHSwitch("-R"), 0, 0);
COHConf::Check NoWarnings("NoWarnings", 0, std::vector<int>{30249}, kNone, COHSwitch("-w"), 0, 0);
COHConf::Check OverlapWarnings("OverlapWarnings", 0, std::vector<int>{30264}, kNone, COHSwitch("-z"), 0, 0);
COHConf::Check NoGlobalCheck("NoGlobalCheck", 0, std::vector<int>{30265}, kNone, COHSwitch("-G"), 0, 0);
COHConf::Check XList("XList", 0, std::vector<int>{30266}, kNone, COHSwitch("-l", ""), 0, 0, new ListBehavior);
COHConf::Check SegmentMap("SegmentMap", 0, std::vector<int>{30271}, kNone, kNone, 1, 1,
                          new util::ifChecked<COHConf::Check>(XList));
// No switches, as ListBehavior turns the three states into a letter of "-x".
COHConf::Radio ListSymbols("ListSymbols", 0, 3, {30268, 30269, 30270, 30267}, {}, 2, 2,
                           new util::ifChecked<COHConf::Radio>(XList));
// The C++ name has a prefix because the assembler's PageLengthCheck lives in the same namespace;
// the registered name is the same for both. LinkerPageLength below follows the same pattern.
COHConf::Check LinkerPageLengthCheck("PageLengthCheck", 0, std::vector<int>{30278}, kNone, kNone, 0, 0,
                                     new util::ifChecked<COHConf::Check>(XList));
COHConf::Edit LinkerPageLength("PageLength", 0, {30272}, COHSwitch("-p"), "80", "80", new PageLengthBehavior);
COHConf::Edit XIncludes("XIncludes", 0, {30284, 30283}, COHSwitch("-I"), kUninitialized, kUninitialized,
                        new IncludesBehavior);
COHConf::Radio ModuleStatus("ModuleStatus", 1, 4, {}, {}, 0, 0, new ModuleStatusBehavior);
COHConf::Check XclOverride("XclOverride", 0, std::vector<int>{30279, 30282}, kNone, kNone, 0, 0);
// The initial name does not last without the override: the first update replaces it with the
// default configuration file. It has no switch because XclFileSlave writes the argument.
COHConf::EditButton XclFile("XclFile", 0, {30281, 0, 30280, 0, 30323, 30324}, kNone, "lnk0t.xcl", "lnk0t.xcl", 1,
                            "xcl", 4, "Xcl Files (*.xcl) | *.xcl||", new XclFileBehavior);
COHConf::EditB XclFileSlave("XclFileSlave", 0, {}, COHSwitch("-f", ""), "", "", 0, "", 0, "",
                            new XclFileSlaveBehavior);
// The middle state has no switch; it opens WarningData, whose numbers are written one by one.
COHConf::Radio WarningAlternatives("WarningAlternatives", 0, 3, {30288, 30289, 30287, 30286},
                                   {kNone, kNone, COHSwitch("-w")}, 0, 0, new WarningAlternativesBehavior);
COHConf::Edit WarningData("WarningData", 0, {30285}, kNone, "", "", new DisableSomeWarningsBehavior);
COHConf::Check DoFill("DoFill", 0, std::vector<int>{30290}, kNone, COHSwitch("-H"), 0, 0, new FillBehavior);
COHConf::Edit FillerByte("FillerByte", 0, {30292, 30291}, kNone, "0xFF", "0xFF", new FillerByteBehavior);
// The switch given here is not used by CrcBehavior, which writes "-J" itself together with the
// parameters.
COHConf::Check DoCrc("DoCrc", 0, std::vector<int>{30293}, kNone, COHSwitch("-J"), 0, 0, new CrcBehavior);
COHConf::List CrcSize("CrcSize", 0, {30296, 30297}, ResourceItems({{21541, nullptr}, {21542, nullptr}, {21543, nullptr}}),
                      1, 1, new util::ifPred<COHConf::List>(FillAndCrc));
// The order of the four choices is fixed by CrcBehavior: the first three index its algorithm names
// and the last selects CrcPoly.
COHConf::Radio CrcAlgo("CrcAlgo", 0, 4, {30298, 30299, 30300, 30301}, {}, 1, 1,
                       new util::ifPred<COHConf::Radio>(FillAndCrc));
COHConf::Edit CrcPoly("CrcPoly", 0, {30302}, kNone, "0x11021", "0x11021", new CrcPolyBehavior);
COHConf::List CrcCompl("CrcCompl", 0, {30304, 30321},
                       ResourceItems({{21544, nullptr}, {21545, nullptr}, {21546, nullptr}}), 0, 0,
                       new util::ifPred<COHConf::List>(FillAndCrc));
COHConf::Radio RangeCheckAlternatives("RangeCheckAlternatives", 0, 3, {30310, 30309, 30308, 30307},
                                      {kNone, COHSwitch("-Rw"), COHSwitch("-R")}, 0, 0, new RangeCheckBehavior);
COHConf::Check SuppressAllWarn("SuppressAllWarn", 0, std::vector<int>{30312, 30286}, kNone, COHSwitch("-w"), 0, 0,
                               new SuppressAllBehavior);
// The three lists from here on share one parser and differ in the suffix: "=i" for this one, "=w"
// and "=e" for the next two.
COHConf::Edit SuppressDiags("SuppressDiags", 0, {30313, 30317}, kNone, "", "", new SuppressDiagnosticsBehavior);
COHConf::Edit TreatAsWarn("TreatAsWarn", 0, {30314, 30318}, kNone, "", "", new DiagnosticsBehavior("=w"));
COHConf::Edit TreatAsErr("TreatAsErr", 0, {30315, 30319}, kNone, "", "", new DiagnosticsBehavior("=e"));
COHConf::List ModuleLocalSym("ModuleLocalSym", 0, {30311, 30316},
                             ResourceItems({{21536, nullptr}, {21537, "-nc"}, {21538, "-n"}}), 0, 0);
COHConf::List CrcBitOrder("CrcBitOrder", 0, {30320, 30322}, ResourceItems({{21547, nullptr}, {21548, nullptr}}), 0, 0,
                          new util::ifPred<COHConf::List>(FillAndCrc));
// Carries no switch; its behaviour adds the library file and, if asked for, "-C" before it.
COHConf::Check xcLibOverride("xcLibOverride", 0, std::vector<int>{30326, 30325}, kNone, kNone, 0, 0,
                             new CLibArgsBehavior);
COHConf::EditB xcLibFile("xcLibFile", 0, {30327, 0, 30328}, kNone, "", "", 1, "", 4,
                         "Library Files (*.r18) | *.r18||", new CLibFileBehavior);
COHConf::Check xcLibIgnore("xcLibIgnore", 0, std::vector<int>{30329}, kNone, kNone, 0, 0);
COHConf::Check IncludeSuppressed("IncludeSuppressed", 0, std::vector<int>{30330}, kNone, kNone, 0, 0,
                                 new util::ifChecked<COHConf::Check>(XList));
COHConf::Check ModuleSummary("ModuleSummary", 0, std::vector<int>{30331}, kNone, kNone, 0, 0,
                             new util::ifChecked<COHConf::Check>(XList));
COHConf::Check xcUseProgramEntryLabel("xcUseProgramEntryLabel", 0, std::vector<int>{30336}, kNone, kNone, 1, 1,
                                      new OldEntryLabelBehavior);
// Declared empty; while the field is closed, an update fills in the standard entry label.
COHConf::Edit xcProgramEntryLabel("xcProgramEntryLabel", 0, {30351, 0}, kNone, "", "", new EntryLabelEditBehavior);
COHConf::Radio DebugInformation("DebugInformation", 0, 2, {30332, 30333, 30261}, {}, 1, 0,
                                new NewDebugInfoBehavior);
COHConf::Check RuntimeControl("RuntimeControl", 0, std::vector<int>{30334}, kNone, kNone, 1, 1,
                              new RuntimeControlBehavior);
COHConf::Check IoEmulation("IoEmulation", 0, std::vector<int>{30335}, kNone, kNone, 1, 1, new IoEmulationBehavior);
COHConf::Check AllowExtraOutput("AllowExtraOutput", 0, std::vector<int>{30347}, kNone, kNone, 0, 0,
                                new IfExtraOutput(false));
// This tick opens the format, variant and override options of the extra output; the file name
// needs the override as well.
COHConf::Check GenerateExtraOutput("GenerateExtraOutput", 0, std::vector<int>{30339}, kNone, kNone, 0, 0,
                                   new IfExtraOutput(true));
COHConf::Check XExtraOutOverride("XExtraOutOverride", 0, std::vector<int>{30340, 30343}, kDashO, kDashO, 0, 0,
                                 new ExtraOutputOverrideBehavior);
COHConf::Edit ExtraOutputFile("ExtraOutputFile", 0, {30338}, kNone, "", "", new ExtraOutputFileBehavior);
COHConf::List ExtraOutputFormat("ExtraOutputFormat", 0, {30341, 30345, 30344}, FormatItems(), 9, 9,
                                new OutputFormatBehavior(true));
COHConf::List ExtraFormatVariant("ExtraFormatVariant", 0, {30342, 30346}, VariantItems(), 0, 0,
                                 new FormatVariantBehavior(ExtraOutputFormat, ExtraFormatVariant, true));
COHConf::Check xcOverrideProgramEntryLabel("xcOverrideProgramEntryLabel", 0, std::vector<int>{30350}, kNone, kNone, 0,
                                           0, new EntryLabelBehavior);
COHConf::Radio xcProgramEntryLabelSelect("xcProgramEntryLabelSelect", 0, 2, {30348, 30349}, {}, 0, 0,
                                         new EntryLabelSelectBehavior);
// Choice 1 is HTML, which ListBehavior uses twice: for the file extension and for the h in "-x".
COHConf::Radio ListOutputFormat("ListOutputFormat", 0, 2, {30352, 30353, 30354}, {}, 0, 0,
                                new util::ifChecked<COHConf::Radio>(XList));
COHConf::Check BufferedTermOutput("BufferedTermOutput", 0, std::vector<int>{30355}, kNone, kNone, 0, 0,
                                  new BufferedOutputBehavior);
COHConf::Check OverlaySystemMap("OverlaySystemMap", 0, std::vector<int>{30356}, kNone, kNone, 0, 0,
                                new util::ifChecked<COHConf::Check>(XList));
// Writes the argument for itself and the three fields below, which have no switches and are
// checked against this file name.
COHConf::EditB RawBinaryFile("RawBinaryFile", 0, {30357, 30362, 30358, 30366}, kNone, "", "", 1, "", 0, "",
                             new RawBinaryFileBehavior);
COHConf::Edit RawBinarySymbol("RawBinarySymbol", 0, {30359, 30363}, kNone, "", "", new RawBinaryParamBehavior);
COHConf::Edit RawBinarySegment("RawBinarySegment", 0, {30360, 30364}, kNone, "", "", new RawBinaryParamBehavior);
COHConf::Edit RawBinaryAlign("RawBinaryAlign", 0, {30361, 30365}, kNone, "", "", new RawBinaryParamBehavior);
// Passed on as typed, unlike the start value below, which is converted to hex digits first.
COHConf::Edit CrcAlign("CrcAlign", 0, {30367, 30369}, kNone, "1", "1", new CrcTextBehavior(10));
COHConf::Edit CrcInitialValue("CrcInitialValue", 0, {30368, 30370}, kNone, "0x0", "0x0", new CrcTextBehavior(16));

}  // namespace sam8
