/*
 * Lays out the list file as strings and sends nearly all of them through one writer, which counts
 * line ends against the page length and starts a new page when one is full. Statement records are
 * first filtered so that a source line read twice appears once, then printed with line number,
 * location, code bytes read back from the object record, and wrapped source text. Lines from
 * expansions are numbered from the last source line printed, so statements have to arrive in
 * creation order. The symbol listing runs in two passes: walking the names prints keywords and
 * gathers symbols, whose table follows the one for segments. The closing statistics end the page
 * and reset the line count.
 */
#include <algorithm>
#include <cstring>

#include "assembler/AsmLister.h"

#include "ToolUtil/tavroformat/TvRecordTags.h"

#include <cstdio>

namespace quilla {
namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Indexed directly by Header::processor, which must therefore lie in 0 to 4.
constexpr const char* kProcessorNames[] = {"SAM8  (CPU1)", "SAM8x (CPU2)", "SAM8xRC", "SAM8xRI", "SAM8xRCRI"};

// Cuts s to 100 characters before padding, but never cuts it to width: Pad("ABCDEF", 4) gives
// "ABCDEF", and the columns behind it move right.
std::string Pad(const std::string& s, size_t width) {
    std::string t = s.substr(0, 100);
    if (t.size() < width) t.append(width - t.size(), ' ');
    return t;
}

// Length of the fields that follow a record tag inside a statement's machine record;
// -1 for a tag that never appears there.
long FieldLength(const std::vector<uint8_t>& r, size_t at) {
    using namespace tavro;
    const uint8_t tag = r[at];
    switch (tag) {
    case t_abs_8: return 1;
    case t_abs_16: return 2;
    case t_abs_24:
    case t_abs_32: return 4;
    case t_org_abs:
    case t_org_rel1:
    case t_push_rel:
    case t_push_ext:
    case t_push_sfb:
    case t_push_sfe: return 6;
    case t_push_abs:
    case t_push_pcr:
    case t_get_byte:
    case t_lsl:
    case t_lsr: return 4;
    case t_check: return 8;
    // The byte after the tag counts the bytes that follow it, so a count of 5 makes 6 bytes of
    // fields. If the record ends at the tag, the result 1 takes the reader past the end, which
    // stops its loop.
    case t_stack_error: return at + 1 < r.size() ? 1 + r[at + 1] : 1;
    case t_symbol_def2: return 20;
    case t_abs_block: return 9;
    case t_sub_def_func: return 12;
    case t_sub_def_xfunc:
    case t_src_call: return 6;
    case t_count: return 4;
    case t_sub_def_frame_size: return 8;
    case t_new_file: return 2;
    case t_src_stat: return 9;
    default:
        // Tags without fields: the error mark, the pops and the operators.
        if (tag == t_error || (tag >= t_pop_8 && tag <= t_pop_32) || tag == t_pop_24 || (tag >= t_plus && tag <= t_copy) ||
            (tag >= t_GT && tag <= t_LXOR) || (tag >= t_LWRD && tag <= t_check2) || tag == t_DATE || tag == t_SHR ||
            tag == t_SHL)
            return 0;
        // CodeColumn turns this into an internal error; a new tag must be added above before a
        // statement's record may hold it.
        return -1;
    }
}

}  // namespace

void AsmLister::PageHeader() {
    // With no output or with paging off, the page number does not advance either.
    if (!out_ || !pageLines_) return;
    // A page that holds nothing but its header is not started again.
    if (pageNumber_ > 0 && pageLine_ == 2) return;
    ++pageNumber_;
    size_t n = settings_.title.size() + 1;
    std::string head = pageNumber_ > 1 ? "\f" : "";
    // The left and right padding balance each other, so the page number starts after 68 characters
    // whatever the title. For "demo", n is 5: 36 blanks, 8 characters of "- demo -" and 24 blanks.
    // Titles over 53 characters push it to the right.
    head += std::string(38 - std::min<size_t>(n / 2, 38), ' ') + "- " + settings_.title + " -";
    long second = 27 - static_cast<long>(n) + static_cast<long>(n / 2);
    if (second > 0) head += std::string(static_cast<size_t>(second), ' ');
    char buf[40];
    snprintf(buf, sizeof buf, "  Page %4d\n\n", pageNumber_);
    // Goes straight to the stream: Write would count these lines and could call back into this
    // method. The count is set by hand to 2 instead, for the title line and the empty line.
    out_->Write(head + buf);
    pageLine_ = 2;
}

