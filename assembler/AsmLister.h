#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "assembler/AsmExprSolver.h"
#include "assembler/AsmOptions.h"
#include "assembler/AsmTypes.h"
#include "assembler/IoHooks.h"

namespace quilla {

// Writes the list file: a module's header block, its statement lines with locations and code
// columns (read back from the statements' object records) and their diagnostics, the
// cross-reference and the statistics block, split into pages when a page length is set. The
// stream is the engine's; the lister keeps the page state and the settings the source changes.
class AsmLister {
public:
    class Host {
    public:
        [[noreturn]] virtual void ReportInternalError(const char* function, const char* diagnostic, long p0, long p1) = 0;

    protected:
        ~Host() = default;
    };

    struct Settings {
        std::string title;           // the page headers' name (the source's base name)
        bool doubleSpacing = false;  // an empty line after each line of code and of the tables
        bool listDefines = false;    // #define'd names in the cross-reference
        bool listInternal = false;   // the assembler's own names in the cross-reference
    };

    // What the header block of a module names.
    struct Header {
        int processor = 0;
        std::string source, list, object;
        const std::vector<CommandWord>* commandWords = nullptr;
        bool testVersion = false;  // the fixed version text of reproducible outputs
        std::tm date{};
    };

    // The counts the statistics block shows.
    struct Totals {
        long errors = 0, warnings = 0, bytes = 0;
        uint16_t checksum = 0;
        bool runTotals = false;  // the counts of the whole run follow (the last of several modules)
        int modules = 0;
        long totalErrors = 0, totalWarnings = 0;
    };

    AsmLister(Host& host, AsmExprSolver& solver) : host_(host), solver_(solver) {}
    AsmLister(const AsmLister&) = delete;
    AsmLister& operator=(const AsmLister&) = delete;

    void SetOutput(OutputStream* out) { out_ = out; }  // null: nothing is listed
    void SetSettings(const Settings& settings) { settings_ = settings; }

    // What the source may change: page length (0 no pages), paging off and on again, line width.
    void SetPageLength(int lines) { pageLines_ = savedPageLines_ = lines; }
    void PagingOff() {
        savedPageLines_ = pageLines_;
        pageLines_ = 0;
    }
    void PagingOn() { pageLines_ = savedPageLines_; }
    void SetLineWidth(int width) { lineWidth_ = width; }

    void PageHeader();
    void Write(const std::string& text);  // text as it stands, with page headers where pages end
    void ModuleHeader(const Header& header);
    void Module(const std::vector<Stmt*>& stmts);  // the statements in creation order
    void CrossReference(const std::vector<Name*>& sortedNames, const std::vector<Segment>& segments);
    void Statistics(const Totals& totals);

private:
    void StatementLine(Stmt* s);
    // The cross-reference in steps: a table's lines, the #define line of a name, the names'
    // keyword lines (gathering the symbols to list), the segment table and one symbol's line.
    void WriteTable(const std::string& text);
    std::string DefineLine(const Name& name) const;
    void KeywordLines(const Name& name, std::vector<Label*>& labels);
    void SegmentTable(const std::vector<Segment>& segments);
    std::string LabelLine(Label* l, const std::vector<Segment>& segments);
    std::string CodeColumn(Stmt* s, size_t& pos);

    Host& host_;
    AsmExprSolver& solver_;
    Settings settings_;
    OutputStream* out_ = nullptr;
    int pageLines_ = 0, savedPageLines_ = 0;
    int lineWidth_ = 79;
    int pageNumber_ = 0, pageLine_ = 0;
    int listedLine_ = 0, expansionCounter_ = 0;  // the source line of the expansion lines listed now
};

}  // namespace quilla
