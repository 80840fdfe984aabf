/*
 * Turns a numbered problem into text, counts it for the module and sends it to the list file and
 * the console. The reporting methods set the message arguments and counts, then Report finds the
 * place, expands the message and hands the result to ToList and ToConsole. List lines are attached
 * to a statement, or held until the module has one. In agent mode the console text is gathered
 * into lines, and a marker byte at a line's start tells AgentLine which kind of message to send. A
 * fatal message ends the run after both copies are written.
 */
#include "assembler/AsmDiagnostics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ToolUtil/agent/YtConsoleAgent.h"
#include "assembler/AsmMessages.h"

namespace quilla {
namespace {

// Numbers below 400 are looked up in the general table first and fall through to the target's
// table when absent there; numbers from 400 go straight to the target's. The result can be null,
// which Report treats as an internal error.
const char* MessageText(int number, bool warning) {
    if (number < 400) {
        const char* t = warning ? FindMessage(kWarningMessages, number) : FindMessage(kErrorMessages, number);
        if (t) return t;
    }
    return warning ? FindMessage(kTargetWarningMessages, number) : FindMessage(kTargetErrorMessages, number);
}

// The source line as the console shows it: control bytes are written as \xHH, so that a faulty
// line cannot drive the terminal, and the caret below it moves with the widened text.
void EscapeForTerminal(std::string& line, std::string& caret) {
    std::string out;
    // The caret string is a run of dashes ending in ^, so its length less one is the zero-based
    // index of the character it points at.
    size_t caretAt = caret.size() - 1;
    size_t shift = 0;
    bool escaped = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(line[i]);
        if (ch >= 0x20 && ch != 0x7F) {
            out += line[i];
            continue;
        }
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", ch);
        out += hex;
        escaped = true;
        // Each escaped byte grows from one character to four, so one before the caret moves it by
        // three. With a tab at index 0 and the caret at index 4, the new pointer has seven dashes.
        // An escaped byte at the caret itself adds nothing, and the pointer stays on its
        // backslash.
        if (i < caretAt) shift += std::strlen(hex) - 1;
    }
    if (!escaped) return;
    line = out;
    caret = std::string(caretAt + shift, '-') + "^";
}

// A message for the console with the control bytes of a faulty line (a name argument may
// quote one) written as \xHH.
std::string EscapeControls(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char ch = static_cast<unsigned char>(c);
        // Line breaks stay as they are, because an expanded message can contain its own, as the
        // open-block text does.
        if ((ch >= 0x20 && ch != 0x7F) || c == '\n') {
            out += c;
            continue;
        }
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", ch);
        out += hex;
    }
    return out;
}

const char* BlockText(int kind) {
    switch (kind) {
    case 1: return "Recording MACRO started in line ";
    case 2: return "Recording REPT, REPTI or REPTC started in line ";
    case 3: return "In conditional assembly started in line ";
    default: return "In structured assembly started in line ";
    }
}

}  // namespace

// Bytes 1 to 7 in a message text are codes, not characters: they set the fatal flag or insert the
// name, the number or the open block. With a number argument of 26, code 5 writes 26 and code 6
// writes 1a.
std::string AsmDiagnostics::Expand(const char* text, bool& fatal) const {
    std::string out;
    char buf[1200];
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        // Nothing is printed for this code; Place has already used it, as the first byte of the
        // text, to choose the column.
        case 1: break;
        case 2: fatal = true; break;
        case 3: out += "'" + nameArg_ + "'"; break;
        case 4: out += "\"" + nameArg_ + "\""; break;
        case 5:
            snprintf(buf, sizeof buf, "%s%ld", "", numberArg_);
            out += buf;
            break;
        case 6:
            snprintf(buf, sizeof buf, "%s%lx", "", numberArg_);
            out += buf;
            break;
        case 7:
            // With no block open the code adds nothing, so the message simply lacks that line.
            if (const AsmConditionals::Block open = host_.InnermostBlock(); open.kind != AsmConditionals::kNoBlock) {
                snprintf(buf, sizeof buf, "\n%s%ld\n", BlockText(open.kind), long(open.line));
                out += buf;
            }
            break;
        default: out += *p;
        }
    }
    return out;
}