void AsmLister::Write(const std::string& text) {
    if (!out_) return;
    // Text written while paging is off leaves pageLine_ as it was, so counting goes on from the
    // old value when paging returns.
    if (!pageLines_) {
        out_->Write(text);
        return;
    }
    // A page ends after its last line: the next header goes out before the text that follows.
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        const size_t end = nl == std::string::npos ? text.size() : nl + 1;
        out_->Write(text.data() + start, end - start);
        start = end;
        // A piece without a line end does not count; the line is counted when its end arrives in a
        // later call. With a page length of 60, the header takes 2 lines and 58 lines of text
        // follow.
        if (nl != std::string::npos && pageLines_ && ++pageLine_ >= pageLines_) PageHeader();
    }
}

// Walks the tagged record from pos to its end and returns two characters per code byte. A one-byte
// t_abs_8 of 3F, then a t_push_rel and a t_pop_16, gives "3F....": the push is only stepped over.
// On return pos is at or behind the end of the record.
std::string AsmLister::CodeColumn(Stmt* s, size_t& pos) {
    std::string out;
    const std::vector<uint8_t>& r = s->rec;
    char buf[8];
    while (pos < r.size()) {
        uint8_t tag = r[pos];
        long len = FieldLength(r, pos);
        // The report does not return, so a length of -1 never reaches the conversion to size_t at
        // the loop's end.
        if (len < 0) host_.ReportInternalError("write_ABS_TAVRO A01", "Illegal tag", tag, 0);
        size_t f = pos + 1;
        switch (tag) {
        case tavro::t_abs_8:
        case tavro::t_abs_16:
        case tavro::t_abs_32:
            // The second condition stops at the end of the record when its last field is cut
            // short.
            for (long k = 0; k < len && f + static_cast<size_t>(k) < r.size(); ++k) {
                snprintf(buf, sizeof buf, "%.2X", r[f + static_cast<size_t>(k)]);
                out += buf;
            }
            break;
        case tavro::t_abs_24:  // its fourth byte is padding
            for (long k = 0; k < 3 && f + static_cast<size_t>(k) < r.size(); ++k) {
                snprintf(buf, sizeof buf, "%.2X", r[f + static_cast<size_t>(k)]);
                out += buf;
            }
            break;
        // A pop carries no bytes of its own in the record, so dots hold the place of the value,
        // two for each byte.
        case tavro::t_pop_8: out += ".."; break;
        case tavro::t_pop_16: out += "...."; break;
        case tavro::t_pop_24: out += "......"; break;
        case tavro::t_pop_32: out += "........"; break;
        default: break;
        }
        pos = f + static_cast<size_t>(len);
    }
    return out;
}

