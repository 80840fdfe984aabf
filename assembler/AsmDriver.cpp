#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "assembler/AsmAcfi.h"
#include "assembler/AsmEngine.h"

// The driver: options, option files and the VOZOZA8 variable, usage and banner, the order of
// the run and its exit codes.

namespace quilla {
namespace {

constexpr const char* kVersion = "2.30";
constexpr const char* kProcessors = "0SAM8  (CPU1),1SAM8x (CPU2),2SAM8xRC,3SAM8xRI,4SAM8xRCRI";

std::string Format(const char* fmt, const std::string& s) {
    char buf[2200];
    snprintf(buf, sizeof buf, fmt, s.c_str());
    return buf;
}

bool ValidSymbol(const std::string& s, size_t end) {
    if (end == 0 || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_' || s[0] == '$'))
        return false;
    for (size_t i = 1; i < end; ++i)
        if (!(std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == '$')) return false;
    return true;
}

int OptC(AsmEngine& a, const std::string* t) {
    if (!t) return 0;
    for (char ch : *t) {
        switch (std::toupper(static_cast<unsigned char>(ch))) {
        case 'D': a.listCtl &= ~uint32_t{LC_ON}; break;
        case 'S': a.listCtl &= ~uint32_t{LC_STRUCTURED}; break;
        case 'E': a.listCtl &= ~uint32_t{LC_MACRO_EXPANSIONS}; break;
        case 'A': a.listCtl |= LC_ASSEMBLED_ONLY; break;
        case 'O': a.listCtl |= LC_CODE_LINES; break;
        case 'M': a.listCtl |= LC_MACRO_DEFINITIONS; break;
        case 'C': a.listCtl |= LC_CYCLES; break;
        case 'I': a.listCtl |= LC_CYCLES | LC_CYCLE_COUNTS; break;
        case 'W':
            if (ch != 'W') return 1;
            a.testW = true;
            break;
        case '!': a.testBang = true; break;
        case '#': a.testHash = true; break;
        case '$': break;
        default: return 1;
        }
    }
    return 0;
}

int OptObject(AsmEngine& a, const std::string* t) {
    std::string full;
    a.objFile = a.OpenFile(3, "", t ? *t : "", "r18", 0, 0, &full);
    a.objName = full;
    a.objectGiven = true;
    return 0;
}

int OptObjectPrefix(AsmEngine& a, const std::string* t) {
    std::string full;
    a.objFile = a.OpenFile(3, t ? *t : "", a.baseName + ".r18", nullptr, 0, 0, &full);
    a.objName = full;
    a.objectGiven = true;
    return 0;
}

int OptList(AsmEngine& a, const std::string* t) {
    std::string full;
    a.listFile = a.OpenFile(2, "", t ? *t : "", "lst", 0, 0, &full);
    a.listName = full;
    return 0;
}

int OptListPrefix(AsmEngine& a, const std::string* t) {
    std::string full;
    a.listFile = a.OpenFile(2, t ? *t : "", a.baseName + ".lst", nullptr, 0, 0, &full);
    a.listName = full;
    return 0;
}

int OptV(AsmEngine& a, const std::string* t) {
    if (!t) return 1;
    const char* p = kProcessors;
    int index = 0;
    while (*p) {
        const char* comma = std::strchr(p, ',');
        std::string item = comma ? std::string(p, comma) : std::string(p);
        std::string key = item.substr(0, 1);
        if (key == "?" || *t == key) {
            a.procOption = index;
            return 0;
        }
        ++index;
        if (!comma) break;
        p = comma + 1;
    }
    return 1;
}

int OptW(AsmEngine& a, const std::string* t) { return a.ParseWarningOption(t ? *t : "") ? 0 : 1; }

int OptD(AsmEngine& a, const std::string*) {
    a.Console("\nWarning: -d option is not needed anymore and will be removed in a future version\n");
    a.ifdefCheck = 0;
    return 0;
}

int OptE(AsmEngine& a, const std::string* t) {
    long v = 0;
    bool digits = t && !t->empty();
    if (digits)
        for (char ch : *t)
            if (!std::isdigit(static_cast<unsigned char>(ch))) digits = false;
    if (digits) v = std::strtol(t->c_str(), nullptr, 10);
    if (!digits || v <= 0) {
        a.Console(Format("\nIllegal argument to -E option '%s' ignored\n", t ? *t : ""));
        return 0;
    }
    if (!a.agent) a.maxErrors = v;
    return 0;
}

int OptR(AsmEngine& a, const std::string* t) {
    if (t && !t->empty()) return 1;
    a.debugOutput = 1;
    return 0;
}

int OptM(AsmEngine& a, const std::string* t) {
    static const char* kQuotes = "()<>[]{}";
    if (t && t->size() == 2 && (*t)[0] != (*t)[1] && std::strchr(kQuotes, (*t)[0]) &&
        std::strchr(kQuotes, (*t)[1]) && (*t)[0] && (*t)[1]) {
        a.quoteOpen = (*t)[0];
        a.quoteClose = (*t)[1];
    } else {
        a.Console(Format("\nIllegal argument to -M option '%s' ignored\n", t ? *t : ""));
    }
    return 0;
}

int OptT(AsmEngine& a, const std::string* t) {
    if (!t || t->size() != 1 || (*t)[0] < '2' || (*t)[0] > '9') return 1;
    a.tabWidth = (*t)[0] - '0';
    return 0;
}

int OptX(AsmEngine& a, const std::string* t) {
    a.xref = 1;
    a.listCtl |= LC_XREF;
    if (t)
        for (char ch : *t) {
            if (ch == 'D') ++a.xrefD;
            else if (ch == 'I') ++a.xrefI;
            else if (ch == '2') ++a.xref2;
            else return 1;
        }
    return 0;
}

int OptObsoleteT(AsmEngine& a, const std::string*) {
    a.Console("\nWarning: -T option is obsolete and will be removed in a future version\n");
    return 0;
}

int OptP(AsmEngine& a, const std::string* t) {
    if (!t || t->empty()) return 1;
    for (char ch : *t)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return 1;
    long v = std::strtol(t->c_str(), nullptr, 10);
    if (t->size() > 4 || v < 10 || v > 150) return 1;
    a.pageLines = a.savedPageLines = static_cast<int>(v);
    return 0;
}

int OptDefine(AsmEngine& a, const std::string* t) {
    if (!t) return 1;
    size_t eq = t->find('=');
    size_t end = eq == std::string::npos ? t->size() : eq;
    if (!ValidSymbol(*t, end)) return 1;
    a.DefineName(t->substr(0, end), eq == std::string::npos ? "1" : t->substr(eq + 1));
    return 0;
}

int OptUndef(AsmEngine& a, const std::string* t) {
    if (!t || !ValidSymbol(*t, t->size())) return 1;
    return a.UndefineName(*t) ? 0 : 1;
}

int OptInclude(AsmEngine& a, const std::string* t) {
    a.AddIncludePrefix(t ? *t : "");
    return 0;
}

int OptStdin(AsmEngine& a, const std::string*) {
    ++a.sourceCount;
    a.OpenSource(nullptr);
    return 0;
}

int OptCase(AsmEngine& a, const std::string* t) {
    a.caseSensitive = (t && !t->empty() && (*t)[0] == '-') ? 0 : 1;
    return 0;
}

int OptSilent(AsmEngine& a, const std::string* t) {
    a.silent = true;
    if (t && !t->empty() && (*t)[0] == 'T') a.silentT = true;
    return 0;
}

int OptNoHeader(AsmEngine& a, const std::string*) {
    a.listHeader = 0;
    return 0;
}

int OptMultibyte(AsmEngine& a, const std::string* t) {
    a.multibyte = 1;
    if (!t || t->empty()) return 0;
    if (t->rfind("locale=", 0) == 0 && t->size() - 7 <= 199) {
        a.locale = t->substr(7);
        return 0;
    }
    return 1;
}

int OptU(AsmEngine& a, const std::string* t) {
    if (!t || t->size() != 1) return 1;
    char ch = static_cast<char>(std::tolower(static_cast<unsigned char>((*t)[0])));
    if (ch == 't') a.normalPointers = 0;
    else if (ch == 'n') a.normalPointers = 1;
    else return 1;
    return 0;
}

}  // namespace

int OptF(AsmEngine& a, const std::string* t);

void AsmEngine::RegisterOptions() {
    using F = OptionEntry::Form;
    using Handler = int (*)(AsmEngine&, const std::string*);
    auto add = [&](const std::string& help, F form, bool once, bool after, Handler handler,
                   bool leader = false, OptionEntry::Rel rel = OptionEntry::None, int* flag = nullptr) {
        OptionEntry e;
        e.help = help;
        e.letter = help.size() > 1 ? help[1] : 0;
        e.form = form;
        e.once = once;
        e.afterParse = after;
        e.handler = handler;
        e.leader = leader;
        e.rel = rel;
        e.flag = flag;
        options.push_back(e);
    };
    using R = OptionEntry::Rel;
    // SAM8 has neither cycle counts nor structured assembly: no letters C, I and S.
    std::string cHelp = "-c{DEAOM}     Listing options\n\t\t D: Disable listing,             E: Disable macro expansion\n"
                        "\t\t A: List only assembled part     O: List several lines of code\n\t\t M: List Macro definition";
    add(cHelp, F::OptAttached, false, false, OptC);
    add("-o file       Name of object file <.\x01>", F::NextWord, true, true, OptObject, true);
    add("-Oprefix      Prefix for object file name <.\x01>", F::OptAttached, true, true, OptObjectPrefix, true, R::Exclusive);
    add("-b            Make object a library module", F::NoArg, true, false, nullptr, false, R::None, &libraryModule);
    const char* p = kProcessors;
    bool first = true;
    while (*p) {
        const char* comma = std::strchr(p, ',');
        std::string item = comma ? std::string(p, comma) : std::string(p);
        std::string help = "-v" + item.substr(0, 1) + "           Select processor option: " + item.substr(1);
        if (first) help += " (default)";
        add(help, F::ReqAttached, true, false, first ? OptV : nullptr, first);
        first = false;
        if (!comma) break;
        p = comma + 1;
    }
    add("-w[string]    Disable warnings, e.g. -w-,+10-12,+20 or -ws", F::OptAttached, true, false, OptW);
    add("-d            Obsolete", F::OptAttached, true, false, OptD);
    add("-Enumber      Maximum number of errors", F::OptAttached, true, false, OptE);
    add("-f file       Extend the command line with file <.xcl>", F::NextWord, false, false, OptF);
    add("-r            Generate debug information", F::OptAttached, true, false, OptR);
    add("-B            Macro debug information", F::NoArg, true, false, nullptr, false, R::None, &macroDebug);
    add("-Mab          Macro quote characters", F::OptAttached, true, false, OptM);
    add("-l file       Name of list file <.lst>", F::NextWord, true, true, OptList, true);
    add("-Lprefix      Prefix for list file name <.lst>", F::OptAttached, true, true, OptListPrefix, true, R::Exclusive);
    add("-tn           Tab spacing n (2-9)", F::ReqAttached, true, false, OptT);
    add("-x{DI2}       Cross-reference list\n\t\t D: #defines  I: internal symbols  2: dual line spacing",
        F::OptAttached, true, false, OptX, false, R::Requires);
    add("-X            Include unreferenced external symbols", F::NoArg, true, false, nullptr, false, R::Requires,
        &includeUnrefExterns);
    add("-T            Obsolete", F::NoArg, true, false, OptObsoleteT, false, R::Requires);
    add("-i            List #included files", F::NoArg, true, false, nullptr, false, R::Requires, &listIncludes);
    add("-pnn          Lines per page (10-150)", F::ReqAttached, true, false, OptP, true, R::Requires);
    add("-DSYMB        #define SYMB 1\n-DSYMB=xx     #define SYMB xx", F::ReqAttached, false, true, OptDefine);
    add("-USYMB        #undef SYMB", F::ReqAttached, false, true, OptUndef);
    add("-Iprefix      Include file prefix", F::ReqAttached, false, true, OptInclude);
    add("-G            Source is standard input", F::NoArg, true, false, OptStdin);
    add("-s[+|-]       Case sensitive user symbols (default +)", F::OptAttached, true, false, OptCase);
    add("-S            Silent operation", F::OptAttached, true, false, OptSilent);
    add("-N            No header in list file", F::NoArg, true, false, OptNoHeader);
    add("-n[locale=L]  Multibyte characters in source", F::OptAttached, true, false, OptMultibyte);
    add("-u{tn}        Set default data pointer size \n\t\t t: Tiny size, i.e 8 bit data pointers \n"
        "\t\t n: Normal size, i.e 16 bit data pointers \n\t      If no -u option is given, -ut is in effect \n",
        F::ReqAttached, true, false, OptU);
}

int OptF(AsmEngine& a, const std::string* t) {
    std::string full;
    FILE* f = a.OpenFile(0, "", t ? *t : "", "xcl", 0, 0xFFFF, &full);
    // An option file named, directly or through others, by its own words would expand forever.
    const int parent = a.args[a.parseIndex].optionFile;
    for (int level = parent; level >= 0; level = a.optionFiles[static_cast<size_t>(level)].parent) {
        const std::string& open = a.optionFiles[static_cast<size_t>(level)].name;
        if (open == full || a.io.sameFile(open, full)) {
            a.io.close(f);
            a.CommandLineError("-f", "Recursive command file: '" + full + "'");
        }
    }
    std::string text;
    int ch;
    while ((ch = std::fgetc(f)) != EOF) text += static_cast<char>(ch);
    a.io.close(f);
    a.optionFiles.push_back(OptionFileLevel{full, parent});
    // Insert after the "-f file" pair; the current position is recorded by ParseCommandLine.
    a.ExpandArguments(text, static_cast<size_t>(-1), true);
    return 0;
}

void AsmEngine::ExpandArguments(const std::string& text, size_t after, bool fromFile) {
    if (after == static_cast<size_t>(-1)) after = parseIndex;
    auto fail = [&](const std::string& msg) {
        Console(msg);
        if (fromFile) Console("command file\n");
        else Console(Format("command line extension variable %s\n", "VOZOZA8"));
        FatalExit();
    };
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        char ch = text[i];
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
            ++i;
            continue;
        }
        std::string w;
        if (ch == '"') {
            ++i;
            bool closed = false;
            while (i < text.size() && text[i] != '\n') {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        w += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                w += text[i++];
            }
            if (!closed) fail("\nBad argument (\"" + w + ") in ");
            if (i < text.size() && !std::strchr(" \t\n\r", text[i])) {
                std::string rest;
                while (i < text.size() && !std::strchr(" \t\n\r", text[i])) rest += text[i++];
                fail("\nBad argument (\"" + w + "\"" + rest + ") in ");
            }
        } else {
            while (i < text.size() && !std::strchr(" \t\n\r", text[i])) {
                if (text[i] == '"') fail("\nBad argument (" + w + "\") in ");
                w += text[i++];
            }
        }
        if (w.size() > 1024) {
            char buf[80];
            snprintf(buf, sizeof buf, "\nParameter exceeded %d characters\n", 1024);
            Console(buf);
            FatalExit();
        }
        words.push_back(w);
    }
    if (words.empty()) {
        if (fromFile) Console("\nCommand file empty\n");
        else Console(Format("\nCommand line extension variable %s found but was empty\n", "VOZOZA8"));
        FatalExit();
    }
    std::vector<ArgWord> ins;
    const int origin = fromFile ? static_cast<int>(optionFiles.size()) - 1 : -1;
    for (const std::string& w : words) {
        ins.push_back(ArgWord{w});
        ins.back().optionFile = origin;
    }
    if (fromFile) {
        ins.front().fileFirst = true;
        ins.back().fileLast = true;
    } else {
        ins.front().envFirst = true;
        ins.back().envLast = true;
    }
    args.insert(args.begin() + static_cast<long>(after) + 1, ins.begin(), ins.end());
}

