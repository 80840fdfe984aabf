/*
 * Turns the words of the command line into option settings and engine calls. Parse walks one list
 * of words, into which the words of the environment variable and of option files are spliced, and
 * looks each option up in a table filled by the constructor. Some options act as soon as they are
 * read; the others are only marked as seen, with their text kept in the table row.
 * RunDeferredOptions, which has to come after Parse, checks which options may stand together and
 * then runs those marked rows in table order. Errors that stop the run are printed on the engine's
 * console and end in FatalExit.
 */
#include "assembler/AsmCommandLine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "assembler/AsmEngine.h"

// The option table and its handlers, option files and the VOZOZA8 variable, and the usage text.

namespace quilla {
namespace {

// One processor per comma-separated item: the first character is what follows -v, the rest is the
// text shown in the usage. The position of an item is the number stored in procOption, so a new
// processor belongs at the end unless the numbers are meant to shift.
constexpr const char* kProcessors = "0SAM8  (CPU1),1SAM8x (CPU2),2SAM8xRC,3SAM8xRI,4SAM8xRCRI";

// The format must take exactly one string. A result longer than the buffer is cut at 2199
// characters, not overrun.
std::string Format(const char* fmt, const std::string& s) {
    char buf[2200];
    snprintf(buf, sizeof buf, fmt, s.c_str());
    return buf;
}

// Looks only at the first end characters, so that the name in SYMB=xx can be checked without its
// value. A length of zero is refused before s[0] is read.
bool ValidSymbol(const std::string& s, size_t end) {
    if (end == 0 || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_' || s[0] == '$'))
        return false;
    for (size_t i = 1; i < end; ++i)
        if (!(std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == '$')) return false;
    return true;
}

// Like the other handlers, returns 0 to accept and nonzero to make RunOption report an invalid
// argument and end the run. The letters act one by one from left to right, some clearing a bit of
// listCtl and others setting one.
int OptC(AsmCommandLine& cl, const std::string* t) {
    if (!t) return 0;
    for (char ch : *t) {
        switch (std::toupper(static_cast<unsigned char>(ch))) {
        case 'D': cl.Options().listCtl &= ~uint32_t{LC_ON}; break;
        case 'S': cl.Options().listCtl &= ~uint32_t{LC_STRUCTURED}; break;
        case 'E': cl.Options().listCtl &= ~uint32_t{LC_MACRO_EXPANSIONS}; break;
        case 'A': cl.Options().listCtl |= LC_ASSEMBLED_ONLY; break;
        case 'O': cl.Options().listCtl |= LC_CODE_LINES; break;
        case 'M': cl.Options().listCtl |= LC_MACRO_DEFINITIONS; break;
        case 'C': cl.Options().listCtl |= LC_CYCLES; break;
        case 'I': cl.Options().listCtl |= LC_CYCLES | LC_CYCLE_COUNTS; break;
        case 'W':
            // The switch has folded the letter to upper case, so the original character is tested
            // again here: W is accepted, w is refused.
            if (ch != 'W') return 1;
            cl.Options().testW = true;
            break;
        case '!': cl.Options().testBang = true; break;
        case '#': cl.Options().testHash = true; break;
        case '$': break;
        default: return 1;
        }
    }
    return 0;
}

int OptObject(AsmCommandLine& cl, const std::string* t) {
    cl.Engine().OpenObject("", t ? *t : "", "r18");
    return 0;
}

// The text is a prefix and the file name comes from the engine's base name. The option is
// deferred, so the sources have been handed to the engine by the time BaseName is asked for.
int OptObjectPrefix(AsmCommandLine& cl, const std::string* t) {
    cl.Engine().OpenObject(t ? *t : "", cl.Engine().BaseName() + ".r18", nullptr);
    return 0;
}

int OptList(AsmCommandLine& cl, const std::string* t) {
    cl.Engine().OpenList("", t ? *t : "", "lst");
    return 0;
}

int OptListPrefix(AsmCommandLine& cl, const std::string* t) {
    cl.Engine().OpenList(t ? *t : "", cl.Engine().BaseName() + ".lst", nullptr);
    return 0;
}

// The argument has to equal the one-character key of an item, and the count of items passed
// becomes the option value. With -v2 the items 0 and 1 are passed and index 2 is stored; -v12
// equals no key and is refused.
int OptV(AsmCommandLine& cl, const std::string* t) {
    if (!t) return 1;
    const char* p = kProcessors;
    int index = 0;
    while (*p) {
        const char* comma = std::strchr(p, ',');
        std::string item = comma ? std::string(p, comma) : std::string(p);
        std::string key = item.substr(0, 1);
        if (key == "?" || *t == key) {
            cl.Options().procOption = index;
            return 0;
        }
        ++index;
        if (!comma) break;
        p = comma + 1;
    }
    return 1;
}

int OptW(AsmCommandLine& cl, const std::string* t) { return cl.ParseWarningOption(t ? *t : "") ? 0 : 1; }

int OptD(AsmCommandLine& cl, const std::string*) {
    cl.Engine().Console("\nWarning: -d option is not needed anymore and will be removed in a future version\n");
    cl.Options().ifdefCheck = false;
    return 0;
}

// A bad number is reported and ignored here instead of ending the run, which is why this path
// returns 0 as well. Zero counts as bad.
int OptE(AsmCommandLine& cl, const std::string* t) {
    long v = 0;
    bool digits = t && !t->empty();
    if (digits)
        for (char ch : *t)
            if (!std::isdigit(static_cast<unsigned char>(ch))) digits = false;
    if (digits) v = std::strtol(t->c_str(), nullptr, 10);
    if (!digits || v <= 0) {
        cl.Engine().Console(Format("\nIllegal argument to -E option '%s' ignored\n", t ? *t : ""));
        return 0;
    }
    // With agent set, a valid limit is accepted but leaves maxErrors as it was.
    if (!cl.Options().agent) cl.Options().maxErrors = v;
    return 0;
}

int OptR(AsmCommandLine& cl, const std::string* t) {
    if (t && !t->empty()) return 1;
    cl.Options().debugOutput = true;
    return 0;
}

// Needs two different characters from the quote list, as in -M<>. The tests for nonzero characters
// are needed because strchr also finds the terminating zero of the list. Anything else is reported
// and the old quotes stay.
int OptM(AsmCommandLine& cl, const std::string* t) {
    static const char* kQuotes = "()<>[]{}";
    if (t && t->size() == 2 && (*t)[0] != (*t)[1] && std::strchr(kQuotes, (*t)[0]) &&
        std::strchr(kQuotes, (*t)[1]) && (*t)[0] && (*t)[1]) {
        cl.Options().quoteOpen = (*t)[0];
        cl.Options().quoteClose = (*t)[1];
    } else {
        cl.Engine().Console(Format("\nIllegal argument to -M option '%s' ignored\n", t ? *t : ""));
    }
    return 0;
}

int OptT(AsmCommandLine& cl, const std::string* t) {
    if (!t || t->size() != 1 || (*t)[0] < '2' || (*t)[0] > '9') return 1;
    cl.Options().tabWidth = (*t)[0] - '0';
    return 0;
}

// The cross-reference is switched on even without letters. The letters are case sensitive and each
// one raises its own counter, so -xDD leaves xrefD two higher.
int OptX(AsmCommandLine& cl, const std::string* t) {
    cl.Options().xref = true;
    cl.Options().listCtl |= LC_XREF;
    if (t)
        for (char ch : *t) {
            if (ch == 'D') ++cl.Options().xrefD;
            else if (ch == 'I') ++cl.Options().xrefI;
            else if (ch == '2') ++cl.Options().xref2;
            else return 1;
        }
    return 0;
}

int OptObsoleteT(AsmCommandLine& cl, const std::string*) {
    cl.Engine().Console("\nWarning: -T option is obsolete and will be removed in a future version\n");
    return 0;
}

int OptP(AsmCommandLine& cl, const std::string* t) {
    if (!t || t->empty()) return 1;
    for (char ch : *t)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return 1;
    long v = std::strtol(t->c_str(), nullptr, 10);
    // At most four digits are taken, leading zeros included: 0060 gives 60 lines, 00060 is
    // refused. A number too large for strtol comes back as the largest long and fails the upper
    // bound.
    if (t->size() > 4 || v < 10 || v > 150) return 1;
    cl.Options().pageLines = static_cast<int>(v);
    return 0;
}

// The first equals sign splits name from value: -DA defines A as 1, -DA= defines it as empty text,
// and -DA=B=C gives it the value B=C.
int OptDefine(AsmCommandLine& cl, const std::string* t) {
    if (!t) return 1;
    size_t eq = t->find('=');
    size_t end = eq == std::string::npos ? t->size() : eq;
    if (!ValidSymbol(*t, end)) return 1;
    cl.Engine().DefineName(t->substr(0, end), eq == std::string::npos ? "1" : t->substr(eq + 1));
    return 0;
}

// Unlike -D this takes a bare name, so an equals sign makes it invalid. When the engine's
// UndefineName returns false the option counts as an invalid argument and ends the run.
int OptUndef(AsmCommandLine& cl, const std::string* t) {
    if (!t || !ValidSymbol(*t, t->size())) return 1;
    return cl.Engine().UndefineName(*t) ? 0 : 1;
}

int OptInclude(AsmCommandLine& cl, const std::string* t) {
    cl.Engine().Input().AddIncludePrefix(t ? *t : "");
    return 0;
}

// The null name stands for standard input. Going through AddSource counts it as a source, so Parse
// does not complain that none was given.
int OptStdin(AsmCommandLine& cl, const std::string*) {
    cl.AddSource(nullptr);
    return 0;
}

// Only a leading minus switches case sensitivity off; a plus, no text or other text leaves it on.
int OptCase(AsmCommandLine& cl, const std::string* t) {
    cl.Options().caseSensitive = (t && !t->empty() && (*t)[0] == '-') ? 0 : 1;
    return 0;
}

int OptSilent(AsmCommandLine& cl, const std::string* t) {
    cl.Options().silent = true;
    if (t && !t->empty() && (*t)[0] == 'T') cl.Options().silentT = true;
    return 0;
}

int OptNoHeader(AsmCommandLine& cl, const std::string*) {
    cl.Options().listHeader = false;
    return 0;
}

int OptMultibyte(AsmCommandLine& cl, const std::string* t) {
    cl.Options().multibyte = true;
    if (!t || t->empty()) return 0;
    // The 7 is the length of "locale=", so -nlocale=C stores C. The locale name may have up to 199
    // characters; a longer one, or other text, is refused.
    if (t->rfind("locale=", 0) == 0 && t->size() - 7 <= 199) {
        cl.Options().locale = t->substr(7);
        return 0;
    }
    return 1;
}

int OptU(AsmCommandLine& cl, const std::string* t) {
    if (!t || t->size() != 1) return 1;
    char ch = static_cast<char>(std::tolower(static_cast<unsigned char>((*t)[0])));
    if (ch == 't') cl.Options().normalPointers = false;
    else if (ch == 'n') cl.Options().normalPointers = true;
    else return 1;
    return 0;
}

// Must run during Parse and not be deferred, because the words of the file have to be in the list
// before Parse moves on to the word after the file name.
int OptF(AsmCommandLine& cl, const std::string* t) {
    cl.ReadOptionFile(t);
    return 0;
}

}  // namespace

AsmCommandLine::AsmCommandLine(AsmEngine& engine, AsmOptions& options) : engine_(engine), options_(options) {
    RegisterOptions();
}

// The order of the rows carries meaning. Parse takes the first row with a matching letter,
// deferred options run from top to bottom, and an Exclusive or Requires row refers to the leader
// rows nearest above it. Moving a row, or adding a leader between others, can change which options
// are tied together.
void AsmCommandLine::RegisterOptions() {
    using F = Option::Form;
    using Handler = int (*)(AsmCommandLine&, const std::string*);
    auto add = [&](const std::string& help, F form, bool once, bool after, Handler handler,
                   bool leader = false, Option::Rel rel = Option::None, bool AsmOptions::*flag = nullptr) {
        Option e;
        e.help = help;
        // The option letter is taken from the help text, so each help text has to begin with a
        // minus and the letter.
        e.letter = help.size() > 1 ? help[1] : 0;
        e.form = form;
        e.once = once;
        e.afterParse = after;
        e.handler = handler;
        e.leader = leader;
        e.rel = rel;
        e.flag = flag;
        table_.push_back(e);
    };
    using R = Option::Rel;
    // SAM8 has neither cycle counts nor structured assembly: no letters C, I and S.
    std::string cHelp = "-c{DEAOM}     Listing options\n\t\t D: Disable listing,             E: Disable macro expansion\n"
                        "\t\t A: List only assembled part     O: List several lines of code\n\t\t M: List Macro definition";
    add(cHelp, F::OptAttached, false, false, OptC);
    add("-o file       Name of object file <.\x01>", F::NextWord, true, true, OptObject, true);
    // The nearest leader above is the -o row, so -O and -o cannot both be given. The -l and -L
    // rows further down are paired in the same way.
    add("-Oprefix      Prefix for object file name <.\x01>", F::OptAttached, true, true, OptObjectPrefix, true, R::Exclusive);
    add("-b            Make object a library module", F::NoArg, true, false, nullptr, false, R::None, &AsmOptions::libraryModule);
    const char* p = kProcessors;
    bool first = true;
    while (*p) {
        const char* comma = std::strchr(p, ',');
        std::string item = comma ? std::string(p, comma) : std::string(p);
        std::string help = "-v" + item.substr(0, 1) + "           Select processor option: " + item.substr(1);
        if (first) help += " (default)";
        // Only the first -v row gets the handler, since the lookup by letter stops there whatever
        // digit follows. The other rows serve the usage text. As that one row is marked seen, a
        // second -v is refused even with another digit.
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
    add("-B            Macro debug information", F::NoArg, true, false, nullptr, false, R::None, &AsmOptions::macroDebug);
    add("-Mab          Macro quote characters", F::OptAttached, true, false, OptM);
    add("-l file       Name of list file <.lst>", F::NextWord, true, true, OptList, true);
    add("-Lprefix      Prefix for list file name <.lst>", F::OptAttached, true, true, OptListPrefix, true, R::Exclusive);
    add("-tn           Tab spacing n (2-9)", F::ReqAttached, true, false, OptT);
    // For this and the following Requires rows the two nearest leaders above are -L and -l, so one
    // of the list file options must be given too. The -p row is itself a leader and therefore has
    // to stay below the others.
    add("-x{DI2}       Cross-reference list\n\t\t D: #defines  I: internal symbols  2: dual line spacing",
        F::OptAttached, true, false, OptX, false, R::Requires);
    add("-X            Include unreferenced external symbols", F::NoArg, true, false, nullptr, false, R::Requires,
        &AsmOptions::includeUnrefExterns);
    add("-T            Obsolete", F::NoArg, true, false, OptObsoleteT, false, R::Requires);
    add("-i            List #included files", F::NoArg, true, false, nullptr, false, R::Requires, &AsmOptions::listIncludes);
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

void AsmCommandLine::ReadOptionFile(const std::string* name) {
    std::string full;
    std::unique_ptr<InputStream> f =
        engine_.Input().OpenInput(AsmSourceInput::kReadText, "", name ? *name : "", "xcl", AsmSourceInput::kMissingEnds,
                                  AsmSourceInput::kOptionFileIndex, &full);
    // An option file named, directly or through others, by its own words would expand forever.
    const int parent = words_[parseIndex_].optionFile;
    // Follows only the chain of files that led to this one. If a.xcl names b.xcl and b.xcl names
    // a.xcl, the chain of the second a.xcl is b, then a, and the match stops the run. Naming the
    // same file twice side by side is allowed, as neither is then a parent of the other.
    for (int level = parent; level >= 0; level = optionFiles_[static_cast<size_t>(level)].parent) {
        const std::string& open = optionFiles_[static_cast<size_t>(level)].name;
        if (open == full || engine_.Io().sameFile(open, full)) {
            f.reset();
            Error("-f", "Recursive command file: '" + full + "'");
        }
    }
    std::string text;
    char block[4096];
    while (const size_t got = f->Read(block, sizeof block)) text.append(block, got);
    f.reset();
    // The level must be added before the expansion, which marks the new words with the index of
    // the last entry. An option file named by one of those words then finds its parent through
    // that index.
    optionFiles_.push_back(OptionFileLevel{full, parent});
    // Insert after the "-f file" pair.
    ExpandArguments(text, parseIndex_, true);
}

// Splits the text at blanks and line ends and inserts the words behind position after. Quotes may
// enclose a whole word only: a quote inside an unquoted word, text right after a closing quote, or
// a line end before the closing quote ends the run. A pair of quotes with nothing between gives an
// empty word.
void AsmCommandLine::ExpandArguments(const std::string& text, size_t after, bool fromFile) {
    auto fail = [&](const std::string& msg) {
        engine_.Console(msg);
        if (fromFile) engine_.Console("command file\n");
        else engine_.Console(Format("command line extension variable %s\n", "VOZOZA8"));
        engine_.FatalExit();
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
                // Inside quotes a doubled quote stands for one quote character and does not close
                // the word: "a ""b""" becomes a "b".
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
            engine_.Console(buf);
            engine_.FatalExit();
        }
        words.push_back(w);
    }
    if (words.empty()) {
        if (fromFile) engine_.Console("\nCommand file empty\n");
        else engine_.Console(Format("\nCommand line extension variable %s found but was empty\n", "VOZOZA8"));
        engine_.FatalExit();
    }
    std::vector<Word> ins;
    // Words from the environment variable get -1, which ends the search for recursive files at
    // once.
    const int origin = fromFile ? static_cast<int>(optionFiles_.size()) - 1 : -1;
    for (const std::string& w : words) ins.push_back(Word{CommandWord{w}, origin});
    // The marks sit on the first and last word of the group, so the expansion can still be
    // recognised in the saved commandWords. A single word gets both.
    if (fromFile) {
        ins.front().shown.fileFirst = true;
        ins.back().shown.fileLast = true;
    } else {
        ins.front().shown.envFirst = true;
        ins.back().shown.envLast = true;
    }
    // Parse reads the size of the list again on each pass, so words inserted behind its current
    // position are handled next, before the rest of the command line.
    words_.insert(words_.begin() + static_cast<long>(after) + 1, ins.begin(), ins.end());
}

// Callers rely on FatalExit not returning. After an unknown option, for example, Parse would go on
// to index the table one past its end.
void AsmCommandLine::Error(const std::string& word, const std::string& text) {
    char buf[1400];
    snprintf(buf, sizeof buf, "Error in command line option '%s': %s\n", word.c_str(), text.c_str());
    engine_.Console("\n");
    if (options_.agent) engine_.ConsoleMarker(0xC8);
    engine_.Console(buf);
    engine_.FatalExit();
}

// A row with a flag inverts the option's default instead of setting it to true. The rows with
// flags may be given only once, so a flag is not flipped back. A row may have a flag, a handler,
// or neither.
void AsmCommandLine::RunOption(Option& e) {
    if (e.flag) options_.*e.flag = !(options_.*e.flag);
    if (!e.handler) return;
    const std::string* text = (e.form == Option::NoArg) ? nullptr : (e.hasText ? &e.text : nullptr);
    if (e.handler(*this, text) != 0) {
        engine_.Console("\n");
        if (options_.agent) engine_.ConsoleMarker(0xC8);
        char buf[200];
        snprintf(buf, sizeof buf, "Error in command line: Invalid argument to option '-%c'\n", e.letter);
        engine_.Console(buf);
        engine_.FatalExit();
    }
}

void AsmCommandLine::AddSource(const std::string* name) {
    ++sourceCount_;
    engine_.OpenSource(name);
}

void AsmCommandLine::Parse(int argc, char** argv) {
    // All warnings start enabled, and this has to happen before the words are read, because -w
    // takes effect while they are.
    SetWarningRange(true, 0, AsmOptions::kWarningNumbers - 1);
    // The program name fills position 0, which gives the environment words a place to be inserted
    // after. The loop below and the saved commandWords both start at 1 to leave it out.
    words_.push_back(Word{CommandWord{argv[0]}});
    if (!options_.agent) {
        // These words are added before those of argv and so are read first. With agent set the
        // variable is not consulted.
        const char* env = std::getenv("VOZOZA8");
        if (env) ExpandArguments(env, 0, false);
    }
    for (int i = 1; i < argc; ++i) words_.push_back(Word{CommandWord{argv[i]}});
    for (size_t i = 1; i < words_.size(); ++i) {
        parseIndex_ = i;
        const std::string word = words_[i].shown.text;
        if (word.empty() || word[0] != '-') {
            AddSource(&word);
            continue;
        }
        if (word.size() == 1) Error(word, "'-' not succeeded by character");
        size_t idx = table_.size();
        for (size_t k = 0; k < table_.size(); ++k)
            if (table_[k].letter == word[1]) {
                idx = k;
                break;
            }
        if (idx == table_.size()) Error(word, "No such option");
        if (table_[idx].seen) {
            if (table_[idx].once) Error(word, "Option multiply defined");
            // A repeatable option gets a new row after the last one with its letter, so that each
            // use keeps its own text and they run in the order given. For -DA -DB the second use
            // copies the -D row, and A is defined before B.
            size_t last = idx;
            for (size_t k = idx; k < table_.size(); ++k)
                if (table_[k].letter == word[1]) last = k;
            Option copy = table_[idx];
            copy.seen = false;
            table_.insert(table_.begin() + static_cast<long>(last) + 1, copy);
            idx = last + 1;
        }
        // The reference is taken only now because the insertion above may move the whole table.
        Option& e = table_[idx];
        std::string attached = word.substr(2);
        e.hasText = false;
        switch (e.form) {
        case Option::NoArg:
            if (!attached.empty()) Error(word, "Illegal characters specified");
            break;
        case Option::OptAttached:
            e.text = attached;
            e.hasText = true;
            break;
        case Option::ReqAttached:
            if (attached.empty()) Error(word, "Argument missing");
            e.text = attached;
            e.hasText = true;
            break;
        case Option::NextWord:
            if (!attached.empty()) Error(word, "Illegal characters specified");
            if (i + 1 >= words_.size()) Error(word, "Argument missing");
            if (!words_[i + 1].shown.text.empty() && words_[i + 1].shown.text[0] == '-')
                Error(word, "Argument started with '-'");
            // Skips the argument so that the loop does not take it for a source file. parseIndex_
            // moves along with it, since ReadOptionFile inserts after that position and reads the
            // parent file from that word.
            ++i;
            parseIndex_ = i;
            e.text = words_[i].shown.text;
            e.hasText = true;
            break;
        }
        e.seen = true;
        if (!e.afterParse) RunOption(table_[idx]);
    }
    if (sourceCount_ == 0) {
        engine_.Console("\nError in command line: No source file specified\n");
        engine_.FatalExit();
    }
    // Collected after the loop, when the list also holds the words of the environment variable and
    // of all option files.
    options_.commandWords.clear();
    for (size_t i = 1; i < words_.size(); ++i) options_.commandWords.push_back(words_[i].shown);
}

// Options run in table order, not in the order typed: all -D rows stand above the -U rows, so -UX
// -DX still defines X first and then undefines it. The checks on combinations cover each seen
// option, including those whose handler already ran during Parse.
void AsmCommandLine::RunDeferredOptions() {
    for (size_t k = 0; k < table_.size(); ++k) {
        Option& e = table_[k];
        if (!e.seen) continue;
        if (e.rel != Option::None) {
            long near = static_cast<long>(k) - 1;
            while (near >= 0 && !table_[near].leader) --near;
            if (e.rel == Option::Exclusive && near >= 0 && table_[near].seen) {
                char buf[200];
                snprintf(buf, sizeof buf, "Option '-%c' cannot be combined with the '-%c' option\n",
                         table_[near].letter, e.letter);
                engine_.Console(std::string("\nError in command line: ") + buf);
                engine_.FatalExit();
            }
            if (e.rel == Option::Requires && !(near >= 0 && table_[near].seen)) {
                // The nearest leader was not given, so the next one above is tried before the
                // option is refused. For -x the first is -L and the second is -l.
                long far = near - 1;
                while (far >= 0 && !table_[far].leader) --far;
                if (!(far >= 0 && table_[far].seen)) {
                    char buf[300];
                    snprintf(buf, sizeof buf, "Option '-%c' also requires the '-%c' or the '-%c' option\n", e.letter,
                             far >= 0 ? table_[far].letter : '?', near >= 0 ? table_[near].letter : '?');
                    engine_.Console(std::string("\nError in command line: ") + buf);
                    engine_.FatalExit();
                }
            }
        }
        if (e.afterParse) RunOption(table_[k]);
    }
}

// Reads an optional level digit and then a list of signed ranges, applied from left to right so
// that later ones override earlier ones. With -,+10-12,+20 the minus disables 0 to 499, then 10 to
// 12 and 20 are enabled again.
bool AsmCommandLine::ParseWarningOption(const std::string& text) {
    if (text.empty()) {
        options_.warningsOn = false;
        SetWarningRange(false, 0, 499);
        return true;
    }
    size_t i = 0;
    // A single digit at the start is a level: 0 disables and 9 enables the whole range, and any
    // other ends the run. It counts as a level only if no second digit follows.
    if (std::isdigit(static_cast<unsigned char>(text[0])) &&
        (text.size() == 1 || !std::isdigit(static_cast<unsigned char>(text[1])))) {
        if (text[0] == '0') SetWarningRange(false, 0, 499);
        else if (text[0] == '9') SetWarningRange(true, 0, 499);
        else {
            char buf[80];
            snprintf(buf, sizeof buf, "\nIllegal warning level '%c'\n", text[0]);
            engine_.Console(buf);
            engine_.FatalExit();
        }
        i = 1;
    }
    // Kept outside the loop, so a sign without a number applies to the last range given, or to 0
    // to 499 if there was none. In +10-12,- the last minus disables 10 to 12 again.
    int low = 0, high = 499;
    while (i < text.size()) {
        char ch = text[i];
        if (ch == ',') {
            ++i;
            continue;
        }
        if (ch == 's' || ch == 'S') {
            options_.warningsAffectExit = true;
            ++i;
            continue;
        }
        if (ch != '+' && ch != '-') break;
        bool enable = ch == '+';
        ++i;
        if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            // The value is capped after each digit, so a long run of digits cannot overflow the
            // number.
            long lo = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                lo = std::min(lo * 10 + (text[i++] - '0'), 100000L);
            long hi = lo;
            // A minus directly followed by a digit is part of the range and not a new sign: +10-12
            // enables 10 to 12. To enable 10 and disable 12 a comma is needed, as in +10,-12.
            if (i + 1 < text.size() && text[i] == '-' && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
                ++i;
                hi = 0;
                while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                    hi = std::min(hi * 10 + (text[i++] - '0'), 100000L);
            }
            if (static_cast<int16_t>(lo) < 0) {
                engine_.Console("\nlower warning limit is negative\n");
                engine_.FatalExit();
            }
            // The table holds 500 numbers; a lower bound above it selects nothing.
            low = static_cast<int>(std::min(lo, 500L));
            // An upper bound past the table is cut back, so +490-600 means 490 to 499. With +600
            // the pair becomes 500 and 499, which SetWarningRange reports as an illegal range and
            // ignores.
            high = static_cast<int>(std::min(hi, 499L));
            if (lo > 499 && hi > 499) high = 499, low = 500;
        }
        if (low <= 499 || high < low) SetWarningRange(enable, low, high);
    }
    return true;
}

// Both ends are included. A reversed range such as 12-10 is reported and changes nothing, but the
// run goes on. The second loop condition keeps the index inside warnEnabled whatever upper bound
// is passed.
void AsmCommandLine::SetWarningRange(bool enable, int low, int high) {
    if (high < low) {
        char buf[120];
        snprintf(buf, sizeof buf, "\nIllegal range in -w option: %d-%d, ignored\n", low, high);
        engine_.Console(buf);
        return;
    }
    for (int n = low; n <= high && n < AsmOptions::kWarningNumbers; ++n) options_.warnEnabled[n] = enable;
}

void AsmCommandLine::PrintUsage() {
    std::string head = "\nUsage:        quilla {<options>} <sourcefile> {<options>}";
    head += "\nSourcefile:   source file with default extension: .msa";
    head += " or .s18\n";
    head += "\nEnvironment:  VOZOZA8";
    head += "\nOptions (specified order is of no importance):\n";
    engine_.Console(head);
    int counter = 7;
    for (const Option& e : table_) {
        std::string text = e.help + "\n";
        std::string outText;
        for (char ch : text) {
            // Help texts hold placeholders: a tab becomes eight spaces whatever the column, and
            // the control characters 1 and 2 become file extensions.
            if (ch == '\t') outText += "        ";
            else if (ch == '\x01') outText += "r18";
            else if (ch == '\x02') outText += "s18";
            else outText += ch;
            if (ch == '\n') {
                engine_.Console(outText);
                outText.clear();
                if (counter % 20 == 0) {
                    engine_.Console("Press <ENTER> for more");
                    int c;
                    // Drops whatever was typed up to the line end. End of input also ends the
                    // wait, so the usage text does not hang when standard input is exhausted.
                    while ((c = engine_.Io().readStdin()) != EOF && c != '\n') {
                    }
                }
                ++counter;
            }
        }
        if (!outText.empty()) engine_.Console(outText);
    }
}

}  // namespace quilla
