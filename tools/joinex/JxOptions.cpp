/*
 * Turns the words of a linker command line, and of the command files they name, into one Options
 * value. ParseCommandLine hands the words to a Parser, whose Words method sends each option to a
 * handler that checks it and stores the result in options_. A command file is split by
 * SplitCommandFile and fed to the same Parser on the spot, so its words act as if they stood in
 * place of the option: later words override single values and extend lists. A malformed word
 * throws OptionError with the file and line kept in where_, so a caller gets complete Options or
 * none.
 */
#include "tools/joinex/JxOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/PathCase.h"
#include "platform/Paths.h"

namespace joinex {
namespace {

// The command line is depth 0 and each command file one deeper, so 32 files can be nested and a
// 33rd is refused. This is also what ends a command file that names itself.
constexpr int kMaxFileDepth = 32;

struct FormatEntry {
    const char* name;
    OutputFormat format;
};
// Order matters where two names share a format: FormatByName accepts both, but FormatName answers
// the first, so OutputFormat::Tavro is shown as "debug".
constexpr FormatEntry kFormats[] = {
    {"debug", OutputFormat::Tavro},
    {"tavro", OutputFormat::Tavro},
    {"intel-extended", OutputFormat::IntelExtended},
    {"intel-standard", OutputFormat::IntelStandard},
    {"motorola", OutputFormat::Motorola},
    {"motorola-s19", OutputFormat::MotorolaS19},
    {"motorola-s28", OutputFormat::MotorolaS28},
    {"motorola-s37", OutputFormat::MotorolaS37},
    {"raw-binary", OutputFormat::RawBinary},
};

// Memory types by the names the assembler gives them, as the code bytes of the object format.
struct TypeName {
    const char* name;
    std::uint8_t code;
};
// Names must be in capitals, because Placement raises the option's text to upper case before
// comparing. Some names are synonyms: DATA and ZPAGE both give 2, XDATA and NPAGE both give 3.
constexpr TypeName kTypes[] = {
    {"UNTYPED", 0},    {"CODE", 1},       {"DATA", 2},       {"ZPAGE", 2},     {"XDATA", 3},
    {"NPAGE", 3},      {"IDATA", 4},      {"BIT", 5},        {"REGISTER", 6},  {"CONST", 7},
    {"FARDATA", 8},    {"HUGEDATA", 9},   {"FARCONST", 10},  {"HUGECONST", 11}, {"NEARDATA", 12},
    {"NEARCONST", 13}, {"FARCODE", 14},   {"HUGECODE", 15},  {"NEARCODE", 16},
};

std::string Upper(std::string text) {
    // toupper is undefined for negative values, which a plain char above 127 may have, hence the
    // cast to unsigned char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Empty parts are kept, so fields can be addressed by position: "2,,1" gives "2", "" and "1". The
// result has at least one part, as empty text gives a single empty one.
std::vector<std::string> SplitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// One Parser serves the command line and all nested command files, so options_ gathers everything
// in reading order. It holds the context by reference, so the context must outlive it.
class Parser {
public:
    explicit Parser(const OptionContext& context) : context_(context) {}

    void Words(const std::vector<std::pair<std::string, int>>& words, const std::string& file, int depth);
    // Moves the options out, so it is called once, after Words has returned.
    Options Take() { return std::move(options_); }

private:
    using Word = std::pair<std::string, int>;
    // Being noreturn, it lets callers dereference an optional right after the check that calls it.
    [[noreturn]] void Fail(const std::string& text) const { throw OptionError(where_ + text); }
    std::string Expand(const std::string& text) const;
    std::string Path(const std::string& text) const;
    std::string ValueOf(const std::string& word, std::size_t prefix, const std::vector<Word>& words, std::size_t& i);
    void Placement(const std::string& word, bool packed);
    void Define(const std::string& text);
    void Checksum(const std::string& text);
    void Extra(const std::string& text);
    void Image(const std::string& text);
    void Diagnostics(const std::string& text);

    const OptionContext& context_;
    Options options_;
    // Either empty, for words of the command line, or "file(line): " for the word in hand.
    // Placement relies on that ending when it cuts off the last two characters.
    std::string where_;
};

// A slash is added after the directory, so "$TOOLKIT_DIR$lib" becomes the toolkit directory
// followed by "/lib". All occurrences of the marker are replaced before the separators are
// converted.
std::string Parser::Expand(const std::string& text) const {
    std::string expanded = text;
    static const std::string kToolkit = "$TOOLKIT_DIR$";
    for (std::size_t at; (at = expanded.find(kToolkit)) != std::string::npos;)
        expanded.replace(at, kToolkit.size(), context_.toolkitDir + "/");
    return platform::ToPosixPath(expanded);
}

std::string Parser::Path(const std::string& text) const {
    // The marker has to be expanded first; otherwise it would be resolved as a plain name under
    // the working directory.
    return platform::FindPathIgnoringCase(platform::ResolvePath(context_.workingDirectory, Expand(text)));
}

// The value of an option: the rest of the word, or the next word when the rest is empty.
std::string Parser::ValueOf(const std::string& word, std::size_t prefix, const std::vector<Word>& words,
                            std::size_t& i) {
    // With prefix 2, "-oout.hex" yields "out.hex" at once, while a bare "-o" falls through to the
    // next word.
    if (word.size() > prefix) return word.substr(prefix);
    if (i + 1 >= words.size()) Fail("option \"" + word + "\" needs a value");
    // Advances the caller's loop index, so Words does not go on to read the value as a word of its
    // own. The value is taken as it stands, even if it begins with a dash.
    return words[++i].first;
}

void Parser::Define(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) Fail("\"-D" + text + "\" is not of the form -Dsymbol=value");
    // The value is hexadecimal with or without a prefix: -DSIZE=10 defines SIZE as 16.
    const std::optional<std::uint32_t> value = ParseConfigNumber(text.substr(equals + 1));
    if (!value) Fail("the value of \"-D" + text + "\" is not a hexadecimal number");
    options_.defines.emplace_back(text.substr(0, equals), *value);
}

// -Z(TYPE)SEG[+reserve],SEG...=start-end[,start-end...]  ("#" in place of "=" fills from the top)
void Parser::Placement(const std::string& word, bool packed) {
    joinex::Placement placement;
    placement.packed = packed;
    // Drops the closing ": ", so "link.cmd(12): " is recorded as "link.cmd(12)".
    placement.where = where_.empty() ? "the command line" : where_.substr(0, where_.size() - 2);
    if (word.size() < 3 || word[2] != '(') Fail("\"" + word + "\" does not name a memory type in parentheses");
    const std::size_t close = word.find(')');
    if (close == std::string::npos) Fail("\"" + word + "\" has no closing parenthesis");
    // The opening parenthesis is at index 2, so close is at least 3 and the subtraction cannot
    // wrap. In "-Z(CODE)" close is 7 and the name is the 4 characters from index 3.
    const std::string type = Upper(word.substr(3, close - 3));
    const auto found = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const TypeName& t) { return type == t.name; });
    if (found == std::end(kTypes)) Fail("unknown memory type \"" + type + "\" in \"" + word + "\"");
    placement.typeCode = found->code;
    const std::string rest = word.substr(close + 1);
    // The first "=" or "#" ends the segment list, so neither character can be part of a segment
    // name.
    const std::size_t split = rest.find_first_of("=#");
    if (split == std::string::npos) Fail("\"" + word + "\" gives no address range");
    placement.fromTop = rest[split] == '#';
    for (const std::string& part : SplitOn(rest.substr(0, split), ',')) {
        if (part.empty()) Fail("an empty segment name in \"" + word + "\"");
        const std::size_t plus = part.find('+');
        PlacedSegment segment;
        // Without a "+", plus is npos and the whole part becomes the name. The reserve stays text
        // here and is not checked as a number.
        segment.name = part.substr(0, plus);
        if (plus != std::string::npos) segment.reserve = part.substr(plus + 1);
        placement.segments.push_back(segment);
    }
    for (const std::string& part : SplitOn(rest.substr(split + 1), ',')) {
        const std::size_t dash = part.find('-');
        const auto start = ParseConfigNumber(part.substr(0, dash));
        // A lone address stands for a range that starts and ends there: "0-FF,8000" gives 0 to
        // 0xFF and 0x8000 to 0x8000. An empty part fails, because ParseConfigNumber refuses empty
        // text.
        const auto end = dash == std::string::npos ? start : ParseConfigNumber(part.substr(dash + 1));
        if (!start || !end || *end < *start) Fail("\"" + part + "\" is not an address range start-end in \"" + word + "\"");
        placement.ranges.push_back(AddressRange{*start, *end});
    }
    options_.placements.push_back(std::move(placement));
}