void AsmEngine::BuildArgList(int argc, char** argv) {
    args.push_back(ArgWord{argv[0]});
    if (!agent) {
        const char* env = std::getenv("VOZOZA8");
        if (env) ExpandArguments(env, 0, false);
    }
    for (int i = 1; i < argc; ++i) args.push_back(ArgWord{argv[i]});
}

void AsmEngine::CommandLineError(const std::string& word, const std::string& text) {
    char buf[1400];
    snprintf(buf, sizeof buf, "Error in command line option '%s': %s\n", word.c_str(), text.c_str());
    Console("\n");
    if (agent) ConsoleMarker(0xC8);
    Console(buf);
    FatalExit();
}

void AsmEngine::RunOption(OptionEntry& e) {
    if (e.flag) *e.flag = *e.flag ? 0 : 1;
    if (!e.handler) return;
    const std::string* text = (e.form == OptionEntry::NoArg) ? nullptr : (e.hasText ? &e.text : nullptr);
    if (e.handler(*this, text) != 0) {
        Console("\n");
        if (agent) ConsoleMarker(0xC8);
        char buf[200];
        snprintf(buf, sizeof buf, "Error in command line: Invalid argument to option '-%c'\n", e.letter);
        Console(buf);
        FatalExit();
    }
}

void AsmEngine::ParseCommandLine() {
    for (size_t i = 1; i < args.size(); ++i) {
        parseIndex = i;
        const std::string word = args[i].text;
        if (word.empty() || word[0] != '-') {
            ++sourceCount;
            OpenSource(&word);
            continue;
        }
        if (word.size() == 1) CommandLineError(word, "'-' not succeeded by character");
        size_t idx = options.size();
        for (size_t k = 0; k < options.size(); ++k)
            if (options[k].letter == word[1]) {
                idx = k;
                break;
            }
        if (idx == options.size()) CommandLineError(word, "No such option");
        if (options[idx].seen) {
            if (options[idx].once) CommandLineError(word, "Option multiply defined");
            size_t last = idx;
            for (size_t k = idx; k < options.size(); ++k)
                if (options[k].letter == word[1]) last = k;
            OptionEntry copy = options[idx];
            copy.seen = false;
            options.insert(options.begin() + static_cast<long>(last) + 1, copy);
            idx = last + 1;
        }
        OptionEntry& e = options[idx];
        std::string attached = word.substr(2);
        e.hasText = false;
        switch (e.form) {
        case OptionEntry::NoArg:
            if (!attached.empty()) CommandLineError(word, "Illegal characters specified");
            break;
        case OptionEntry::OptAttached:
            e.text = attached;
            e.hasText = true;
            break;
        case OptionEntry::ReqAttached:
            if (attached.empty()) CommandLineError(word, "Argument missing");
            e.text = attached;
            e.hasText = true;
            break;
        case OptionEntry::NextWord:
            if (!attached.empty()) CommandLineError(word, "Illegal characters specified");
            if (i + 1 >= args.size()) CommandLineError(word, "Argument missing");
            if (!args[i + 1].text.empty() && args[i + 1].text[0] == '-')
                CommandLineError(word, "Argument started with '-'");
            ++i;
            parseIndex = i;
            e.text = args[i].text;
            e.hasText = true;
            break;
        }
        e.seen = true;
        if (!e.afterParse) RunOption(options[idx]);
    }
    if (sourceCount == 0) {
        Console("\nError in command line: No source file specified\n");
        FatalExit();
    }
}

