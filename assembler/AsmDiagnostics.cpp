#include <cstdlib>
#include <cstring>

#include "ToolUtil/agent/YtConsoleAgentExe.h"
#include "assembler/AsmEngine.h"
#include "assembler/AsmMessages.h"

// Numbered errors and warnings: counting, layout on the console and in the list file, the
// fatal rule, internal errors, and the console glue that turns output lines into tool-output
// messages in agent mode.

namespace quilla {
namespace {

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

std::string AsmEngine::ExpandMessage(const char* text, bool& fatal) {
    std::string out;
    char buf[1200];
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case 1: break;
        case 2: fatal = true; break;
        case 3: out += "'" + nameArg + "'"; break;
        case 4: out += "\"" + nameArg + "\""; break;
        case 5:
            snprintf(buf, sizeof buf, "%s%ld", "", numberArg);
            out += buf;
            break;
        case 6:
            snprintf(buf, sizeof buf, "%s%lx", "", numberArg);
            out += buf;
            break;
        case 7:
            if (const AsmConditionals::Block open = conds_.Innermost(); open.kind != AsmConditionals::kNoBlock) {
                snprintf(buf, sizeof buf, "\n%s%ld\n", BlockText(open.kind), long(open.line));
                out += buf;
            }
            break;
        default: out += *p;
        }
    }
    return out;
}

void AsmEngine::ListAttach(const std::string& text) {
    Stmt* s = curStmt;
    // A diagnostic belongs to a statement. One found before the module's first statement is
    // held for it; outside the reading and writing of a module the list file would lose it.
    if (!s && !moduleOpen_) InternalError("error_to_AVM_A01", "last_avm == NULL");
    std::vector<std::string>& lines = s ? s->AddExtras().diag : heldDiag_;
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
    return call + "\n" + std::string(static_cast<size_t>(std::max(site.column, 1) - 1), '-') + "^\n" + where;
}

}  // namespace

void AsmEngine::ReportProblem(Stmt* record, int number, bool warning, int column) {
    const char* text = MessageText(number, warning);
    if (!text) InternalError("print_problem A01", "unknown error number", number);
    const int severity = (warning && !options_.testW) ? 1 : 2;
    Problem p = ProblemPlace(record, text, column);
    if (record && severity == 2) record->error = true;
    p.target = record ? record : curStmt;
    if (p.target && severity == 2) p.target->error = true;

    bool fatal = false;
    p.message = ExpandMessage(text, fatal);
    if (options_.testBang) fatal = false;
    char head[1400];
    snprintf(head, sizeof head, "\"%s\",%ld  %s[%d]: ", p.file.c_str(), p.line, severity == 1 ? "Warning" : "Error", number);
    p.head = head;
    p.caret = std::string(static_cast<size_t>(p.col - 1), '-') + "^";
    p.callSite = CallSiteLines(p.target);

    if (listFile || lineMode_) ProblemToList(p, fatal);
    if (!options_.silentT) ProblemToConsole(p, fatal);
    if (fatal) FatalExit();
}

// Where a problem is: the statement's own line, or the line being read, at the current token
// (or, for the messages marked so, behind the token before it).
AsmEngine::Problem AsmEngine::ProblemPlace(const Stmt* record, const char* text, int column) const {
    Problem p;
    if (record) {
        p.file = record->file;
        p.line = record->line;
        p.src = record->text;
        p.col = column;
    } else {
        p.file = curFile;
        p.line = curLineNo;
        p.src = scanner_.Line();
        if (text[0] == 1) p.col = scanner_.PreviousTokenEnd();
        else p.col = Tok().col > 0 ? Tok().col : static_cast<int>(scanner_.Pos()) + 1;
    }
    if (p.col < 1) p.col = 1;
    while (!p.src.empty() && (p.src.back() == '\n' || p.src.back() == '\r')) p.src.pop_back();
    return p;
}

// The list file's copy, attached to the statement.
void AsmEngine::ProblemToList(const Problem& p, bool fatal) {
    Stmt* keep = curStmt;
    curStmt = p.target;
    std::string lst = p.src + "\n" + p.caret + "\n" + p.head + p.message + "\n" + p.callSite;
    if (fatal) lst += "\nFatal! Execution terminated...\n";
    ListAttach(lst);
    curStmt = keep;
}

// The source line and its pointer are shown once for several problems at one place; in agent
// mode they become the column marker.
void AsmEngine::ProblemToConsole(const Problem& p, bool fatal) {
    char key[1400];
    snprintf(key, sizeof key, "%ld:%d:%s", p.line, p.col, p.file.c_str());
    std::string out;
    if (key != lastDiagKey_) {
        lastDiagKey_ = key;
        if (options_.agent) {
            char c[40];
            snprintf(c, sizeof c, "%c%d\n", 0xC1, p.col);
            out += c;
        } else {
            std::string shown = p.src, pointer = p.caret;
            EscapeForTerminal(shown, pointer);
            out += "\n" + shown + "\n" + pointer + "\n";
        }
    }
    if (options_.agent) out += static_cast<char>(0xC0);
    out += p.head + (options_.agent ? p.message : EscapeControls(p.message)) + "\n";
    if (!p.callSite.empty()) out += (options_.agent ? "" : "\n") + p.callSite;
    if (fatal && !options_.agent) out += "\nFatal! Execution terminated...\n";
    Console(out);
}

