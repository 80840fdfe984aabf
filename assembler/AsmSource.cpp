#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "ToolUtil/agent/YtConsoleAgentExe.h"
#include "assembler/AsmEngine.h"
#include "platform/FileIdentity.h"

// Files: the one open routine with its naming rule and registry, the source file, include
// prefixes and nested include files, and the physical lines of the source.

namespace quilla {
namespace {

// Lines inserted in front of the input (DECLARE definitions, re-read directive lines).
class TextSource final : public LineSource {
public:
    explicit TextSource(std::deque<std::string> lines) : lines_(std::move(lines)) {}
    bool NextLine(AsmEngine&, std::string& line) override {
        if (lines_.empty()) return false;
        line = lines_.front();
        lines_.pop_front();
        return true;
    }

private:
    std::deque<std::string> lines_;
};

// Also for an output that does not exist yet: it is written only when the run ends.
std::string FullPath(const std::string& name) {
    std::string posix = name;
    for (char& c : posix)
        if (c == '\\') c = '/';
    return platform::ResolvedPath(posix);
}

}  // namespace

// In multibyte mode a backslash at the end of a line continues it only when it is a character
// of its own, not the last byte of a multibyte character.
bool AsmEngine::BackslashInMultibyte(const std::string& line) {
    if (!options_.multibyte) return false;
    std::mblen(nullptr, 0);
    size_t i = 0;
    while (i < line.size()) {
        int n = std::mblen(&line[i], line.size() - i);
        if (n < 0) {
            scanner_.ShowLine(line + "\n");
            UserError(105);
            return true;
        }
        if (n == 0) n = 1;
        if (i + static_cast<size_t>(n) == line.size()) return n > 1;
        i += static_cast<size_t>(n);
    }
    return false;
}

namespace {

// The name a file is opened by: the prefix, then the name with the default extension when it
// has none; a name that ends with a dot is taken without the dot and without an extension.
std::string ComposeName(const std::string& prefix, const std::string& name, const char* defExt) {
    std::string composed = prefix;
    if (!name.empty() && name.back() == '.') return composed + name.substr(0, name.size() - 1);
    composed += name;
    if (!defExt) return composed;
    for (size_t i = composed.size(); i-- > 0;) {
        const char c = composed[i];
        if (c == '/' || c == ':' || c == '\\') break;
        if (c == '.') return composed;
    }
    return composed + "." + defExt;
}

}  // namespace

void AsmEngine::FileError(const std::string& text) {
    Console("\n");
    if (options_.agent) ConsoleMarker(0xC8);
    Console(text + "\n");
    FatalExit();
}

// A name too long to open, or an output that is already a file of the run, ends the run.
void AsmEngine::CheckFileName(const std::string& composed, int mode) {
    if (composed.size() > 1015)
        FileError("Could not open file: '" + composed + "': " + std::strerror(ENAMETOOLONG));
    for (const RegisteredFile& r : registry) {
        if ((r.mode >= 2 || mode >= 2) && (r.name == composed || io.sameFile(r.name, composed))) {
            keepOldFiles = true;
            FileError("Try to overwrite file: '" + composed + "'");
        }
    }
}

void AsmEngine::RecordFile(const std::string& composed, int mode, int index) {
    RegisteredFile r{composed, mode, index, {}};
    if (options_.testHash) {
        int fixed[6] = {80, 8, 17, 7, 20, 0};
        std::memcpy(r.date, fixed, sizeof fixed);
    } else if (std::optional<std::tm> t = io.modified(composed)) {
        int d[6] = {t->tm_year, t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec};
        std::memcpy(r.date, d, sizeof d);
    } else {
        r.date[0] = 255;
    }
    registry.push_back(r);
    if (options_.agent) {
        if (YtConsoleAgent* ag = console_agent()) {
            std::string full = FullPath(composed);
            if (mode >= 2) ag->Output(full.c_str());
            else if (inputs_.HasMain() && index != 0xFFFF) ag->Dependency(full.c_str());
        }
    }
}

std::unique_ptr<InputStream> AsmEngine::OpenInput(int mode, const std::string& prefix, const std::string& name,
                                                  const char* defExt, int policy, int index, std::string* fullName) {
    const std::string composed = ComposeName(prefix, name, defExt);
    if (composed.size() > 1015 && policy == 1) return nullptr;
    CheckFileName(composed, mode);
    std::string reason;
    std::unique_ptr<InputStream> f = io.open(composed, reason);
    if (!f) {
        // A search goes on past a missing file, never past one that exists and cannot be read.
        if (policy == 1 && reason.empty()) return nullptr;
        FileError("Could not open file: '" + composed + "': " + (reason.empty() ? std::strerror(ENOENT) : reason));
    }
    RecordFile(composed, mode, index);
    if (fullName) *fullName = composed;
    return f;
}

std::unique_ptr<OutputStream> AsmEngine::OpenOutput(int mode, const std::string& prefix, const std::string& name,
                                                    const char* defExt, std::string* fullName) {
    const std::string composed = ComposeName(prefix, name, defExt);
    CheckFileName(composed, mode);
    std::string reason;
    std::unique_ptr<OutputStream> f = io.create(composed, reason);
    if (!f) FileError("Could not open file: '" + composed + "': " + (reason.empty() ? std::strerror(ENOENT) : reason));
    RecordFile(composed, mode, 0);
    if (fullName) *fullName = composed;
    return f;
}

void AsmEngine::OpenSource(const std::string* name) {
    if (inputs_.HasMain()) FileError("Try to open more than one source file");
    if (name) {
        std::string full;
        std::unique_ptr<InputStream> source = OpenInput(0, "", *name, "msa", 1, 0, &full);
        if (!source) source = OpenInput(0, "", *name, "s18", 0, 0, &full);
        inputs_.OpenMain(std::move(source), false);
        sourceName = full;
    } else {
        std::unique_ptr<InputStream> source = io.openStdin ? io.openStdin() : nullptr;
        if (!source) FileError("Could not open file: 'stdin': " + std::string(std::strerror(ENOENT)));
        inputs_.OpenMain(std::move(source), true);
        sourceName = "stdin.c";
    }
    size_t slash = sourceName.find_last_of("/:\\");
    std::string base = slash == std::string::npos ? sourceName : sourceName.substr(slash + 1);
    baseName = base.substr(0, base.find('.'));
    std::string dir = slash == std::string::npos ? std::string() : sourceName.substr(0, slash + 1);
    AddIncludePrefix(dir);
    curFile = sourceName;
    moduleName = baseName;
}

void AsmEngine::AddIncludePrefix(const std::string& prefix) {
    std::string p = prefix;
    if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
    includePrefixes.push_back(p);
}

void AsmEngine::AddIncludePathsFromEnv() {
    const char* env = std::getenv("QUILLA_INC");
    if (!env) return;
    std::string v = env;
    size_t start = 0;
    while (start <= v.size()) {
        size_t semi = v.find(';', start);
        std::string part = v.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        if (!part.empty()) AddIncludePrefix(part);
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
}

void AsmEngine::IncludeFile(const std::string& name, bool quoted) {
    if (inputs_.IncludeDepth() >= 10) {
        SetNumberArgument(10);
        UserError(1);
    }
    for (size_t i = quoted ? 0 : 1; i < includePrefixes.size(); ++i) {
        std::string full;
        std::unique_ptr<InputStream> f = OpenInput(0, includePrefixes[i], name, nullptr, 1, nextIncludeNumber_, &full);
        if (!f) continue;
        inputs_.PushInclude(std::move(f), IncludeLevel{curFile, curLineNo, curIncludeNumber,
                                                       conds_.Depth(), scanner_.InComment()});
        curFile = full;
        curLineNo = 0;
        curIncludeNumber = nextIncludeNumber_++;
        scanner_.SetInComment(false);
        return;
    }
    UserError(2, name);
}

// Appends one physical line without its break: carriage returns are dropped, tabs become blanks
// up to the next column (counted from 1) that is a multiple of the tab width, and the line is cut
// at 2047 characters (2048 with the break). Returns whether it was cut.
bool AsmEngine::AppendPhysical(std::string& line, const char* text, size_t len) const {
    if (line.size() + len <= 2047 && !std::memchr(text, '\t', len) && !std::memchr(text, '\r', len)) {
        line.append(text, len);
        return false;
    }
    const size_t width = static_cast<size_t>(options_.tabWidth);
    for (size_t i = 0; i < len; ++i) {
        char ch = text[i];
        if (ch == '\r') continue;
        if (ch == '\t')
            line.append(width - (line.size() + 1) % width, ' ');
        else
            line += ch;
        if (line.size() > 2047) {
            line.resize(2047);
            return true;
        }
    }
    return false;
}

bool AsmEngine::ReadPhysicalLine(std::string& line) {
    for (;;) {
        if (!inputs_.HasMain()) return false;
        if (inputs_.ReadingStandardInput() && options_.agent) FatalExit();
        line.clear();
        bool truncated = false;
        bool any = false;
        bool atEnd = false;
        for (;;) {
            std::string_view physical;
            bool hasBreak = false;
            if (!inputs_.NextPhysical(physical, hasBreak)) {
                atEnd = true;
                break;
            }
            any = true;
            if (!truncated) truncated = AppendPhysical(line, physical.data(), physical.size());
            if (!hasBreak) {
                atEnd = true;
                break;
            }
            // A backslash before the line break joins the next physical line.
            if (!line.empty() && line.back() == '\\' && !truncated && !BackslashInMultibyte(line)) {
                line.pop_back();
                ++curLineNo;
                continue;
            }
            break;
        }
        if (!any && atEnd) {
            if (inputs_.IncludeDepth() == 0) return false;
            const IncludeLevel lv = inputs_.PopInclude();
            bool endedInComment = scanner_.InComment();
            curFile = lv.name;
            curLineNo = lv.line;
            curIncludeNumber = lv.number;
            if (lv.inComment && endedInComment) UserWarning(1);
            scanner_.SetInComment(lv.inComment || endedInComment);
            if (conds_.Depth() != lv.condLevel) UserError(57);
            continue;
        }
        line += '\n';
        ++curLineNo;
        if (truncated && preproc_.Assembling()) {
            scanner_.ShowLine(line);
            SetNumberArgument(2048);
            UserError(5);
        }
        return true;
    }
}

void AsmEngine::PushText(const std::string& text, bool leadingBlank, bool trailingNewline) {
    std::deque<std::string> lines;
    std::string t = (leadingBlank ? " " : "") + text + (trailingNewline ? "\n" : "");
    size_t start = 0;
    while (start < t.size()) {
        size_t nl = t.find('\n', start);
        if (nl == std::string::npos) nl = t.size() - 1;
        lines.push_back(t.substr(start, nl - start + 1));
        start = nl + 1;
    }
    auto src = std::make_unique<TextSource>(std::move(lines));
    src->origin = curOrigin;
    PushSource(std::move(src));
}

void AsmEngine::PushSource(std::unique_ptr<LineSource> src) {
    inputs_.Push(std::move(src));
}

bool AsmEngine::NextSourceLine() {
    while (inputs_.HasLines()) {
        LineSource* top = &inputs_.Top();
        std::string line;
        if (top->NextLine(*this, line)) {
            if (line.empty() || line.back() != '\n') line += '\n';
            scanner_.StartLine(line);
            curOrigin = top->origin;
            curSource = top;
            return true;
        }
        inputs_.Pop();
    }
    curSource = nullptr;
    curOrigin = O_SOURCE;
    // The two line buffers take turns, so that neither is allocated again for each line.
    if (!ReadPhysicalLine(nextLine_)) return false;
    scanner_.TakeLine(nextLine_);
    return true;
}

}  // namespace quilla
