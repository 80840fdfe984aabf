#pragma once
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolUtil/cmdline/ClArgText.h"
#include "ToolUtil/cmdline/ClLineSequence.h"

class ClCommandFileArg;
class ClParser;

// The command line as a list of words: the program's arguments, with the words of the option
// files they name inserted after each option-file option (files nest), and the words of the
// options environment variable at the end. Words read from text carry their file, line and
// columns; their ranges point into this line's source line sequence, so the line must outlive
// every range taken from it. Its errors keep the sequence alive themselves, since those of
// reading option files leave the constructor.
//
// Word syntax of option files and of the variable: blanks, tabs and line feeds separate words;
// a double quote starts a quoted part that continues the word ("\"" and "" give a quote inside
// it, a backslash before any other character stays) and whose closing quote ends the word;
// "/* ... */" and "// ..." are comments, which end a word under way. A carriage return before
// a line feed is dropped, as text-mode reading of the original files did.
class ClLine {
public:
    class ErrorBase : public std::runtime_error {
    public:
        ErrorBase(const std::string& message, std::shared_ptr<const ClLineSequence> sequence)
            : std::runtime_error(message), sequence_(std::move(sequence)) {}

    private:
        // The sequence that the error's ranges point into.
        std::shared_ptr<const ClLineSequence> sequence_;
    };
    // Option words that no option accepted, all of them.
    class UnmatchedError : public ErrorBase {
    public:
        UnmatchedError(std::vector<ClArgText> words, std::shared_ptr<const ClLineSequence> sequence);
        const std::vector<ClArgText>& Words() const { return words_; }

    private:
        std::vector<ClArgText> words_;
    };
    // A separate parameter that looks like an option.
    class ParaBeginsWithMinusError : public ErrorBase {
    public:
        ParaBeginsWithMinusError(ClArgText option, ClArgText para, std::shared_ptr<const ClLineSequence> sequence);
        const ClArgText& Option() const { return option_; }
        const ClArgText& Para() const { return para_; }

    private:
        ClArgText option_;
        ClArgText para_;
    };
    // From the opening double quote to the end of the text.
    class UnmatchedQuoteError : public ErrorBase {
    public:
        UnmatchedQuoteError(DiSourceRange range, std::shared_ptr<const ClLineSequence> sequence)
            : ErrorBase("Missing closing quote in command file", std::move(sequence)), range_(range) {}
        const DiSourceRange& Range() const { return range_; }

    private:
        DiSourceRange range_;
    };
    // From the comment's start to the end of the text.
    class UnmatchedSlashStarError : public ErrorBase {
    public:
        UnmatchedSlashStarError(DiSourceRange range, std::shared_ptr<const ClLineSequence> sequence)
            : ErrorBase("Comment unclosed at end of command file", std::move(sequence)), range_(range) {}
        const DiSourceRange& Range() const { return range_; }

    private:
        DiSourceRange range_;
    };
    // An option file that is already being read (directly or through other files).
    class CommandFileRecursionError : public ErrorBase {
    public:
        CommandFileRecursionError(ClArgText option, ClArgText name, std::shared_ptr<const ClLineSequence> sequence);
        const ClArgText& Option() const { return option_; }
        const ClArgText& Name() const { return name_; }

    private:
        ClArgText option_;
        ClArgText name_;
    };

    // Option files nest at most this deep (a guard against files that name each other under
    // names that lead to the same file).
    static constexpr std::size_t kMaxFileNesting = 64;

    // The arguments from the second one on, each with the "none" range; with an option-file
    // option, the files it names are read and their words inserted.
    ClLine(int argc, const char* const* argv, ClCommandFileArg* commandFileArg = nullptr);
    ~ClLine();
    ClLine(const ClLine&) = delete;
    ClLine& operator=(const ClLine&) = delete;

    // Appends the words of the variable's value (when it is set), expanding the option files
    // named there. Their ranges name a file called like the variable.
    void AddEnvironmentOptions(const std::string& variable);

    // Offers every word to the parser; answers the words that are not options, in order.
    std::vector<ClArgText> Parse(ClParser& parser) const;

    const std::vector<ClArgText>& Words() const { return words_; }
    // The line as one text, words of command files in parentheses per file level. Defined by
    // the batch debugger, the one program that echoes its line.
    std::string ToString() const;
    bool IsEmpty() const { return words_.empty(); }
    const ClLineSequence& Sequence() const { return *sequence_; }

private:
    class Source;
    void Take(const ClArgText& word, std::optional<ClArgText>& pendingOption);
    void ReadCommandFile(const ClArgText& option, const ClArgText& name);
    void ReadWords(std::istream& text, const GeRcPtr<DiFile>& file, std::uint32_t line);

    std::vector<ClArgText> words_;
    ClCommandFileArg* commandFileArg_;
    std::set<std::string> reading_;
    std::shared_ptr<ClLineSequence> sequence_;
};
