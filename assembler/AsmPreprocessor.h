#pragma once
#include <functional>
#include <string>
#include <vector>

#include "assembler/AsmScanner.h"
#include "assembler/AsmSymbolTable.h"
#include "assembler/AsmTypes.h"

namespace quilla {

// The C-style preprocessor of "#" lines: #define texts, #undef, the #if family of conditions,
// #include, #message and #error. It reads its lines through the scanner and keeps its texts on
// the names of the symbol table, where the scanner finds them; what it needs of the rest of the
// engine (expressions, include files, the console) it asks of its host.
class AsmPreprocessor {
public:
    class Host {
    public:
        // Enters a keyword of the preprocessor into the symbol table.
        virtual Entry* RegisterKeyword(const std::string& name, int kind) = 0;
        // A problem at the current token; `limit`, when not negative, is the message's number.
        virtual void PpError(int number, const std::string& name, long limit) = 0;
        virtual void PpWarning(int number) = 0;
        // Reads the expression of a #if or #elif from the scanner's next token; true when it is
        // a number other than 0. False as well when it was faulty (reported).
        virtual bool PpConditionValue() = 0;
        virtual void PpMessage(const std::string& text) = 0;
        virtual void PpInclude(const std::string& file, bool quoted) = 0;
        // Whether a macro expansion is being read (an include there is an error).
        virtual bool PpInMacro() const = 0;
        // The include file number and line of the current line, where a text is defined.
        virtual std::pair<int, int> PpPlace() const = 0;

    protected:
        ~Host() = default;
    };

    AsmPreprocessor(Host& host, AsmScanner& scanner, AsmSymbolTable& symbols)
        : host_(host), scanner_(scanner), symbols_(symbols) {}

    // Enters the commands as keywords; once per engine.
    void RegisterCommands();
    // Whether the name, in any case, is a command: the symbol table then holds it as a keyword
    // wherever the preprocessor runs, so a symbol of that name must be written quoted.
    static bool IsCommandName(const std::string& name);
    // Reads the "#" line at the scanner, whose reader stands behind the "#".
    void Line();
    // A #define text given outside the source (the command line, the target's own names), or
    // made on demand each time it is used.
    void Define(const std::string& name, const std::string& value);
    void DefineProduced(const std::string& name, std::function<std::string()> produce);
    bool Undefine(const std::string& name);

    // Whether the lines read are assembled (no #if leaves them out).
    bool Assembling() const { return assembling_; }
    // The #if levels still open.
    int OpenLevels() const { return static_cast<int>(levels_.size()); }
    // A new module starts with no level open.
    void CloseLevels() { levels_.clear(); }
    // Reports an #else, #elif or #endif outside a level (without it they are taken silently).
    void SetStrictLevels(bool on) { strictLevels_ = on; }

private:
    struct Command;
    static const Command kCommands[];
    // A conditional level: the state before it, whether no branch of it was taken yet, and
    // whether its #else was seen.
    struct Level {
        bool outer;
        bool pending;
        bool elseSeen;
    };

    TextMacro& NewText(const std::string& name, std::unique_ptr<TextMacro> text);
    void SetAssembling(bool on) {
        assembling_ = on;
        scanner_.SetExpanding(on);
    }
    void Define(const std::string& name);
    bool DefineParameters(std::vector<std::string>& params);
    std::string DefineBody(int paramCount, const std::vector<std::string>& params);
    void Undef(const std::string& name);
    void Ifdef(const std::string& name);
    void Ifndef(const std::string& name);
    void If(const std::string&);
    void Elif(const std::string&);
    void Else(const std::string&);
    void Endif(const std::string&);
    void Ignore(const std::string&);
    void Message(const std::string&);
    void Error(const std::string&);
    void Include(const std::string&);
    void RestBlank();
    void OpenLevel(bool cond);
    bool BranchOutOfPlace(bool endif);
    bool HasText(const std::string& name) const;

    Host& host_;
    AsmScanner& scanner_;
    AsmSymbolTable& symbols_;
    bool assembling_ = true;
    bool strictLevels_ = false;
    std::vector<Level> levels_;
};

}  // namespace quilla