void AsmLister::StatementLine(Stmt* s) {
    char buf[64];
    std::string line;
    if (s->origin == O_SOURCE) {
        snprintf(buf, sizeof buf, "%*d    ", 5, s->line);
        listedLine_ = s->line;
        expansionCounter_ = 0;
    } else {
        snprintf(buf, sizeof buf, "%*d.%-2d ", 5, listedLine_, ++expansionCounter_);
    }
    line += buf;
    uint32_t loc = s->loc;
    // A label with an absolute value shows that value in place of the location. Only the low 16
    // bits are printed, so 12345 hex appears as 2345.
    if (s->label && s->label->value && s->label->value->type == X_ABSOLUTE)
        loc = static_cast<uint32_t>(s->label->value->value);
    snprintf(buf, sizeof buf, "%0*lX ", 4, static_cast<unsigned long>(loc & 0xFFFF));
    line += buf;
    size_t pos = 0;
    std::string code = (s->listFlags & LC_NO_CODE) ? std::string() : CodeColumn(s, pos);
    std::string first = code.substr(0, 8);
    line += Pad(first, 8);
    bool more = code.size() > 8;
    // The star says that more than four bytes were made and the rest is not shown. With
    // LC_CODE_LINES set the rest follows below, so no star is needed.
    line += (more && !(s->listFlags & LC_CODE_LINES)) ? "*" : " ";
    std::string text = s->text;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Long source lines continue on indented lines within the line width.
    size_t width = static_cast<size_t>(lineWidth_);
    // Source text starts at column 23: 9 for the number, 5 for the location, 8 for code and 1 for
    // the star. A labelled line continues further right, by colOp less one: with colOp 9 the
    // indent is 31.
    size_t indent = 14 + 9 + (s->label ? static_cast<size_t>(std::max(s->colOp - 1, 0)) : 0);
    // Leaves at least 5 columns for text; an indent at or beyond the width would break the line
    // before every character.
    if (indent + 5 > width) indent = 0;
    size_t col = line.size();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool wrap = col >= width;
        // Near the right edge a blank looks ahead to see whether the next word still fits. At
        // width 79 and column 72, the blank and a 6-letter word end exactly at 79 and stay; a
        // 7-letter word moves down. Words that reach the width without such a break are split
        // there.
        if (!wrap && (c == ' ' || c == '\t') && width - col < 11) {
            size_t w = i + 1;
            while (w < text.size() && text[w] != ' ' && text[w] != '\t') ++w;
            wrap = col + (w - i) > width;
        }
        if (wrap) {
            line += "\n" + std::string(indent, ' ');
            col = indent;
            // The blank that caused the break is dropped, so the continued text begins exactly at
            // the indent.
            if (c == ' ' || c == '\t') continue;
        }
        line += c;
        // A tab counts as one column here.
        ++col;
    }
    line += "\n";
    // Ten bytes make 20 digits: 8 on the statement's line, then lines of 8 and 4, set under the
    // code column by 14 blanks.
    if (s->listFlags & LC_CODE_LINES)
        for (size_t k = 8; k < code.size(); k += 8) line += std::string(14, ' ') + code.substr(k, 8) + "\n";
    if (settings_.doubleSpacing) line += "\n";
    Write(line);
}

namespace {

// A record that is never shown on its own: the listing steps over it.
bool Unlisted(const Stmt* s) { return s->notListed || ((s->listFlags & LC_NOT_LISTED) && s->kind != S_DECL); }

// Whether two records stand for one reading of one source line.
bool SameSourceLine(const Stmt* a, const Stmt* b) {
    if (a->line != b->line || *a->file != *b->file || a->text != b->text || a->origin != b->origin) return false;
    // Lines of a macro match only when they come from the same call. Separate call records count
    // as one call if line, file and column agree; the column tells apart calls that share a line.
    if (a->origin == O_MACRO)
        return a->call == b->call ||
               (a->call && b->call && a->call->line == b->call->line && a->call->file == b->call->file &&
                a->call->column == b->call->column);
    return true;
}

// The listing queue: the module's records in creation order, one per reading of a source line.
// A line first recorded without an operation (a line that ended a skipped region, say) and then
// assembled is listed once, as the statement it became. Records that are not listed are stepped
// over when looking for the record before; records with diagnostics are always kept. Two
// records that both carry an operation are both queued even when their lines look alike: that
// is what a repeat or macro expansion of one line gives, and each of them may have made code
// that the listing must show.
std::vector<Stmt*> ListQueue(const std::vector<Stmt*>& stmts) {
    std::vector<Stmt*> queue;
    queue.reserve(stmts.size());
    size_t last = 0;  // index in queue of the last listed record, + 1; 0 when none
    for (Stmt* s : stmts) {
        Stmt* before = last ? queue[last - 1] : nullptr;
        if (!Unlisted(s) && before && !before->error && !s->error && SameSourceLine(before, s)) {
            // Reached only when the line is already queued, so an empty record adds nothing to it.
            if (s->kind == S_EMPTY) continue;
            if (before->kind == S_EMPTY) {
                // Replaces the record in place, so the line keeps its position, and last still
                // points at it.
                queue[last - 1] = s;
                continue;
            }
        }
        queue.push_back(s);
        // Unlisted records enter the queue without moving last, so a line can be matched with its
        // earlier reading across them.
        if (!Unlisted(s)) last = queue.size();
    }
    return queue;
}

}  // namespace

