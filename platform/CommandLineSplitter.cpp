/*
 * Cuts a command line into arguments in one pass from left to right. TakeProgram consumes the
 * first argument by its simpler rules and advances the shared position; the loop in
 * SplitCommandLine then takes the others, where backslashes can escape quotes. An unclosed quote
 * simply runs to the end of the line.
 */
#include "platform/CommandLineSplitter.h"

namespace platform {

namespace {

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// The program name: quotes open and close quoted parts, backslashes are plain characters (a
// program name cannot hold a quote), and it ends at a blank outside quotes.
std::string TakeProgram(std::string_view line, size_t& pos)
{
    std::string program;
    bool quoted = false;
    while (pos < line.size() && (quoted || !IsBlank(line[pos]))) {
        if (line[pos] == '"')
            quoted = !quoted;
        else
            program.push_back(line[pos]);
        ++pos;
    }
    return program;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> args;
    size_t pos = 0;
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    // An empty or all-blank line gives no arguments at all, not one empty program name.
    if (pos == line.size())
        return args;
    args.push_back(TakeProgram(line, pos));

    for (;;) {
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        if (pos == line.size())
            break;
        std::string arg;
        bool quoted = false;
        while (pos < line.size() && (quoted || !IsBlank(line[pos]))) {
            const char ch = line[pos];
            if (ch == '\\') {
                size_t count = 0;
                while (pos < line.size() && line[pos] == '\\') {
                    ++count;
                    ++pos;
                }
                // Three backslashes and a quote give one backslash and a literal quote. With two,
                // one backslash is added and the quote is left at pos, so the next pass treats it
                // as opening or closing.
                if (pos < line.size() && line[pos] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg.push_back('"');
                        ++pos;
                    }
                } else {
                    arg.append(count, '\\');
                }
                continue;
            }
            if (ch == '"') {
                // In "a""b" the middle pair adds one quote and the part stays open, giving a"b.
                if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
                    arg.push_back('"');
                    pos += 2;
                } else {
                    quoted = !quoted;
                    ++pos;
                }
                continue;
            }
            arg.push_back(ch);
            ++pos;
        }
        // Added even when empty, so a lone "" counts as an argument.
        args.push_back(std::move(arg));
    }
    return args;
}

}  // namespace platform