void AsmEngine::CheckOptionRelations() {
    for (size_t k = 0; k < options.size(); ++k) {
        OptionEntry& e = options[k];
        if (!e.seen) continue;
        if (e.rel != OptionEntry::None) {
            long near = static_cast<long>(k) - 1;
            while (near >= 0 && !options[near].leader) --near;
            if (e.rel == OptionEntry::Exclusive && near >= 0 && options[near].seen) {
                char buf[200];
                snprintf(buf, sizeof buf, "Option '-%c' cannot be combined with the '-%c' option\n",
                         options[near].letter, e.letter);
                Console(std::string("\nError in command line: ") + buf);
                FatalExit();
            }
            if (e.rel == OptionEntry::Requires && !(near >= 0 && options[near].seen)) {
                long far = near - 1;
                while (far >= 0 && !options[far].leader) --far;
                if (!(far >= 0 && options[far].seen)) {
                    char buf[300];
                    snprintf(buf, sizeof buf, "Option '-%c' also requires the '-%c' or the '-%c' option\n", e.letter,
                             far >= 0 ? options[far].letter : '?', near >= 0 ? options[near].letter : '?');
                    Console(std::string("\nError in command line: ") + buf);
                    FatalExit();
                }
            }
        }
        if (e.afterParse) RunOption(options[k]);
    }
}