void AsmLister::Module(const std::vector<Stmt*>& stmts) {
    for (Stmt* s : ListQueue(stmts)) {
        // Comes before the page break, so a statement that is not listed cannot start a page.
        if (Unlisted(s) || !(s->listFlags & LC_ON)) continue;
        if (s->listFlags & LC_PAGE_BREAK) PageHeader();
        // Such a record prints its diagnostics without a source line. The test stands before the
        // macro and repeat filters, so errors inside hidden expansions still show, while
        // diagnostics attached to an ordinary hidden line are hidden with it.
        if (s->error) {
            for (const std::string& d : s->Extras().diag) Write(d + "\n");
            continue;
        }
        if (s->origin == O_MACRO && !(s->listFlags & LC_MACRO_EXPANSIONS)) continue;
        if (s->origin == O_REPEAT && !(s->listFlags & LC_REPEATS)) continue;
        StatementLine(s);
        for (const std::string& d : s->Extras().diag) Write(d + "\n");
    }
}

void AsmLister::ModuleHeader(const Header& header) {
    int W = lineWidth_ < 132 ? 79 : 99;
    // Pads up to the closing mark but does not cut: an inner text longer than W - 2 pushes the
    // right edge out.
    auto framed = [&](const std::string& inner) {
        std::string t = "#" + inner;
        if (static_cast<int>(t.size()) < W - 1) t.append(static_cast<size_t>(W - 1) - t.size(), ' ');
        return t + "#\n";
    };
    std::string out = std::string(static_cast<size_t>(W), '#') + "\n" + framed("");
    char buf[400];
    // The test flag changes only the version texts. The date is always taken from header.date, so
    // repeatable output needs a fixed date from the caller.
    snprintf(buf, sizeof buf, " Assembler V%s%c/%s", header.testVersion ? "2.11" : "2.30", header.testVersion ? 'D' : 'A',
             header.testVersion ? "DOS" : "W32");
    std::string head = "#     Norvik Systems Samsung SAM8" + std::string(buf);
    char date[80];
    const std::tm& t = header.date;
    int m = t.tm_mon;
    snprintf(date, sizeof date, " %02d/%s/%04d  %02d:%02d:%02d", t.tm_mday, m >= 0 && m < 12 ? kMonths[m] : "???",
             t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    if (W - static_cast<int>(head.size()) < 21) {
        out += framed(head.substr(1));
        out += framed(std::string(45, ' ') + date);
    } else {
        out += framed(head.substr(1) + date);
    }
    out += framed(" Linux build of the SAM8 tool suite");
    out += framed("");
    // The widths add up to the frame: 12 for the margin, 14 for the label, 3 for the equals sign,
    // w for the value and 1 for the mark give 99 or 79. A new label must also be 14 characters
    // long, and longer values are cut.
    int w = W == 99 ? 69 : 49;
    auto field = [&](const char* label, const std::string& value) {
        snprintf(buf, sizeof buf, "%-12s%s=  %-*s#\n", "#", label, w, value.substr(0, static_cast<size_t>(w)).c_str());
        return std::string(buf);
    };
    out += field("Target option ", kProcessorNames[header.processor]);
    out += field("Source file   ", header.source);
    out += field("List file     ", header.list);
    out += field("Object file   ", header.object);
    std::string cmd = "#           Command line  =  ";
    // The prefix takes 29 columns, which Pad("#", 29) repeats on continued lines, so 68 or 48
    // columns of words stay inside the frame.
    size_t limit = W == 99 ? 68 : 48;
    size_t used = 0;
    // commandWords must be set by the caller; its default is null.
    for (const CommandWord& a : *header.commandWords) {
        std::string word = (a.envFirst ? "[" : "") + std::string(a.fileFirst ? "(" : "") + a.text +
                           (a.fileLast ? ")" : "") + (a.envLast ? "]" : "") + " ";
        // The length includes the blank after the word. At a limit of 48 with 40 used, a word of
        // 10 goes to a new line. The test on used keeps an overlong first word from leaving an
        // empty line before it; that word is not cut.
        if (used + word.size() > limit && used > 0) {
            if (static_cast<int>(cmd.size()) < W - 1) cmd.append(static_cast<size_t>(W - 1) - cmd.size(), ' ');
            out += cmd + "#\n";
            cmd = Pad("#", 29);
            used = 0;
        }
        cmd += word;
        used += word.size();
    }
    if (static_cast<int>(cmd.size()) < W - 1) cmd.append(static_cast<size_t>(W - 1) - cmd.size(), ' ');
    out += cmd + "#\n";
    out += framed("") + std::string(static_cast<size_t>(W), '#') + "\n\n";
    // Uses Write and not WriteTable, so double spacing does not pull the frame apart.
    Write(out);
}

// With double spacing every line of the tables is followed by an empty line.
void AsmLister::WriteTable(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\n' && settings_.doubleSpacing) out += '\n';
    }
    Write(out);
}

