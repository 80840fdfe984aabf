/*
 * Reads template files into named snippets with fields and turns a filled-in snippet back into
 * lines of text; the remaining functions prepare or read small texts for dialogs. Parse sends each
 * "#TEMPLATE" line through Tokenize, groups the flat token list into a name and its fields, and
 * collects the lines below as the body. Expand works on a copy of that body with the values the
 * fields hold at the time of the call. Parse alone changes stored state.
 */
#include "ide/editor/core/EdTemplateDb.h"

#include <cctype>

namespace {

struct Token {
    std::string text;
    bool marker = false;  // the "=" between a field name and its default
};

// Cuts a template header into tokens; false with the error's text id and column.
bool Tokenize(const std::string& header, int firstColumn, std::vector<Token>& tokens, unsigned& error, int& column)
{
    enum State { Start, Unquoted, Quoted, After } state = Start;
    std::string current;
    const size_t n = header.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = header[i];
        // Taken before an escape advances i, so an error points at the character that opened the
        // step; the branches for a text that ends too early set the column past the last character
        // instead.
        column = firstColumn + static_cast<int>(i);
        switch (state) {
        case Start:
            if (c == ' ' || c == '\t')
                break;
            current.clear();
            if (c == '"') {
                state = Quoted;
                break;
            }
            state = Unquoted;
            // The first character of a word goes through the same rules as the later ones, so a
            // separator here yields an empty token: "a,,b" gives "a", "" and "b".
            [[fallthrough]];
        case Unquoted:
            if (c == ' ' || c == '\t') {
                tokens.push_back({current});
                state = After;
            } else if (c == ',') {
                tokens.push_back({current});
                state = Start;
            } else if (c == '=') {
                tokens.push_back({current});
                tokens.push_back({"=", true});
                state = Start;
            } else if (c == '\\') {
                if (++i == n) {
                    error = kEdTplTrailingBackslash;
                    column = firstColumn + static_cast<int>(n);
                    return false;
                }
                // The character after a backslash is taken as it is, so "a\,b" is the one word
                // "a,b".
                current += header[i];
            } else if (c == '"') {
                error = kEdTplQuoteInWord;
                return false;
            } else {
                current += c;
            }
            break;
        case Quoted:
            if (c == '"') {
                tokens.push_back({current});
                state = After;
            } else if (c == '\\') {
                if (++i == n) {
                    error = kEdTplUnclosedQuote;
                    column = firstColumn + static_cast<int>(n);
                    return false;
                }
                current += header[i];
            } else {
                current += c;
            }
            break;
        case After:
            if (c == ' ' || c == '\t')
                break;
            if (c == ',') {
                state = Start;
            } else if (c == '=') {
                tokens.push_back({"=", true});
                state = Start;
            } else {
                error = kEdTplExpectedSeparator;
                return false;
            }
            break;
        }
    }
    // A word may run to the end of the header, but a quoted one must be closed. A trailing comma
    // leaves the state at Start and adds no empty token.
    column = firstColumn + static_cast<int>(n);
    if (state == Unquoted)
        tokens.push_back({current});
    if (state == Quoted) {
        error = kEdTplUnclosedQuote;
        return false;
    }
    return true;
}

// FROM must not be empty. The search resumes behind the inserted text, so a replacement that
// contains FROM is not replaced again and the loop ends.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

bool EdTemplateDb::Parse(const std::string& path, const std::vector<std::string>& lines, EdTemplateFileException& error)
{
    templates_.clear();
    bool open = false;
    EdTemplate current;
    // A template is stored only when the next header or the end of the lines is reached, because
    // its body is still growing until then.
    auto finish = [&] {
        if (open)
            templates_.push_back(current);
        open = false;
    };
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        // Set anew for every line, so an error branch only adds the text id and, where known, the
        // column. After a success the text id is 0.
        error = {path, static_cast<int>(k + 1), -1, 0};
        if (line.compare(0, 2, "##") == 0)
            continue;
        if (line.compare(0, 9, "#TEMPLATE") == 0) {
            // Stored before the new header is checked, so an error in that header does not lose
            // the template above it.
            finish();
            std::vector<Token> tokens;
            unsigned id = 0;
            int column = 10;
            // The header text starts behind the nine characters of "#TEMPLATE", hence column 10
            // for its first character.
            if (!Tokenize(line.substr(9), 10, tokens, id, column)) {
                error.textId = id;
                error.column = column;
                return false;
            }
            if (tokens.empty()) {
                error.textId = kEdTplNoHeader;
                return false;
            }
            if (tokens[0].marker) {
                error.textId = kEdTplMarkerForName;
                return false;
            }
            current = EdTemplate{tokens[0].text, {}, {}};
            for (size_t t = 1; t < tokens.size(); ++t) {
                // Reached by a default given to the template name, or by a second "=": "f==" gives
                // "f", "=", "", "=", the first three make a field, and the last marker stands
                // where a name is due.
                if (tokens[t].marker) {
                    error.textId = kEdTplMarkerForName;
                    return false;
                }
                EdTemplate::Field field{tokens[t].text, {}, {}};
                // A field takes one token, or three with a default: "T, f=1, g" gives "T", "f",
                // "=", "1", "g", so f skips to "1" and the loop goes on with g.
                if (t + 1 < tokens.size() && tokens[t + 1].marker) {
                    if (t + 2 >= tokens.size()) {
                        error.textId = kEdTplMarkerAtEnd;
                        return false;
                    }
                    field.defaultValue = tokens[t + 2].text;
                    t += 2;
                }
                field.value = field.defaultValue;
                current.fields.push_back(field);
            }
            open = true;
            continue;
        }
        // Even an empty line counts as text here; only "##" lines may precede the first template.
        if (!open) {
            error.textId = kEdTplTextBeforeTemplate;
            return false;
        }
        current.body.push_back(line);
    }
    finish();
    return true;
}