bool AsmEngine::ParseWarningOption(const std::string& text) {
    if (text.empty()) {
        warningsOn = 0;
        SetWarningRange(false, 0, 499);
        return true;
    }
    size_t i = 0;
    if (std::isdigit(static_cast<unsigned char>(text[0])) &&
        (text.size() == 1 || !std::isdigit(static_cast<unsigned char>(text[1])))) {
        if (text[0] == '0') SetWarningRange(false, 0, 499);
        else if (text[0] == '9') SetWarningRange(true, 0, 499);
        else {
            char buf[80];
            snprintf(buf, sizeof buf, "\nIllegal warning level '%c'\n", text[0]);
            Console(buf);
            FatalExit();
        }
        i = 1;
    }
    int low = 0, high = 499;
    while (i < text.size()) {
        char ch = text[i];
        if (ch == ',') {
            ++i;
            continue;
        }
        if (ch == 's' || ch == 'S') {
            warningsAffectExit = 1;
            ++i;
            continue;
        }
        if (ch != '+' && ch != '-') break;
        bool enable = ch == '+';
        ++i;
        if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            long lo = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                lo = std::min(lo * 10 + (text[i++] - '0'), 100000L);
            long hi = lo;
            if (i + 1 < text.size() && text[i] == '-' && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
                ++i;
                hi = 0;
                while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                    hi = std::min(hi * 10 + (text[i++] - '0'), 100000L);
            }
            if (static_cast<int16_t>(lo) < 0) {
                Console("\nlower warning limit is negative\n");
                FatalExit();
            }
            // The table holds 500 numbers; a lower bound above it selects nothing.
            low = static_cast<int>(std::min(lo, 500L));
            high = static_cast<int>(std::min(hi, 499L));
            if (lo > 499 && hi > 499) high = 499, low = 500;
        }
        if (low <= 499 || high < low) SetWarningRange(enable, low, high);
    }
    return true;
}