// The name must have a textMacro; CrossReference checks this before calling.
std::string AsmLister::DefineLine(const Name& name) const {
    const std::string& key = name.text;
    const auto& macro = *name.textMacro;
    std::string line = Pad(key, 20);
    // A name of 32 characters or more gets a line of its own, and the columns resume below it
    // after 20 blanks.
    if (key.size() >= 32) line = key.substr(0, 100) + "\n" + std::string(20, ' ');
    if (macro.params == -1) line += " #define, value: " + macro.body + ", line: ";
    else line += " #define,            line: ";
    char buf[32];
    for (size_t k = 0; k < macro.refs.size(); ++k) {
        auto [file, ln] = macro.refs[k];
        if (file == 0) snprintf(buf, sizeof buf, "%9d", ln);
        else snprintf(buf, sizeof buf, "%s%6d:%1d", file < 10 ? " " : "", ln, file);
        line += buf;
        // The first reference is set off by a wider gap. After it, a new line starts behind every
        // fourth one, unless no more follow.
        if (k == 0) line += "  ";
        else if (k % 4 == 0 && k + 1 < macro.refs.size()) line += "\n" + std::string(64, ' ');
    }
    return line + "\n";
}

// One name can have several entries, and each is handled by itself. Symbols are not printed here
// but added to labels, because their table comes after the segment table.
void AsmLister::KeywordLines(const Name& name, std::vector<Label*>& labels) {
    const std::string& key = name.text;
    for (auto& e : name.entries) {
        const char* kindText = nullptr;
        switch (e->kind) {
        case K_MNEMONIC: kindText = " MNEMONIC "; break;
        case K_DIRECTIVE: kindText = " DIRECTIVE "; break;
        case K_REGISTER: kindText = " REGISTER "; break;
        case K_MACRO: kindText = " MACRO "; break;
        case K_SEGTYPE: kindText = " SEGMENT TYPE "; break;
        case K_OPERATOR: kindText = " OPERATOR "; break;
        case K_PREPROC: kindText = " PREPROCESSOR DIRECTIVE "; break;
        default: break;
        }
        if (kindText) {
            if (settings_.listInternal) WriteTable(Pad(key, 20) + kindText + "\n");
        } else if (e->kind == K_DELIMITER) {
            if (settings_.listInternal) {
                std::string shown;
                // A raw tab or line end would break the table, so both are shown as escapes.
                for (char c : key) shown += c == '\t' ? "\\t" : c == '\n' ? "\\n" : std::string(1, c);
                WriteTable(Pad(shown, 20) + " DELIMITER \n");
            }
        } else if (e->kind >= K_TARGET) {
            if (settings_.listInternal) {
                char buf[64];
                snprintf(buf, sizeof buf, " Target symbol: %ld ", static_cast<long>(e->value));
                WriteTable(key + buf + "\n");
            }
        } else if (e->kind == K_SYMBOL) {
            Label* l = e->label;
            // Both A_TARGET and A_EQU must be set for the second test; one of them alone does not
            // make a symbol internal.
            const bool internal = (l->attrs & A_LOCATION) || (l->attrs & (A_TARGET | A_EQU)) == (A_TARGET | A_EQU);
            if (!internal || settings_.listInternal) labels.push_back(l);
        }
    }
}