std::vector<std::string> EdTemplateDb::Expand(const EdTemplate& tpl, int& caretLine, int& caretColumn)
{
    // Stands in for "%%" during the replacements: the line feeds part the percent sign from what
    // follows, so "%%1" ends as "%1" and not as a field value.
    static const std::string kProtected = "\n%\n";
    std::vector<std::string> lines = tpl.body;
    caretLine = -1;
    for (size_t k = 0; k < lines.size(); ++k) {
        std::string& line = lines[k];
        ReplaceAll(line, "%%", kProtected);
        // Highest number first, or "%12" would be read as "%1" followed by a 2 when there are
        // twelve fields.
        for (size_t n = tpl.fields.size(); n >= 1; --n)
            ReplaceAll(line, "%" + std::to_string(n), tpl.fields[n - 1].value);
        // Looked up after the fields are filled in, so the column counts their values: "for
        // (%1)%c" with the value "i" puts the caret at 7. A later line with a "%c" overrides an
        // earlier one.
        const size_t caret = line.find("%c");
        if (caret != std::string::npos) {
            caretLine = static_cast<int>(k);
            caretColumn = static_cast<int>(caret);
            line.erase(caret, 2);
        }
        ReplaceAll(line, kProtected, "%");
    }
    // Without a "%c" the caret goes behind the last line, or to 0, 0 for an empty body.
    if (caretLine < 0) {
        caretLine = lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
        caretColumn = lines.empty() ? 0 : static_cast<int>(lines.back().size());
    }
    return lines;
}

std::string EdTemplateDb::DisplayName(const std::string& name)
{
    std::string out;
    for (size_t k = 0; k < name.size(); ++k) {
        if (name[k] == '&') {
            // Pairs are taken from the left: "&&&x" gives "&x".
            if (k + 1 < name.size() && name[k + 1] == '&') {
                out += '&';
                ++k;
            }
            continue;
        }
        out += name[k];
    }
    return out;
}

std::string EdClipboardHistoryEntryText(const std::string& text)
{
    std::string shown = text;
    // A text of exactly 250 is cut too, so the result of this step is never longer than 250.
    if (shown.size() >= 250)
        shown = shown.substr(0, 247) + "...";
    // A line end within the first 247 characters also drops the dots added above, so they never
    // appear twice.
    const size_t end = shown.find_first_of("\r\n");
    if (end != std::string::npos)
        shown = shown.substr(0, end) + "...";
    for (char& c : shown)
        if (c == '\t')
            c = ' ';
    return shown;
}

// The amounts must not be negative, since they become string lengths. Labels are indented from the
// inner brace: with 2, 4 and 1 that brace is at 8, "case 0:" at 9 and "return 1;" at 12.
std::string EdIndentSample(int brace, int body, int label)
{
    const std::string a(static_cast<size_t>(brace), ' '), b(static_cast<size_t>(body), ' '), c(static_cast<size_t>(label), ' ');
    const std::string lines[] = {
        "int f(int x)", a + "{", a + b + "switch (x)", a + b + a + "{", a + b + a + c + "case 0:", a + b + a + b + "return 1;",
        a + b + a + c + "default:", a + b + a + b + "return x;", a + b + a + "}", a + "}",
    };
    std::string sample;
    for (const std::string& line : lines)
        sample += line + "\r\n";
    return sample;
}

int EdIndentAmount(const std::string& text, int previous)
{
    size_t k = 0;
    while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
        ++k;
    bool negative = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-'))
        negative = text[k++] == '-';
    long long value = 0;
    // Stopping once the value reaches 1000 keeps long digit strings from overflowing; "12345"
    // stops at 1234, which is out of range anyway. Text without digits reads as 0, and whatever
    // follows the digits is ignored.
    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])) && value < 1000)
        value = value * 10 + (text[k++] - '0');
    if (negative)
        value = -value;
    return value >= 0 && value <= 15 ? static_cast<int>(value) : previous;
}