void AsmEngine::SetWarningRange(bool enable, int low, int high) {
    if (high < low) {
        char buf[120];
        snprintf(buf, sizeof buf, "\nIllegal range in -w option: %d-%d, ignored\n", low, high);
        Console(buf);
        return;
    }
    for (int n = low; n <= high && n < 500; ++n) warnEnabled[n] = enable;
}

void AsmEngine::PrintUsage() {
    std::string head = "\nUsage:        quilla {<options>} <sourcefile> {<options>}";
    head += "\nSourcefile:   source file with default extension: .msa";
    head += " or .s18\n";
    head += "\nEnvironment:  VOZOZA8";
    head += "\nOptions (specified order is of no importance):\n";
    Console(head);
    int counter = 7;
    for (const OptionEntry& e : options) {
        std::string text = e.help + "\n";
        std::string outText;
        for (char ch : text) {
            if (ch == '\t') outText += "        ";
            else if (ch == '\x01') outText += "r18";
            else if (ch == '\x02') outText += "s18";
            else outText += ch;
            if (ch == '\n') {
                Console(outText);
                outText.clear();
                if (counter % 20 == 0) {
                    Console("Press <ENTER> for more");
                    int c;
                    while ((c = io.readStdin()) != EOF && c != '\n') {
                    }
                }
                ++counter;
            }
        }
        if (!outText.empty()) Console(outText);
    }
}