void AsmLister::SegmentTable(const std::vector<Segment>& segments) {
    WriteTable("\n" + Pad("Segment", 20) + "Type \tMode\n" + std::string(40, '-') + "\n");
    static const char* kTypes[] = {"UNTYPED ", "CODE ", "DATA ", "XDATA ", "IDATA ", "BIT ", "REGISTER ", "CONST "};
    std::vector<size_t> order;
    // The first two segments are left out. Of several segments with the same name, the first
    // stands for all.
    for (size_t i = 2; i < segments.size(); ++i) {
        bool dup = false;
        for (size_t j : order)
            if (segments[j].name == segments[i].name) dup = true;
        if (!dup) order.push_back(i);
    }
    // Sorts indexes and leaves the segments in place. The names are unique by now, so the order is
    // fully determined.
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return segments[x].name < segments[y].name; });
    for (size_t i : order) {
        const Segment& s = segments[i];
        if (s.name.rfind("__", 0) == 0 && !settings_.listInternal) continue;
        std::string line = Pad(s.name, 20) + (s.type >= 0 && s.type < 8 ? kTypes[s.type] : "");
        char buf[64];
        if (s.hasAddr) snprintf(buf, sizeof buf, " \tABS Org:%lX ", static_cast<unsigned long>(s.addr));
        else snprintf(buf, sizeof buf, "%s", s.reloc == 2 ? " \tSTACK " : s.reloc == 3 ? " \tCOMMON " : " \tREL ");
        WriteTable(line + buf + "\n");
    }
    WriteTable("\n");
}