// -Jsize,algorithm,complement,,,alignment,initial
void Parser::Checksum(const std::string& text) {
    ChecksumSpec spec;
    const std::vector<std::string> fields = SplitOn(text, ',');
    if (fields.empty() || (fields[0] != "1" && fields[0] != "2" && fields[0] != "4"))
        Fail("\"-J" + text + "\" does not begin with a check-sum size of 1, 2 or 4");
    // The size was compared as text with "1", "2" and "4" just above, so stoul cannot throw here.
    spec.size = static_cast<unsigned>(std::stoul(fields[0]));
    if (fields.size() > 1 && !fields[1].empty()) {
        spec.algorithm = fields[1];
        if (spec.algorithm.rfind("crc=", 0) == 0) {
            // The polynomial follows the four characters of "crc=" and is hexadecimal: "crc=1021"
            // gives 0x1021. For "sum" and "crc16" the field keeps its default.
            const auto polynomial = ParseConfigNumber(spec.algorithm.substr(4));
            if (!polynomial) Fail("\"-J" + text + "\" has no polynomial after crc=");
            spec.polynomial = *polynomial;
        } else if (spec.algorithm == "crc32") {
            spec.polynomial = 0x4C11DB7;
        } else if (spec.algorithm != "sum" && spec.algorithm != "crc16") {
            Fail("\"-J" + text + "\" names an unknown check-sum algorithm \"" + spec.algorithm + "\"");
        }
    }
    // The characters are flags that combine: "2m" sets complement 2 and lsbFirst. If both digits
    // appear, the last one counts.
    if (fields.size() > 2)
        for (char c : fields[2]) {
            if (c == '1' || c == '2') spec.complement = static_cast<unsigned>(c - '0');
            else if (c == 'm') spec.lsbFirst = true;
            else Fail("\"-J" + text + "\" has an unknown complement \"" + fields[2] + "\"");
        }
    // Positions count from the size at 0, so in "2,crc16,2m,,,4,FFFF" the alignment 4 is field 5
    // and the initial value field 6.
    if (fields.size() > 5 && !fields[5].empty()) {
        char* end = nullptr;
        // The alignment is decimal, unlike the polynomial and the initial value. Text left over
        // after the digits, as in "4x", leaves end short of the terminator and is refused.
        spec.alignment = static_cast<std::uint32_t>(std::strtoul(fields[5].c_str(), &end, 10));
        if (*end || spec.alignment == 0) Fail("\"-J" + text + "\" has a bad alignment \"" + fields[5] + "\"");
    }
    if (fields.size() > 6 && !fields[6].empty()) {
        const auto initial = ParseConfigNumber(fields[6]);
        if (!initial) Fail("\"-J" + text + "\" has a bad initial value \"" + fields[6] + "\"");
        spec.initial = *initial;
    }
    // Replaces the whole specification, so a second -J inherits nothing from the first.
    options_.checksum = spec;
}

