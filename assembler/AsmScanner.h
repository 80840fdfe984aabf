#pragma once
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/AsmTypes.h"

namespace quilla {

// The lexical scanner of the line being assembled: its characters become tokens, and names
// that carry a #define text are replaced by their expansion in the line itself. The scanner
// owns the line, the reading position and the current token; what it needs of the rest of the
// engine (the #define texts, where to report a problem) it asks of its host.
class AsmScanner {
public:
    class Host {
    public:
        // The #define text of a name, or null.
        virtual TextMacro* TextMacroNamed(const std::string& name) = 0;
        // A #define text was expanded here (the cross reference counts its uses).
        virtual void TextMacroUsed(TextMacro& macro) = 0;
        // A problem at the current token; `limit`, when not negative, is the message's number.
        virtual void ScanError(int number, const std::string& name, long limit) = 0;
        virtual void ScanWarning(int number, const std::string& name) = 0;

    protected:
        ~Host() = default;
    };

    explicit AsmScanner(Host& host) : host_(host) {}

    // ---- The line ----
    // The next line to read (ending with '\n'); reading starts at its first column. A line
    // read from a file is taken over by swapping buffers, so that neither is allocated again
    // for each line; a line made by a line source is copied into the scanner's buffer.
    void TakeLine(std::string& text) {
        std::swap(line_, text);
        Restart();
    }
    void StartLine(const std::string& text) {
        line_ = text;
        Restart();
    }
    // Replaces the line's text without moving the reader (a problem found while the line was put
    // together is shown with the text it has).
    void ShowLine(const std::string& text) { line_ = text; }
    const std::string& Line() const { return line_; }
    size_t Pos() const { return pos_; }
    void SetPos(size_t pos) { pos_ = pos; }
    // The character at the reader, or -1 at the line's end.
    int Peek() const { return pos_ < line_.size() ? static_cast<unsigned char>(line_[pos_]) : -1; }
    // Inside a /* */ comment that began on an earlier line.
    bool InComment() const { return inComment_; }
    void SetInComment(bool on) { inComment_ = on; }

    // ---- Tokens ----
    const Token& Tok() const { return tok_; }
    // Counts the tokens made: a lookup keyed on it stays valid while the token is current.
    uint64_t Serial() const { return serial_; }
    void Next();     // the next token, with #define texts expanded
    void ScanRaw();  // the next token as written
    void SkipBlanks() {
        while (tok_.code == T_BLANK) Next();
    }
    void SkipLine();  // the current token becomes the line's end
    bool AtEnd() const { return tok_.code == T_EOL || tok_.code == T_EOF; }
    size_t SavePos() const { return pos_; }
    void RestorePos(size_t pos, const Token& t) {
        pos_ = pos;
        tok_ = t;
        ++serial_;
    }
    // The column just behind the token before the current one (1 when there was none).
    int PreviousTokenEnd() const { return prevCol_ > 0 ? prevCol_ + prevLength_ : 1; }

    // ---- Settings ----
    void SetRadix(int radix) { radix_ = radix; }
    void SetMultibyte(bool on) { multibyte_ = on; }
    // While #if leaves lines out, names are not expanded.
    void SetExpanding(bool on) { expanding_ = on; }
    // While a macro or repeat body is recorded, its faulty numbers and escapes are reported
    // only when the body is played back.
    void EnterRecording() { ++recording_; }
    void LeaveRecording() { --recording_; }
    // A name that has a #define text: words of its first character are looked up.
    void NoteTextMacro(const std::string& name) {
        if (!name.empty()) textMacroInitials_[static_cast<unsigned char>(name[0])] = true;
    }

private:
    void Restart() {
        pos_ = 0;
        activeTextMacros_.clear();
        expansionsOnLine_ = 0;
    }
    struct ActiveMacro {
        std::string name;
        size_t end;
    };

    bool ExpandTextMacro(TextMacro& tm, const std::string& name, size_t start);
    bool ReadTextMacroActuals(size_t& p, std::vector<std::string>& actuals);
    void CheckTextMacroActuals(const std::string& name, int params, std::vector<std::string>& actuals);
    void ReplaceExpanded(const std::string& name, size_t start, const std::string& text);
    bool SkipCommentRest();
    bool ScanQuotedRadix(std::string_view line, size_t start);
    void ScanNumber(std::string_view line, size_t start);
    void ScanOther(std::string_view line, size_t start);
    [[gnu::always_inline]] inline bool ScanCommentStart(std::string_view line, char c);
    [[gnu::always_inline]] inline void ScanQuotedName(std::string_view line);
    [[gnu::always_inline]] inline bool ScanPunctuator(char c, char next);
    void ScanString(std::string_view line, char quote);

    Host& host_;
    std::string line_;
    size_t pos_ = 0;
    Token tok_;
    uint64_t serial_ = 0;
    int prevCol_ = 0, prevLength_ = 0;  // where the token before the current one was
    bool inComment_ = false;
    int radix_ = 10;
    bool multibyte_ = false;
    bool expanding_ = true;
    int recording_ = 0;
    int expansionsOnLine_ = 0;
    std::vector<ActiveMacro> activeTextMacros_;
    std::bitset<256> textMacroInitials_;  // first characters of the names that have a #define text
};

}  // namespace quilla