std::string AsmLister::LabelLine(Label* l, const std::vector<Segment>& segments) {
    std::string line = Pad(l->name->text, 20);
    if (l->name->text.size() >= 32) line = l->name->text.substr(0, 100) + "\n" + std::string(20, ' ');
    // Has to come first: the mode, the segment and the value column below all depend on the type
    // of the solved value.
    solver_.Solve(l->value);
    // A segment number out of range falls back to the last segment. The list must not be empty,
    // since size() - 1 would wrap around.
    const Segment& sg = segments[static_cast<size_t>(std::min<size_t>(static_cast<size_t>(l->seg), segments.size() - 1))];
    bool reloc = l->value && l->value->type == X_RELOC;
    line += !reloc ? "ABS    " : sg.reloc == 2 ? "STACK  " : sg.reloc == 3 ? "COMMON " : "REL    ";
    std::string attrs;
    char buf[64];
    if (l->attrs & A_FIXED) attrs += "CONST ";
    if (l->attrs & A_SET) attrs += "VAR ";
    if ((l->attrs & A_PUBLIC) && !(l->attrs & A_LOCAL_DECLARED)) attrs += "PUB ";
    if (l->attrs & A_EXTERN) {
        if (l->extNumber >= 0) snprintf(buf, sizeof buf, "EXT [%.3d] ", l->extNumber);
        else snprintf(buf, sizeof buf, "EXT [unref] ");
        attrs += buf;
    }
    if (l->attrs & A_LOCAL) attrs += "LOCAL ";
    line += attrs + "UNTYP. ";
    // Counts from the last line break, so a long name on its own line does not disturb the
    // columns. The next line replaces the result when there is no break. Filling to 50 puts the
    // segment name under its heading.
    size_t col = line.size() - line.rfind('\n') - (line.find('\n') == std::string::npos ? 0 : 1);
    if (line.find('\n') == std::string::npos) col = line.size();
    if (col < 50) line.append(50 - col, ' ');
    std::string segName = reloc ? sg.name : std::string();
    line += Pad(segName.substr(0, 10), 10);
    // Tested first, so an external symbol never shows a value, whatever its expression holds.
    if (l->attrs & A_EXTERN) line += " Solved Extern ";
    else if (!l->value || l->value->type == X_UNSOLVED) line += " Not solved ";
    else if (l->value->type == X_ABSOLUTE || l->value->type == X_RELOC) {
        // The step through uint32_t keeps a negative value to eight digits: -1 prints as FFFFFFFF
        // even where long has 64 bits.
        snprintf(buf, sizeof buf, " %lX ", static_cast<unsigned long>(static_cast<uint32_t>(l->value->value)));
        line += buf;
    } else if (l->value->type == X_COMPLEX) line += " Solved Complex ";
    return line + "\n";
}

void AsmLister::CrossReference(const std::vector<Name*>& sortedNames, const std::vector<Segment>& segments) {
    WriteTable("\n\n");
    std::vector<Label*> labels;
    for (Name* name : sortedNames) {
        // A params value of -2 keeps the name out of the list even when defines are wanted.
        if (name->textMacro && settings_.listDefines && name->textMacro->params != -2) WriteTable(DefineLine(*name));
        KeywordLines(*name, labels);
    }
    SegmentTable(segments);
    if (!labels.empty()) {
        WriteTable(Pad("Label", 20) + "Mode   Type                   Segment    Value/Offset\n" + std::string(78, '-') + "\n");
        for (Label* l : labels) WriteTable(LabelLine(l, segments));
    }
    WriteTable("\n\n");
}

void AsmLister::Statistics(const Totals& totals) {
    std::string out = "##############################\n";
    auto centred = [&](const std::string& t) {
        // With an odd number of spare columns the extra one goes to the right: "Errors:   0" has
        // 11 characters, so 17 are spare, 8 before and 9 after.
        size_t spare = t.size() < 28 ? 28 - t.size() : 0;
        out += "#" + std::string(spare / 2, ' ') + t + std::string(spare - spare / 2, ' ') + "#\n";
    };
    char buf[80];
    // The checksum is shown only for a module without errors.
    if (totals.errors == 0) {
        snprintf(buf, sizeof buf, "CRC:%X", totals.checksum);
        centred(buf);
    }
    snprintf(buf, sizeof buf, "Errors:   %ld", totals.errors);
    centred(buf);
    snprintf(buf, sizeof buf, "Warnings: %ld", totals.warnings);
    centred(buf);
    snprintf(buf, sizeof buf, "Bytes: %ld", totals.bytes);
    centred(buf);
    if (totals.runTotals) {
        snprintf(buf, sizeof buf, "Modules:        %d", totals.modules);
        centred(buf);
        snprintf(buf, sizeof buf, "Total errors:   %ld", totals.totalErrors);
        centred(buf);
        snprintf(buf, sizeof buf, "Total warnings: %ld", totals.totalWarnings);
        centred(buf);
    }
    out += "##############################\n\n\n\n";
    Write(out);
    if (out_) out_->Write("\f", 1);
    // The form feed bypassed Write and began a new page. A count of 0 also lets the next
    // PageHeader run, which would return early on a count of 2.
    pageLine_ = 0;
}

}  // namespace quilla