// -Oformat[,variant]=path
void Parser::Extra(const std::string& text) {
    // Splitting at the first "=" leaves the path free to contain more of them.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals + 1 == text.size()) Fail("\"-O" + text + "\" names no output file");
    std::string format = text.substr(0, equals);
    ExtraOutput extra;
    const std::size_t comma = format.find(',');
    if (comma != std::string::npos) {
        // The variant must be copied before the next line cuts it off the format name.
        extra.variant = format.substr(comma + 1);
        format.resize(comma);
    }
    const std::optional<OutputFormat> known = FormatByName(format);
    if (!known) Fail("unknown output format \"" + format + "\"");
    extra.format = *known;
    extra.path = Path(text.substr(equals + 1));
    options_.extraOutputs.push_back(extra);
}

void Parser::Image(const std::string& text) {
    // Exactly four fields are required, so a file name with a comma in it cannot be given here.
    const std::vector<std::string> fields = SplitOn(text, ',');
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty() || fields[2].empty())
        Fail("\"--image_input=" + text + "\" is not file,symbol,segment,alignment");
    ImageInput image;
    image.file = Path(fields[0]);
    image.symbol = fields[1];
    image.segment = fields[2];
    char* end = nullptr;
    image.alignment = static_cast<std::uint32_t>(std::strtoul(fields[3].c_str(), &end, 10));
    if (fields[3].empty() || *end || image.alignment == 0) Fail("\"--image_input=" + text + "\" has a bad alignment");
    options_.images.push_back(image);
}

