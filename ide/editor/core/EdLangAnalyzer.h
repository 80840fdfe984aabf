#pragma once
#include <set>
#include <string>
#include <vector>

#include "ide/editor/core/EdEditorSettings.h"
#include "ide/editor/core/EdTextBuffer.h"

// Token types shared by the analysers, the indenters, the function traverser, bracket
// matching and colouring. Types 1 to 14 select text styles 1 to 14; the others style 0.
enum EdTokenType {
    kEdTokPlain = 0, kEdTokKeyword = 1, kEdTokString = 2, kEdTokChar = 3, kEdTokDirective = 4,
    kEdTokDecimal = 5, kEdTokOctal = 6, kEdTokHex = 7, kEdTokFloat = 8, kEdTokLineComment = 9,
    kEdTokBlockComment = 10, kEdTokUserWord = 11, kEdTokAddedWord = 12, kEdTokAsmKeyword = 13,
    kEdTokAsmComment = 14, kEdTokLess = 15, kEdTokGreater = 16, kEdTokLParen = 17, kEdTokRParen = 18,
    kEdTokLBrace = 19, kEdTokRBrace = 20, kEdTokLBracket = 21, kEdTokRBracket = 22, kEdTokComma = 23,
    kEdTokTilde = 24, kEdTokColon = 25, kEdTokScope = 26, kEdTokSemicolon = 27, kEdTokIdentifier = 28,
    kEdTokBlanks = 29, kEdTokBackslash = 30, kEdTokAt = 31,
};

struct EdToken {
    int type;
    int start;
    int length;
};

// The text style of a token type.
inline int EdTokenStyle(int type) { return type >= 1 && type <= 14 ? type : 0; }

// Raised when the keyword sets of a language were rebuilt, so that views repaint.
struct EdLangAnalyzerEvent {
    int language = 0;
};

// Cuts lines into typed tokens. The C and assembler analysers are line-state machines that
// keep the lexer state at the start of every analysed line, so any line can be analysed after
// the lines above it, and an edit drops the states from the edited line down only.
class EdLangAnalyzer : private EdEditorSettings::SettingsChangedEvent::Handler {
public:
    ~EdLangAnalyzer() override = default;
    // Appends the tokens of LINE (whose text is TEXT) and answers their number.
    virtual int AnalyzeLine(unsigned line, std::vector<EdToken>& tokens, const EdString& text) = 0;
    // How many lines above line N are still to analyse before N can be.
    virtual unsigned LinesToAnalyze(unsigned n) const { return n > analysed_ ? n - analysed_ : 0; }
    virtual bool DoIdleWork() { return false; }
    virtual void SettingsChanged() {}
    // Analyses lines ahead of need, towards line N, for at most BUDGETLINES lines; true while
    // lines before N remain.
    virtual bool AnalyzeAhead(unsigned n, unsigned budgetLines) { return false; }
    // 0 the default analyser, 1 C and C++, 2 assembler.
    virtual int Language() const = 0;

protected:
    unsigned analysed_ = 0;

private:
    void HandleEvent(const EdEditorSettings::SettingsChanged&) override { SettingsChanged(); }
};

template <class Ch>
class EdDefLangAnalyzer;
template <class Ch>
class EdCppAnalyzer;
template <class Ch>
class EdAsmAnalyzer;

// Plain text: one token per line.
template <>
class EdDefLangAnalyzer<wchar_t> : public EdLangAnalyzer, private EdTextEventW::Handler {
public:
    explicit EdDefLangAnalyzer(EdTextBufferW* buffer);
    int AnalyzeLine(unsigned line, std::vector<EdToken>& tokens, const EdString& text) override;
    unsigned LinesToAnalyze(unsigned) const override { return 0; }
    int Language() const override { return 0; }

private:
    void HandleEvent(const EdTextEvent<wchar_t>& event, EdTextBufferW*) override;
    EdTextBufferW* buffer_;
};

// The common part of the two line-state machines.
class EdStateAnalyzer : public EdLangAnalyzer, private EdTextEventW::Handler {
public:
    int AnalyzeLine(unsigned line, std::vector<EdToken>& tokens, const EdString& text) override;
    bool AnalyzeAhead(unsigned n, unsigned budgetLines) override;

protected:
    explicit EdStateAnalyzer(EdTextBufferW* buffer);
    // Lexes TEXT from STATE, appending tokens; answers the state at the end of the line.
    virtual int Lex(const EdString& text, int state, std::vector<EdToken>& tokens) const = 0;
    EdTextBufferW* Buffer() const { return buffer_; }

private:
    void HandleEvent(const EdTextEvent<wchar_t>& event, EdTextBufferW*) override;
    void AnalyzeOwnLine(unsigned line);

    EdTextBufferW* buffer_;
    std::vector<int> states_;
};

template <>
class EdCppAnalyzer<wchar_t> : public EdStateAnalyzer {
public:
    explicit EdCppAnalyzer(EdTextBufferW* buffer);
    int Language() const override { return 1; }
    void SettingsChanged() override;

protected:
    int Lex(const EdString& text, int state, std::vector<EdToken>& tokens) const override;
};

template <>
class EdAsmAnalyzer<wchar_t> : public EdStateAnalyzer {
public:
    explicit EdAsmAnalyzer(EdTextBufferW* buffer);
    int Language() const override { return 2; }
    bool DoIdleWork() override;

protected:
    int Lex(const EdString& text, int state, std::vector<EdToken>& tokens) const override;
};

// The process-wide keyword sets behind the analysers.
namespace EdKeywords {
// The keyword files added through the editor component, per language (1 C/C++, 2 assembler).
std::vector<std::string>& AddedFiles(int language);
void RebuildCKeywords();
void RebuildAsmKeywords();
// The words of a keyword file: separated by carriage returns, line feeds and spaces.
std::set<EdString> ReadKeywordFile(const std::string& path);
}  // namespace EdKeywords
