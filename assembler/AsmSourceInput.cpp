/*
 * Supplies source lines to a scanner and opens named input and output files under one naming rule.
 * NextLine takes a requested replay first, then lines from sources pushed in front of the input,
 * and only then asks ReadPhysicalLine for text from the innermost open file. OpenSource starts the
 * main input and sets the first include prefix; IncludeFile searches the prefixes and stacks the
 * file it finds, and ReadPhysicalLine returns to the including file when that one runs out. The
 * current file, line and include number are saved and restored together around an include. Files
 * opened by name pass through a shared registry, which stops an output from overwriting another
 * file of the run.
 */
#include "assembler/AsmSourceInput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "ToolUtil/agent/YtConsoleAgent.h"
#include "platform/FileIdentity.h"

namespace quilla {
namespace {

// Lines inserted in front of the input (DECLARE definitions, re-read directive lines).
class TextSource final : public LineSource {
public:
    explicit TextSource(std::deque<std::string> lines) : lines_(std::move(lines)) {}
    bool NextLine(std::string& line) override {
        // An exhausted source answers false, which makes NextLine pop it and go on with what lies
        // beneath.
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
    // Include prefixes may be joined with a backslash (see AddIncludePrefix), so separators are
    // unified before the path is resolved.
    std::string posix = name;
    for (char& c : posix)
        if (c == '\\') c = '/';
    return platform::ResolvedPath(posix);
}

}  // namespace

// In multibyte mode a backslash at the end of a line continues it only when it is a character
// of its own, not the last byte of a multibyte character.
bool AsmSourceInput::BackslashInMultibyte(const std::string& line) {
    if (!options_.multibyte) return false;
    // Resets the shift state mblen keeps between calls, so a previous line cannot affect this one.
    std::mblen(nullptr, 0);
    size_t i = 0;
    while (i < line.size()) {
        int n = std::mblen(&line[i], line.size() - i);
        if (n < 0) {
            // An invalid sequence is reported and answered with true, so the caller does not join
            // the next line.
            scanner_.ShowLine(line + "\n");
            host_.InputError(105, std::string(), -1);
            return true;
        }
        // mblen gives 0 for a null character; stepping one byte keeps the loop moving.
        if (n == 0) n = 1;
        // The character that reaches the end of the line decides: with n of 1 the backslash stands
        // alone, with n of 2 it is a trailing byte.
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
    // The backward scan stops at a separator, so a dot in a directory does not count as an
    // extension: "lib.d/io" with "msa" becomes "lib.d/io.msa", while "lib.d/io.inc" stays as it
    // is.
    for (size_t i = composed.size(); i-- > 0;) {
        const char c = composed[i];
        if (c == '/' || c == ':' || c == '\\') break;
        if (c == '.') return composed;
    }
    return composed + "." + defExt;
}

}  // namespace

// A name too long to open, or an output that is already a file of the run, ends the run.
void AsmSourceInput::CheckFileName(const std::string& composed, Mode mode) {
    if (composed.size() > kMaxName)
        FileError("Could not open file: '" + composed + "': " + std::strerror(ENAMETOOLONG));
    for (const RegisteredFile& r : registry_) {
        // Two inputs may share a name, since a file can be included repeatedly; a clash needs an
        // output on at least one side. The test relies on output modes being ordered from
        // kWriteText upwards. sameFile also catches one file reached by different spellings.
        if ((r.mode >= kWriteText || mode >= kWriteText) && (r.name == composed || io_.sameFile(r.name, composed))) {
            outputRefused_ = true;
            FileError("Try to overwrite file: '" + composed + "'");
        }
    }
}

void AsmSourceInput::RecordFile(const std::string& composed, Mode mode, int index) {
    RegisteredFile r{composed, mode, index, {}};
    // With testHash the stamp is constant, so it does not vary with the file's real time.
    if (options_.testHash) {
        int fixed[6] = {80, 8, 17, 7, 20, 0};
        std::memcpy(r.date, fixed, sizeof fixed);
    } else if (std::optional<std::tm> t = io_.modified(composed)) {
        // tm_year stays as years since 1900, while the month is shifted from 0-11 to 1-12.
        int d[6] = {t->tm_year, t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec};
        std::memcpy(r.date, d, sizeof d);
    } else {
        // Marks a file whose modification time could not be had.
        r.date[0] = 255;
    }
    registry_.push_back(r);
    if (options_.agent) {
        // The main source is not reported as a dependency, because OpenSource calls OpenInput
        // before the stack has a main input. Files with kOptionFileIndex are left out as well.
        if (YtConsoleAgent* ag = host_.Agent()) {
            std::string full = FullPath(composed);
            if (mode >= kWriteText) ag->Output(full.c_str());
            else if (stack_.HasMain() && index != kOptionFileIndex) ag->Dependency(full.c_str());
        }
    }
}

std::unique_ptr<InputStream> AsmSourceInput::OpenInput(Mode mode, const std::string& prefix, const std::string& name,
                                                       const char* defExt, Missing missing, int index,
                                                       std::string* fullName) {
    const std::string composed = ComposeName(prefix, name, defExt);
    // In a search, an overlong name counts as not found; this must precede CheckFileName, which
    // would end the run.
    if (composed.size() > kMaxName && missing == kMissingIsNull) return nullptr;
    CheckFileName(composed, mode);
    std::string reason;
    std::unique_ptr<InputStream> f = io_.open(composed, reason);
    if (!f) {
        // A search goes on past a missing file, never past one that exists and cannot be read.
        if (missing == kMissingIsNull && reason.empty()) return nullptr;
        FileError("Could not open file: '" + composed + "': " + (reason.empty() ? std::strerror(ENOENT) : reason));
    }
    RecordFile(composed, mode, index);
    // Written only on success, so a failed search step leaves the caller's string alone.
    if (fullName) *fullName = composed;
    return f;
}

std::unique_ptr<OutputStream> AsmSourceInput::OpenOutput(Mode mode, const std::string& prefix, const std::string& name,
                                                         const char* defExt, std::string* fullName) {
    // A device keeps its bare name; ComposeName would add the default extension and turn it into
    // an ordinary file name.
    const bool device = defExt && io_.isDevice && io_.isDevice(prefix + name);
    const std::string composed = device ? prefix + name : ComposeName(prefix, name, defExt);
    CheckFileName(composed, mode);
    std::string reason;
    std::unique_ptr<OutputStream> f = io_.create(composed, reason);
    if (!f) FileError("Could not open file: '" + composed + "': " + (reason.empty() ? std::strerror(ENOENT) : reason));
    RecordFile(composed, mode, 0);
    if (fullName) *fullName = composed;
    return f;
}

void AsmSourceInput::OpenSource(const std::string* name) {
    if (stack_.HasMain()) FileError("Try to open more than one source file");
    if (name) {
        std::string full;
        // "prog" is tried as "prog.msa", then as "prog.s18". A name with its own extension is
        // tried unchanged both times, and the second failure ends the run.
        std::unique_ptr<InputStream> source = OpenInput(kReadText, "", *name, "msa", kMissingIsNull, 0, &full);
        if (!source) source = OpenInput(kReadText, "", *name, "s18", kMissingEnds, 0, &full);
        stack_.OpenMain(std::move(source), false);
        sourceName_ = full;
    } else {
        std::unique_ptr<InputStream> source = io_.openStdin ? io_.openStdin() : nullptr;
        if (!source) FileError("Could not open file: 'stdin': " + std::string(std::strerror(ENOENT)));
        stack_.OpenMain(std::move(source), true);
        sourceName_ = "stdin.c";
    }
    size_t slash = sourceName_.find_last_of("/:\\");
    std::string base = slash == std::string::npos ? sourceName_ : sourceName_.substr(slash + 1);
    // Cut at the first dot, not the last: "src/a.b.msa" gives "a".
    baseName_ = base.substr(0, base.find('.'));
    std::string dir = slash == std::string::npos ? std::string() : sourceName_.substr(0, slash + 1);
    // IncludeFile skips prefix 0 for unquoted names, so this must be the first prefix added if
    // that slot is to hold the source's directory. A source without a directory adds an empty
    // prefix, which still fills the slot.
    AddIncludePrefix(dir);
    file_ = &Keep(sourceName_);
}

void AsmSourceInput::AddIncludePrefix(const std::string& prefix) {
    std::string p = prefix;
    // An empty prefix stays empty; a separator alone would point at the root.
    if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
    prefixes_.push_back(p);
}

void AsmSourceInput::AddIncludePathsFromEnv() {
    const char* env = std::getenv("QUILLA_INC");
    if (!env) return;
    std::string v = env;
    size_t start = 0;
    // Empty parts are skipped, so "a;;b;" adds just "a" and "b". After a final semicolon start
    // equals the size, which substr still accepts.
    while (start <= v.size()) {
        size_t semi = v.find(';', start);
        std::string part = v.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        if (!part.empty()) AddIncludePrefix(part);
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
}

void AsmSourceInput::IncludeFile(const std::string& name, bool quoted) {
    if (stack_.IncludeDepth() >= kMaxIncludeDepth) host_.InputError(1, std::string(), kMaxIncludeDepth);
    for (size_t i = quoted ? 0 : 1; i < prefixes_.size(); ++i) {
        std::string full;
        std::unique_ptr<InputStream> f =
            OpenInput(kReadText, prefixes_[i], name, nullptr, kMissingIsNull, nextIncludeNumber_, &full);
        if (!f) continue;
        // Saves the including file's position, conditional depth and comment state before the
        // lines below overwrite them; ReadPhysicalLine restores or checks them at the end of the
        // include.
        stack_.PushInclude(std::move(f),
                           IncludeLevel{*file_, line_, includeNumber_, host_.ConditionalDepth(), scanner_.InComment()});
        file_ = &Keep(full);
        line_ = 0;
        // The number advances only when a file was opened, so failed prefixes use none up, and it
        // matches the index OpenInput has just registered.
        includeNumber_ = nextIncludeNumber_++;
        scanner_.SetInComment(false);
        return;
    }
    host_.InputError(2, name, -1);
}

// Appends one physical line without its break: carriage returns are dropped, tabs become blanks
// up to the next column (counted from 1) that is a multiple of the tab width, and the line is cut
// at 2047 characters (2048 with the break). Returns whether it was cut.
bool AsmSourceInput::AppendPhysical(std::string& line, const char* text, size_t len) const {
    // Fast path for text that fits and needs no conversion.
    if (line.size() + len <= kMaxLine && !std::memchr(text, '\t', len) && !std::memchr(text, '\r', len)) {
        line.append(text, len);
        return false;
    }
    // Must not be zero, as it divides below.
    const size_t width = static_cast<size_t>(options_.tabWidth);
    for (size_t i = 0; i < len; ++i) {
        char ch = text[i];
        if (ch == '\r') continue;
        // With a width of 8, a tab on an empty line adds 7 blanks and the next character lands in
        // column 8; after 7 characters it adds 8, leading to column 16. On joined lines, columns
        // count from the start of the whole line.
        if (ch == '\t')
            line.append(width - (line.size() + 1) % width, ' ');
        else
            line += ch;
        // A tab can overshoot the limit by several blanks, hence the resize.
        if (line.size() > kMaxLine) {
            line.resize(kMaxLine);
            return true;
        }
    }
    return false;
}

bool AsmSourceInput::ReadPhysicalLine(std::string& line) {
    // Each turn either yields a line or closes a finished include and tries again in the file that
    // included it.
    for (;;) {
        if (!stack_.HasMain()) return false;
        if (stack_.ReadingStandardInput() && options_.agent) host_.EndFatally();
        line.clear();
        bool truncated = false;
        bool any = false;
        bool atEnd = false;
        for (;;) {
            std::string_view physical;
            bool hasBreak = false;
            if (!stack_.NextPhysical(physical, hasBreak)) {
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
                // Joined lines count singly: three physical lines add 2 here and 1 below, leaving
                // line_ at the last of them.
                ++line_;
                continue;
            }
            break;
        }
        // Only an end with nothing read closes the file. A last line without a break is returned
        // first, and the next call finds the end.
        if (!any && atEnd) {
            if (stack_.IncludeDepth() == 0) return false;
            const IncludeLevel lv = stack_.PopInclude();
            bool endedInComment = scanner_.InComment();
            // The including file's position is restored before the checks below report anything.
            // file_ is a pointer, so it takes the string Keep returns and not the local lv.name.
            file_ = &Keep(lv.name);
            line_ = lv.line;
            includeNumber_ = lv.number;
            if (lv.inComment && endedInComment) host_.InputWarning(1);
            // A comment still open at the end of the include carries on into the including file.
            scanner_.SetInComment(lv.inComment || endedInComment);
            // An include must leave conditionals at the depth where it began.
            if (host_.ConditionalDepth() != lv.condLevel) host_.InputError(57, std::string(), -1);
            continue;
        }
        line += '\n';
        ++line_;
        // A cut line is an error only while assembling; otherwise the shortened line passes
        // silently.
        if (truncated && host_.Assembling()) {
            scanner_.ShowLine(line);
            host_.InputError(5, std::string(), static_cast<long>(kMaxLine + 1));
        }
        return true;
    }
}

void AsmSourceInput::PushText(const std::string& text, bool leadingBlank, bool trailingNewline) {
    std::deque<std::string> lines;
    std::string t = (leadingBlank ? " " : "") + text + (trailingNewline ? "\n" : "");
    size_t start = 0;
    while (start < t.size()) {
        size_t nl = t.find('\n', start);
        // A last piece without a newline runs to the end of the text: "A\nB" gives "A\n" and "B",
        // and NextLine adds the missing break.
        if (nl == std::string::npos) nl = t.size() - 1;
        lines.push_back(t.substr(start, nl - start + 1));
        start = nl + 1;
    }
    auto src = std::make_unique<TextSource>(std::move(lines));
    // The inserted lines inherit the origin of the line being handled now.
    src->origin = origin_;
    stack_.Push(std::move(src));
}

bool AsmSourceInput::NextLine() {
    // Checked before the pushed sources, so the scanner's current line is handed out again ahead
    // of them; the flag serves one call.
    if (replay_) {
        replay_ = false;
        scanner_.StartLine(scanner_.Line());
        source_ = nullptr;
        return true;
    }
    while (stack_.HasLines()) {
        LineSource* top = &stack_.Top();
        std::string& line = sourceLine_;
        if (top->NextLine(line)) {
            if (line.empty() || line.back() != '\n') line += '\n';
            scanner_.TakeLine(line);
            origin_ = top->origin;
            // An exhausted source is popped only on a later call, so this pointer stays valid
            // while its last line is being handled.
            source_ = top;
            return true;
        }
        stack_.Pop();
    }
    source_ = nullptr;
    origin_ = O_SOURCE;
    // The two line buffers take turns, so that neither is allocated again for each line.
    if (!ReadPhysicalLine(nextLine_)) return false;
    scanner_.TakeLine(nextLine_);
    return true;
}

}  // namespace quilla