// -w alone silences warnings; -wNUMBER=e|w|i and -wNUMBER set one diagnostic's level.
void Parser::Diagnostics(const std::string& text) {
    if (text.empty()) {
        options_.noWarnings = true;
        return;
    }
    std::string number = text;
    // The level used when no "=" follows: -w6 has the same effect as -w6=i.
    char level = 'i';
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) {
        number = text.substr(0, equals);
        const std::string rest = text.substr(equals + 1);
        if (rest != "e" && rest != "w" && rest != "i") Fail("\"-w" + text + "\" sets an unknown level");
        level = rest[0];
    }
    if (number.empty()) Fail("\"-w" + text + "\" names no diagnostic");
    // A number without a letter is taken as a warning, so "6" and "w6" reach the same entry, while
    // "e16" is kept as written. A later setting for the same entry replaces the earlier one.
    if (std::isdigit(static_cast<unsigned char>(number[0]))) number = "w" + number;
    options_.diagnosticLevels[number] = level;
}

void Parser::Words(const std::vector<Word>& words, const std::string& file, int depth) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Stays bound to the option itself when ValueOf moves i on to the value, so later messages
        // still quote the option.
        const std::string& word = words[i].first;
        where_ = file.empty() ? std::string() : file + "(" + std::to_string(words[i].second) + "): ";
        // A quoted empty string in a command file yields an empty word. It has to be skipped
        // before word[0] is examined.
        if (word.empty()) continue;
        if (word[0] != '-') {
            // Inputs only have the marker expanded. Unlike the paths that go through Path, they
            // are not resolved against the working directory here.
            options_.inputs.push_back(Expand(word));
            continue;
        }
        // Only the separate form is accepted; "-fname" ends in the switch as an unknown option.
        // The file name is resolved against the working directory, not against the directory of
        // the command file that names it.
        if (word == "-f") {
            if (i + 1 >= words.size()) Fail("option \"-f\" needs a file");
            const std::string path = Path(words[++i].first);
            if (depth >= kMaxFileDepth) Fail("command files are nested more than " + std::to_string(kMaxFileDepth) + " deep at \"" + path + "\"");
            std::string text;
            std::string error;
            // A context without a readFile callback is treated like a failed read, with an empty
            // reason.
            if (!context_.readFile || !context_.readFile(path, text, error))
                Fail("cannot read command file \"" + path + "\": " + error);
            if (context_.onFileRead) context_.onFileRead(path);
            // The nested call overwrites where_ with positions in its own file, so the position of
            // the -f word is put back afterwards.
            const std::string saved = where_;
            Words(SplitCommandFile(text), path, depth + 1);
            where_ = saved;
            continue;
        }
        // Whole-word options are tested before the switch, which looks only at the second
        // character and would reject this one. The prefix is 14 characters long.
        if (word.rfind("--image_input=", 0) == 0) {
            Image(word.substr(14));
            continue;
        }
        if (word == "-r" || word == "-rt") {
            options_.format = OutputFormat::Tavro;
            options_.formatGiven = true;
            // Assigned either way, so a later -r turns off what an earlier -rt turned on.
            options_.runtimeIo = word == "-rt";
            continue;
        }
        if (word == "-R") { options_.rangeChecks = RangeChecks::Disabled; continue; }
        if (word == "-Rw") { options_.rangeChecks = RangeChecks::Warnings; continue; }
        if (word == "-B") { options_.forceOutput = true; continue; }
        if (word == "-C") { options_.ignoreStartup = true; continue; }
        if (word == "-z") { options_.overlapWarnings = true; continue; }
        if (word == "-G") continue;  // no type checking across modules is done
        if (word == "-n" || word == "-nc") continue;  // module-local symbols are always kept
        // A lone "-" also gets here; word[1] is then the string's terminator, which matches no
        // case and is reported as unknown.
        switch (word[1]) {
            case 'o': options_.output = Path(ValueOf(word, 2, words, i)); break;
            case 'l': options_.listFile = Path(ValueOf(word, 2, words, i)); break;
            case 's': options_.entryLabel = ValueOf(word, 2, words, i); break;
            case 'I': options_.includeDirs.push_back(Path(ValueOf(word, 2, words, i))); break;
            case 'D': Define(ValueOf(word, 2, words, i)); break;
            // Takes only the rest of the word, which may be empty, and does not consume the next
            // word as the value. The same holds for the variant and diagnostic options.
            case 'x': options_.listContents = word.substr(2); break;
            case 'c': options_.core = ValueOf(word, 2, words, i); break;
            case 'Y':
            // The letter is kept, so "-Ys" and "-ys" are stored as different variants, "Ys" and
            // "ys".
            case 'y': options_.variant = word.substr(1); break;
            case 'w': Diagnostics(word.substr(2)); break;
            case 'Z': Placement(word, false); break;
            case 'P': Placement(word, true); break;
            case 'J': Checksum(ValueOf(word, 2, words, i)); break;
            case 'O': Extra(ValueOf(word, 2, words, i)); break;
            case 'F': {
                const std::string name = ValueOf(word, 2, words, i);
                const std::optional<OutputFormat> format = FormatByName(name);
                if (!format) Fail("unknown output format \"" + name + "\"");
                options_.format = *format;
                options_.formatGiven = true;
                break;
            }
            case 'p': {
                const std::string value = ValueOf(word, 2, words, i);
                char* end = nullptr;
                const unsigned long lines = std::strtoul(value.c_str(), &end, 10);
                // strtoul turns a negative number into a very large one, so the upper limit
                // refuses it as well.
                if (value.empty() || *end || lines < 10 || lines > 150) Fail("\"-p" + value + "\" is not a page length of 10 to 150 lines");
                options_.pageLength = static_cast<unsigned>(lines);
                break;
            }
            case 'H': {
                const std::optional<std::uint32_t> value = ParseConfigNumber(ValueOf(word, 2, words, i));
                // The value must fit one byte: "FF" gives 255, while "100" is 256 and is refused.
                if (!value || *value > 0xFF) Fail("\"" + word + "\" is not a fill byte in hexadecimal");
                options_.fill = static_cast<std::uint8_t>(*value);
                break;
            }
            case 'e': {
                const std::string value = ValueOf(word, 2, words, i);
                const std::size_t equals = value.find('=');
                if (equals == std::string::npos || equals == 0 || equals + 1 == value.size())
                    Fail("\"-e" + value + "\" is not of the form -enew=old");
                // The new name comes first in the pair and the old one second, in the order they
                // are written.
                options_.renames.emplace_back(value.substr(0, equals), value.substr(equals + 1));
                break;
            }
            default: Fail("unknown option \"" + word + "\"");
        }
    }
}

}  // namespace