void AsmDiagnostics::ListAttach(const std::string& text) {
    Attach(host_.StatementRead(), text);
}

void AsmDiagnostics::Attach(Stmt* s, const std::string& text) {
    // A diagnostic belongs to a statement. One found before the module's first statement is
    // held for it; outside the reading and writing of a module the list file would lose it.
    if (!s && !moduleOpen_) InternalError("error_to_AVM_A01", "last_avm == NULL");
    std::vector<std::string>& lines = s ? s->AddExtras().diag : heldLines_;
    // The text is split at its newlines and stored without them. A newline at the very end adds no
    // empty line, but an empty line in the middle is kept: "a\n\nb" gives three entries.
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

namespace {

// A line of a macro expansion also shows where the macro was called.
std::string CallSiteLines(const Stmt* target) {
    if (!target || !target->call || target->call->text.empty()) return std::string();
    const MacroCallSite& site = *target->call;
    std::string call = site.text;
    while (!call.empty() && (call.back() == '\n' || call.back() == '\r')) call.pop_back();
    char where[1400];
    snprintf(where, sizeof where, "\"%s\",%ld <- macro line location\n", site.file.c_str(), static_cast<long>(site.line));
    // The column counts from 1, so column 5 gives four dashes and then the caret. Raising it to at
    // least 1 keeps the count from going negative and becoming a huge size.
    return call + "\n" + std::string(static_cast<size_t>(std::max(site.column, 1) - 1), '-') + "^\n" + where;
}

}  // namespace

void AsmDiagnostics::Report(Stmt* record, int number, bool warning, int column) {
    const char* text = MessageText(number, warning);
    if (!text) InternalError("print_problem A01", "unknown error number", number);
    // Under testW a warning gets severity 2, so it is headed "Error" and marks its statement as
    // faulty, though its text still comes from the warning tables.
    const int severity = (warning && !options_.testW) ? 1 : 2;
    // Place needs the raw text, before Expand drops the leading code that selects the column.
    Problem p = Place(record, text, column);
    if (record && severity == 2) record->error = true;
    // Without a record the problem is charged to the statement being read. That can still be null,
    // in which case Attach holds the lines for the module's first statement.
    p.target = record ? record : host_.StatementRead();
    if (p.target && severity == 2) p.target->error = true;

    bool fatal = false;
    p.message = Expand(text, fatal);
    // testBang lifts the fatal effect of a message, which is then reported like an ordinary one
    // and the run goes on.
    if (options_.testBang) fatal = false;
    char head[1400];
    snprintf(head, sizeof head, "\"%s\",%ld  %s[%d]: ", p.file.c_str(), p.line, severity == 1 ? "Warning" : "Error", number);
    p.head = head;
    p.caret = std::string(static_cast<size_t>(p.col - 1), '-') + "^";
    p.callSite = CallSiteLines(p.target);

    if (host_.KeepsListedDiagnostics()) ToList(p, fatal);
    if (!options_.silentT) ToConsole(p, fatal);
    // This must come last: EndFatally does not return, so the list and console copies have to be
    // written before it.
    if (fatal) host_.EndFatally();
}

// Where a problem is: the statement's own line, or the line being read, at the current token
// (or, for the messages marked so, behind the token before it).
AsmDiagnostics::Problem AsmDiagnostics::Place(const Stmt* record, const char* text, int column) const {
    Problem p;
    if (record) {
        p.file = *record->file;
        p.line = record->line;
        p.src = record->text;
        p.col = column;
    } else {
        Reading r = host_.ReadingPlace();
        p.file = std::move(r.file);
        p.line = r.line;
        p.src = std::move(r.text);
        // A text that starts with code 1 is about something expected after the previous token, so
        // it points there. Otherwise the current token is used, or the next character to read when
        // there is no token.
        if (text[0] == 1) p.col = r.previousTokenEnd;
        else p.col = r.tokenColumn > 0 ? r.tokenColumn : r.readingColumn;
    }
    // Report builds the pointer from col - 1 dashes, so a column of 0 must be raised before it
    // gets there.
    if (p.col < 1) p.col = 1;
    while (!p.src.empty() && (p.src.back() == '\n' || p.src.back() == '\r')) p.src.pop_back();
    return p;
}

// The list file's copy, attached to the statement.
void AsmDiagnostics::ToList(const Problem& p, bool fatal) {
    std::string lst = p.src + "\n" + p.caret + "\n" + p.head + p.message + "\n" + p.callSite;
    if (fatal) lst += "\nFatal! Execution terminated...\n";
    Attach(p.target, lst);
}

// The source line and its pointer are shown once for several problems at one place; in agent
// mode they become the column marker.
void AsmDiagnostics::ToConsole(const Problem& p, bool fatal) {
    char key[1400];
    // Line, column and file together identify the place. A second problem with the same key prints
    // its header and message without repeating the source line.
    snprintf(key, sizeof key, "%ld:%d:%s", p.line, p.col, p.file.c_str());
    std::string out;
    if (key != lastPlace_) {
        lastPlace_ = key;
        if (options_.agent) {
            char c[40];
            // AgentLine takes this line in and keeps the number for the header that follows; it
            // sends no message for it.
            snprintf(c, sizeof c, "%c%d\n", 0xC1, p.col);
            out += c;
        } else {
            std::string shown = p.src, pointer = p.caret;
            EscapeForTerminal(shown, pointer);
            out += "\n" + shown + "\n" + pointer + "\n";
        }
    }
    // The marker makes AgentLine parse the line as a diagnostic header rather than pass it on as
    // plain text.
    if (options_.agent) out += static_cast<char>(0xC0);
    out += p.head + (options_.agent ? p.message : EscapeControls(p.message)) + "\n";
    if (!p.callSite.empty()) out += (options_.agent ? "" : "\n") + p.callSite;
    if (fatal && !options_.agent) out += "\nFatal! Execution terminated...\n";
    Console(out);
}

void AsmDiagnostics::Error(int number, const std::string& name) {
    nameArg_ = name;
    ++moduleErrors_;
    // Testing for equality announces the limit when the count reaches it, not again for each later
    // error. With a limit of 100, the hundredth error is preceded by message 9, which is not
    // counted itself.
    if (!options_.agent && moduleErrors_ == options_.maxErrors) {
        numberArg_ = options_.maxErrors;
        Report(nullptr, 9, false, 0);
    }
    Report(nullptr, number, false, 0);
    nameArg_.clear();
}

void AsmDiagnostics::Warning(int number, const std::string& name) {
    // An empty name leaves the argument alone, so one set earlier through SetNameArgument still
    // reaches the message.
    if (name.empty()) return Warning(number);
    nameArg_ = name;
    Warning(number);
    nameArg_.clear();
}

void AsmDiagnostics::Warning(int number) {
    // The range test guards the table lookup. A number outside 0 to 499 cannot be switched off one
    // by one, though warningsOn still silences it.
    if (number >= 0 && number < 500 && !options_.warnEnabled[number]) return;
    if (options_.testW) {
        // Under testW a warning counts as an error even when warningsOn is off and nothing is
        // shown.
        ++moduleErrors_;
        if (options_.warningsOn) Report(nullptr, number, true, 0);
        return;
    }
    // Outside agent mode a silenced warning is still counted; in agent mode the count covers just
    // those that are shown.
    if (!options_.agent || options_.warningsOn) ++moduleWarnings_;
    if (options_.warningsOn) Report(nullptr, number, true, 0);
}

void AsmDiagnostics::StatementError(Stmt* s, int number, int column, const std::string& name) {
    if (!s) {
        Error(number, name);
        return;
    }
    nameArg_ = name;
    ++moduleErrors_;
    // Values other than 1 and 2 select the operand column.
    int col = column == 1 ? s->colLabel : column == 2 ? s->colOp : s->colOperand;
    if (!options_.agent && moduleErrors_ == options_.maxErrors) {
        numberArg_ = options_.maxErrors;
        Report(s, 9, false, col);
    }
    Report(s, number, false, col);
    nameArg_.clear();
}

void AsmDiagnostics::StatementWarning(Stmt* s, int number, int column, const std::string& name) {
    if (number >= 0 && number < 500 && !options_.warnEnabled[number]) return;
    nameArg_ = name;
    if (options_.testW) ++moduleErrors_;
    else if (!options_.agent || options_.warningsOn) ++moduleWarnings_;
    if (options_.warningsOn) {
        // Without a statement the column does not matter, since Place then takes it from the
        // reading position.
        int col = !s ? 0 : column == 1 ? s->colLabel : column == 2 ? s->colOp : s->colOperand;
        Report(s, number, true, col);
    }
    nameArg_.clear();
}

void AsmDiagnostics::StartModule() {
    moduleErrors_ = moduleWarnings_ = 0;
    heldLines_.clear();
    moduleOpen_ = true;
}

void AsmDiagnostics::EndModule() {
    // The module's own counts are kept here for whoever still asks for them, and CloseModule
    // clears them. Calling this twice for one module would add its counts to the totals twice.
    totalErrors_ += moduleErrors_;
    totalWarnings_ += moduleWarnings_;
}

void AsmDiagnostics::CloseModule() {
    moduleOpen_ = false;
    moduleErrors_ = moduleWarnings_ = 0;
}

void AsmDiagnostics::InternalError(const char* function, const char* diagnostic, long p0, long p1) {
    // When the host takes the error over, the exception unwinds to the caller and none of the
    // output below is produced.
    if (host_.HandOverInternalError(function, diagnostic, p0, p1)) throw AsmExit{3};  // the line cannot go on
    const long lineNo = host_.ReadingPlace().line;
    char buf[1400];
    if (options_.agent) {
        snprintf(buf, sizeof buf, "In function: %s\nDiagnostic: %s\nLine: %ld   P0: %ld    P1: %ld", function,
                 diagnostic, lineNo, p0, p1);
        if (YtConsoleAgent* ag = host_.Agent()) ag->Message(30, buf, "", "", 0, 0, 0, 0);
        // The run cannot be trusted after an internal error: end it as a fatal one, so that
        // no object file of this run survives.
        host_.EndFatally();
    }
    std::string banner = "\n               * * *   I N T E R N A L   E R R O R   * * *\n";
    snprintf(buf, sizeof buf, "\nIn function: %s\nDiagnostic: %s\nLine: %ld   P0: %ld    P1: %ld\n\n", function,
             diagnostic, lineNo, p0, p1);
    std::string body = banner + buf;
    static const char* kLetter[] = {
        "Dear User,",
        "please send us a copy of the source file(s) that were assembled when",
        "the internal error occurred.  Even better is if you could try to",
        "pinpoint the problem with a small sample program.",
        "In addition to the source file(s) we would like to receive information on:",
        "  1. Error message (as above)",
        "  2. Software version (see sign-on message)",
        "  3. Command-line including any .xcl file used",
        "  4. Hardware (memory etc.) and operating system version",
        "  5. Where and when you bought the software",
        "Please report this error to your distributor or the nearest Norvik",
        "Systems office. For further information please see the Software",
        "Performance Report that can be found in your manual.",
        "",
        "",
        "                           T H A N K   Y O U !",
    };
    for (const char* l : kLetter) body += std::string(l) + "\n";
    // With a list file open, the full report goes there and the console gets the banner and a
    // pointer to it. Otherwise the console shows the whole report.
    if (host_.WriteListFile(body)) {
        Console(banner);
        Console("\n\n                        Please see list file \n");
    } else {
        Console(body);
    }
    host_.EndFatally();
    std::abort();  // the host has ended the run; this only tells the compiler so
}

void AsmDiagnostics::ConsoleMarker(int marker) {
    // No newline is added: in agent mode the byte waits in agentLine_ and classifies the text that
    // follows. That works only if the pending line is empty at this point.
    Console(std::string(1, static_cast<char>(marker)));
}

void AsmDiagnostics::Console(const std::string& text) {
    if (!options_.agent) {
        host_.WriteConsole(text);
        return;
    }
    // Text may arrive in pieces, so an unfinished line stays in agentLine_ until a later call
    // brings its newline. Characters beyond the first 1000 of a line are dropped.
    for (char ch : text) {
        if (ch == '\n') {
            AgentLine(agentLine_);
            agentLine_.clear();
        } else if (agentLine_.size() < 1000) {
            agentLine_ += ch;
        }
    }
}

void AsmDiagnostics::AgentLine(const std::string& line) {
    YtConsoleAgent* ag = host_.Agent();
    if (!ag) return;
    unsigned char first = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
    if (first == 0xC1) {
        long c = std::strtol(line.c_str() + 1, nullptr, 10);
        agentColumn_ = c < 0 ? 0 : static_cast<int>(c);
        return;
    }
    // A diagnostic header keeps the column: a second diagnostic at the same position comes
    // without a column line of its own.
    int column = agentColumn_;
    // Any other line ends the column's validity, so that a later header without a column line does
    // not inherit an old position.
    if (first != 0xC0) agentColumn_ = 0;
    if (first == 0xC0) {
        std::string file;
        long lineNo = 0;
        size_t i = 1;
        if (i < line.size() && line[i] == '"') {
            size_t q = line.find('"', i + 1);
            file = line.substr(i + 1, q == std::string::npos ? std::string::npos : q - i - 1);
            i = q == std::string::npos ? line.size() : q + 1;
            size_t comma = line.find(',', i);
            if (comma != std::string::npos) {
                lineNo = std::strtol(line.c_str() + comma + 1, nullptr, 10);
                i = comma + 1;
            }
        }
        std::string rest = line.substr(std::min(i, line.size()));
        int kind = 2;
        unsigned long number = 0;
        size_t at = std::string::npos;
        size_t e1 = rest.find("Error["), e2 = rest.find("Error:");
        // npos is the largest value of its type, so the smaller of the two results is the one that
        // was found, or npos when neither was.
        size_t e = std::min(e1, e2);
        if (e != std::string::npos) {
            kind = 11;
            at = e;
            // Both "Error[" and "Error:" are six characters long, so the digits would start at e +
            // 6. After the colon form there is normally no number, and strtoul gives 0.
            number = std::strtoul(rest.c_str() + e + 6, nullptr, 10);
        } else {
            size_t w1 = rest.find("Warning["), w2 = rest.find("Warning:");
            size_t w = std::min(w1, w2);
            if (w != std::string::npos) {
                kind = 10;
                at = w;
                number = std::strtoul(rest.c_str() + w + 8, nullptr, 10);
            }
        }
        // The message starts at the severity word, which drops the line number before it. A header
        // with neither word is sent whole, as kind 2 with number 0.
        std::string msg = at == std::string::npos ? rest : rest.substr(at);
        char num[32];
        snprintf(num, sizeof num, "%lu", number);
        ag->Message(static_cast<uint32_t>(kind), msg.c_str(), num, file.c_str(), static_cast<uint32_t>(lineNo),
                    static_cast<uint32_t>(column), static_cast<uint32_t>(lineNo), static_cast<uint32_t>(column));
        return;
    }
    if (first == 0xC8) {
        ag->Message(12, line.c_str() + 1, "0", "", 0, 0, 0, 0);
        return;
    }
    if (line.rfind("#message", 0) == 0) {
        ag->Message(3, line.c_str(), "0", "", 0, 0, 0, 0);
        return;
    }
    // Console removed the newline when it split the text, so it is put back for plain output.
    std::string text = line + "\n";
    ag->Message(2, text.c_str(), "0", "", 0, 0, 0, 0);
}

}  // namespace quilla
