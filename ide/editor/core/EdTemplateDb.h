#pragma once
#include <string>
#include <vector>

#include "ide/editor/core/EdText.h"

// A code template: a named snippet whose fields the user fills in before it is inserted.
struct EdTemplate {
    struct Field {
        std::string name, defaultValue, value;
    };
    std::string name;  // an "&" marks the menu accelerator, "&&" is a literal "&"
    std::vector<Field> fields;
    std::vector<std::string> body;
};

// A syntax error of a template file: the line (from 1), the column (from 1, or -1), and the
// id of the error text.
struct EdTemplateFileException {
    std::string path;
    int line = 0;
    int column = -1;
    unsigned textId = 0;
};

// The error text ids of the template file.
enum : unsigned {
    kEdTplNoHeader = 17417, kEdTplUnclosedQuote = 17418, kEdTplExpectedSeparator = 17419, kEdTplTrailingBackslash = 17420,
    kEdTplTextBeforeTemplate = 17422, kEdTplQuoteInWord = 17425, kEdTplMarkerAtEnd = 17426, kEdTplMarkerForName = 17427,
};

// The templates of one file, in file order. Reading stops at the first error; the templates
// before it stay.
class EdTemplateDb {
public:
    // Parses TEXT (the file's lines); false with ERROR filled at the first error.
    bool Parse(const std::string& path, const std::vector<std::string>& lines, EdTemplateFileException& error);
    const std::vector<EdTemplate>& Templates() const { return templates_; }
    // The lines of a filled-in template, and where the caret goes (line index and position).
    static std::vector<std::string> Expand(const EdTemplate& tpl, int& caretLine, int& caretColumn);
    // The dialog title: "&&" becomes "&", any other "&" goes.
    static std::string DisplayName(const std::string& name);

private:
    std::vector<EdTemplate> templates_;
};

// How the clipboard-history dialog lists a clipboard text: at most 250 characters (longer ones
// cut to 247 and "..."), then only up to the first line end with "...", tabs as blanks.
std::string EdClipboardHistoryEntryText(const std::string& text);

// The sample the indentation dialog shows for the brace, body and label amounts.
std::string EdIndentSample(int brace, int body, int label);
// The indentation dialog's reading of a field: leading blanks and one sign, then digits; a
// value outside 0 to 15 keeps PREVIOUS.
int EdIndentAmount(const std::string& text, int previous);