// The comparison is exact, including case. An unknown name is not an error here; the callers in
// Parser turn it into a message.
std::optional<OutputFormat> FormatByName(const std::string& name) {
    for (const FormatEntry& entry : kFormats)
        if (name == entry.name) return entry.format;
    return std::nullopt;
}

const char* FormatName(OutputFormat format) {
    for (const FormatEntry& entry : kFormats)
        if (entry.format == format) return entry.name;
    return "?";
}

// Reads hexadecimal whatever the notation: "1F", "0x1F" and "1Fh" all give 31. Prefix and suffix
// exclude each other, so "0x1Fh" fails on its "h"; signs and spaces fail too.
std::optional<std::uint32_t> ParseConfigNumber(const std::string& text) {
    std::string digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
    else if (digits.size() > 1 && (digits.back() == 'h' || digits.back() == 'H')) digits.pop_back();
    // Eight hexadecimal digits are 32 bits, so the sum below cannot overflow. Leading zeros count
    // towards the limit.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        // For "1F" the value goes from 0 to 1, then to 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10));
    }
    return value;
}

// Splits at white space and pairs each word with the line it starts on, counted from 1. Comments
// are recognised only where a word could begin, so "lib//a" stays one word.
std::vector<std::pair<std::string, int>> SplitCommandFile(const std::string& text) {
    std::vector<std::pair<std::string, int>> words;
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Tested ahead of isspace, which also accepts a newline and would pass over it without
        // counting the line.
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (text.compare(i, 2, "/*") == 0) {
            i += 2;
            while (i < text.size() && text.compare(i, 2, "*/") != 0) {
                if (text[i] == '\n') ++line;
                ++i;
            }
            // An unclosed comment runs to the end of the text; min then keeps i from passing it.
            i = std::min(text.size(), i + 2);
        } else {
            std::string word;
            // Remembered because a quoted section may contain newlines, which move line on before
            // the word is stored.
            const int start = line;
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) {
                // Quotes may open in the middle of a word and are dropped: -o"my file.hex" becomes
                // the single word "-omy file.hex". An unclosed quote takes the rest of the text.
                if (text[i] == '"') {
                    ++i;
                    while (i < text.size() && text[i] != '"') {
                        if (text[i] == '\n') ++line;
                        word += text[i++];
                    }
                    if (i < text.size()) ++i;
                } else {
                    word += text[i++];
                }
            }
            words.emplace_back(std::move(word), start);
        }
    }
    return words;
}

Options ParseCommandLine(const std::vector<std::string>& words, const OptionContext& context) {
    Parser parser(context);
    std::vector<std::pair<std::string, int>> numbered;
    for (const std::string& word : words) numbered.emplace_back(word, 0);
    parser.Words(numbered, "", 0);
    return parser.Take();
}

}  // namespace joinex