void AsmEngine::PrintBanner() {
    char buf[200];
    snprintf(buf, sizeof buf, "\n    Norvik %s Assembler V%s%c/%s\n", "Samsung SAM8", kVersion, 'A', "W32");
    Console(buf);
    Console("    Linux build of the SAM8 tool suite\n");
}

int AsmEngine::ExitCode() const {
    if (totalErrors != 0) return 2;
    if (agent) return totalWarnings != 0 ? 1 : 0;
    return (warningsAffectExit && warningsOn && totalWarnings != 0) ? 1 : 0;
}

// Ends an output. After a failed write or a refused output elsewhere (`abandon`) the output is
// dropped, so that such a run leaves the old files as they were.
void AsmEngine::FinishOutput(FILE*& stream, const std::string& name, OutputEnd end, bool abandon) {
    FILE* f = stream;
    stream = nullptr;
    std::string reason;
    const bool failed = std::fflush(f) != 0 || std::ferror(f);
    if (abandon && !failed) end = OutputEnd::Drop;
    if (io.finish(f, end, reason)) return;
    writeFailed = true;
    Console("\n");
    if (agent) ConsoleMarker(0xC8);
    Console("Could not write file: '" + name + "': " + reason + "\n");
}

void AsmEngine::CloseFiles() {
    // A write that failed in any output fails the run: every output is checked before any is kept.
    bool failed = keepOldFiles;
    for (FILE* f : {listFile, objFile})
        if (f && (std::fflush(f) != 0 || std::ferror(f))) failed = true;
    if (listFile) FinishOutput(listFile, listName, OutputEnd::Keep, failed);
    while (!includes_.empty()) {
        if (includes_.back().stream) io.close(includes_.back().stream);
        includes_.pop_back();
    }
    if (srcStream && !srcIsStdin) io.close(srcStream);
    srcStream = nullptr;
    if (objFile) {
        const bool errors = moduleErrors != 0 || totalErrors != 0;
        FinishOutput(objFile, objName, errors ? OutputEnd::DropAndRemoveOld : OutputEnd::Keep, failed);
    }
}