void AsmEngine::UserError(int number, const std::string& name) {
    nameArg = name;
    ++moduleErrors;
    if (!options_.agent && moduleErrors == options_.maxErrors) {
        numberArg = options_.maxErrors;
        ReportProblem(nullptr, 9, false, 0);
    }
    ReportProblem(nullptr, number, false, 0);
    nameArg.clear();
}

void AsmEngine::ScanError(int number, const std::string& name, long limit) {
    if (limit >= 0) numberArg = limit;
    UserError(number, name);
}

void AsmEngine::ScanWarning(int number, const std::string& name) {
    if (name.empty()) return UserWarning(number);
    nameArg = name;
    UserWarning(number);
    nameArg.clear();
}

void AsmEngine::UserWarning(int number) {
    if (number >= 0 && number < 500 && !options_.warnEnabled[number]) return;
    if (options_.testW) {
        ++moduleErrors;
        if (options_.warningsOn) ReportProblem(nullptr, number, true, 0);
        return;
    }
    if (!options_.agent || options_.warningsOn) ++moduleWarnings;
    if (options_.warningsOn) ReportProblem(nullptr, number, true, 0);
}

void AsmEngine::StmtError(Stmt* s, int number, int column, const std::string& name) {
    if (!s) {
        UserError(number, name);
        return;
    }
    nameArg = name;
    ++moduleErrors;
    int col = column == 1 ? s->colLabel : column == 2 ? s->colOp : s->colOperand;
    if (!options_.agent && moduleErrors == options_.maxErrors) {
        numberArg = options_.maxErrors;
        ReportProblem(s, 9, false, col);
    }
    ReportProblem(s, number, false, col);
    nameArg.clear();
}

void AsmEngine::StmtWarning(Stmt* s, int number, int column, const std::string& name) {
    if (number >= 0 && number < 500 && !options_.warnEnabled[number]) return;
    nameArg = name;
    if (options_.testW) ++moduleErrors;
    else if (!options_.agent || options_.warningsOn) ++moduleWarnings;
    if (options_.warningsOn) {
        int col = !s ? 0 : column == 1 ? s->colLabel : column == 2 ? s->colOp : s->colOperand;
        ReportProblem(s, number, true, col);
    }
    nameArg.clear();
}

void AsmEngine::InternalError(const char* function, const char* diagnostic, long p0, long p1) {
    if (lineMode_ && lineHooks_.internalError) {
        lineHooks_.internalError(function, diagnostic, p0, p1);
        throw AsmExit{3};  // the hook must not return: the line cannot go on
    }
    char buf[1400];
    if (options_.agent) {
        snprintf(buf, sizeof buf, "In function: %s\nDiagnostic: %s\nLine: %d   P0: %ld    P1: %ld", function,
                 diagnostic, curLineNo, p0, p1);
        if (YtConsoleAgent* ag = console_agent()) ag->Message(30, buf, "", "", 0, 0, 0, 0);
        // The run cannot be trusted after an internal error: end it as a fatal one, so that
        // no object file of this run survives.
        FatalExit();
    }
    std::string banner = "\n               * * *   I N T E R N A L   E R R O R   * * *\n";
    snprintf(buf, sizeof buf, "\nIn function: %s\nDiagnostic: %s\nLine: %d   P0: %ld    P1: %ld\n\n", function,
             diagnostic, curLineNo, p0, p1);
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
    if (listFile) {
        Console(banner);
        Console("\n\n                        Please see list file \n");
        listFile->Write(body);
    } else {
        Console(body);
    }
    FatalExit();
}

void AsmEngine::ConsoleMarker(int marker) {
    Console(std::string(1, static_cast<char>(marker)));
}

void AsmEngine::Console(const std::string& text) {
    if (!options_.agent) {
        io.console(text);
        return;
    }
    for (char ch : text) {
        if (ch == '\n') {
            AgentLine(agentLine_);
            agentLine_.clear();
        } else if (agentLine_.size() < 1000) {
            agentLine_ += ch;
        }
    }
}

void AsmEngine::AgentLine(const std::string& line) {
    YtConsoleAgent* ag = console_agent();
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
        size_t e = std::min(e1, e2);
        if (e != std::string::npos) {
            kind = 11;
            at = e;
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
    std::string text = line + "\n";
    ag->Message(2, text.c_str(), "0", "", 0, 0, 0, 0);
}

}  // namespace quilla