void AsmEngine::FatalExit() {
    ++moduleErrors;
    CloseFiles();
    throw AsmExit{3};
}

void AsmEngine::OutOfMemory() {
    Console("\n            * * *   A S S E M B L E R   O U T   O F   M E M O R Y   * * *\n");
    char buf[120];
    snprintf(buf, sizeof buf, "\n                    Dynamic memory used: %ld bytes\n",
             static_cast<long>(stmtPool.size() * sizeof(Stmt) + exprPool.size() * sizeof(Expr)));
    Console(buf);
    FatalExit();
}

void AsmEngine::EndProgram(int code) {
    throw AsmExit{code};
}

int AsmEngine::Main(int argc, char** argv) {
    RegisterOptions();
    if (argc <= 1) {
        PrintBanner();
        PrintUsage();
        EndProgram(0);
    }
    BuildArgList(argc, argv);
    for (int n = 0; n < 500; ++n) warnEnabled[n] = true;
    ParseWarningOption("+");
    ParseCommandLine();
    if (!std::setlocale(LC_CTYPE, locale.c_str())) {
        Console("\nError when setting multibyte locale\n");
        FatalExit();
    }
    RegisterPreprocessor();
    CheckOptionRelations();
    if (!objectGiven) {
        std::string full;
        objFile = OpenFile(3, "", baseName + ".r18", nullptr, 0, 0, &full);
        objName = full;
    }
    if (!agent) {
        if (!silent) PrintBanner();
        AddIncludePathsFromEnv();
    }
    AddIncludePrefix("");
    Assemble();
    if (testBang) moduleErrors = totalErrors = 0;
    CloseFiles();
    EndProgram(writeFailed ? 3 : ExitCode());
}

}  // namespace quilla
