/*
 * Builds the list of command-line words and runs a parser over it. Take appends each word and,
 * when it names an option file, has ReadCommandFile open it and ReadWords split it; the words
 * found go through Take again, which is how files nest. WordReader does the splitting and
 * registers each line with the sequence, so that positions can be traced back to file and line.
 * Parse comes afterwards and works on the finished list, in which the files are already expanded.
 */
#include "ToolUtil/cmdline/ClLine.h"

#include <cstdlib>
#include <sstream>

#include "ToolUtil/cmdline/ClCommandFileArg.h"
#include "ToolUtil/cmdline/ClParser.h"

namespace {

std::string JoinTexts(const std::vector<ClArgText>& words) {
    std::string text;
    for (const ClArgText& word : words) text += (text.empty() ? "" : " ") + word.text;
    return text;
}

// Splits a text into words by the option-file syntax, giving every line an entry of the
// sequence as it is reached.
class WordReader {
public:
    // The sequence is held twice: a reference for adding lines, and a shared pointer to hand to
    // errors, which may outlive the ClLine under construction.
    WordReader(std::istream& text, const std::shared_ptr<ClLineSequence>& sequence)
        : text_(text), sequence_(*sequence), keepAlive_(sequence) {}

    // The next word; false at the end of the text.
    bool Next(ClArgText& word) {
        std::string chars;
        bool inWord = false;
        DiSourcePosition start;
        // The range ends at last_, not here_, because by now here_ may already be on the separator
        // or comment that ended the word.
        auto finish = [&] {
            word = ClArgText(chars, DiSourceRange(start, last_));
            return true;
        };
        auto append = [&](int c) {
            if (!inWord) start = here_;
            inWord = true;
            chars += static_cast<char>(c);
            last_ = here_;
        };
        for (;;) {
            const int c = Get();
            if (c == kEnd) return inWord ? finish() : false;
            if (c == ' ' || c == '\t' || c == '\n') {
                if (inWord) return finish();
            } else if (c == '/' && Peek() == '*') {
                SkipBlockComment();
                if (inWord) return finish();
            } else if (c == '/' && Peek() == '/') {
                while (Peek() != '\n' && Peek() != kEnd) Get();
                if (inWord) return finish();
            } else if (c == '"') {
                // A quote inside a word continues it, so the start stays at the word's first
                // character: ab"c d" gives the one word "abc d". A bare "" still gives a word, an
                // empty one.
                if (!inWord) start = here_;
                inWord = true;
                ReadQuoted(chars);
                return finish();
            } else {
                append(c);
            }
        }
    }

private:
    static constexpr int kEnd = std::char_traits<char>::eof();

    // Looks ahead one character, dropping a carriage return when a line feed follows. A lone
    // carriage return is put back and stays part of the text.
    int Peek() {
        const int c = text_.peek();
        if (c == '\r') {
            // A carriage return that ends a line is not part of the text.
            text_.get();
            if (text_.peek() == '\n') return '\n';
            text_.unget();
        }
        return c;
    }

    // The next character; here_ becomes its position.
    int Get() {
        Peek();  // folds a carriage return before a line feed
        const int c = text_.get();
        if (c == kEnd) return kEnd;
        // A line is registered when its first character is read, not when the previous one ends,
        // so a final line feed creates no extra entry. For "a\nb", the line feed is column 2 of
        // the first entry and b is column 1 of the second.
        if (lineStart_) {
            entry_ = sequence_.NewLine(line_);
            column_ = 0;
            lineStart_ = false;
        }
        // Uses the stored entry_, so when a word makes Take read a nested file, the rest of this
        // line still refers to its own entry afterwards.
        here_ = DiSourcePosition(entry_, ++column_, &sequence_);
        if (c == '\n') {
            ++line_;
            lineStart_ = true;
        }
        return c;
    }

    void SkipBlockComment() {
        const DiSourcePosition open = here_;
        Get();  // the star
        for (;;) {
            const int c = Get();
            // Get leaves here_ alone at the end, so the range stops at the last character read.
            if (c == kEnd) throw ClLine::UnmatchedSlashStarError(DiSourceRange(open, here_), keepAlive_);
            if (c == '*' && Peek() == '/') {
                Get();
                return;
            }
        }
    }

    // After an opening quote: the rest of the quoted part, up to its closing quote.
    void ReadQuoted(std::string& chars) {
        const DiSourcePosition open = here_;
        last_ = here_;
        for (;;) {
            int c = Get();
            if (c == kEnd) throw ClLine::UnmatchedQuoteError(DiSourceRange(open, here_), keepAlive_);
            if (c == '\\' && Peek() == '"') {
                c = Get();
            } else if (c == '"' && Peek() == '"') {
                c = Get();
            } else if (c == '"') {
                last_ = here_;
                return;
            } else if (c == '\\') {
                chars += '\\';
                // The character after a backslash is copied here without being examined, so in
                // "C:\\" the second backslash does not escape the closing quote. Both backslashes
                // stay in the word.
                c = Get();
                if (c == kEnd) throw ClLine::UnmatchedQuoteError(DiSourceRange(open, here_), keepAlive_);
            }
            chars += static_cast<char>(c);
            last_ = here_;
        }
    }

    std::istream& text_;
    ClLineSequence& sequence_;
    std::shared_ptr<const ClLineSequence> keepAlive_;
    std::uint32_t line_ = 1;
    std::uint32_t column_ = 0;
    std::uint32_t entry_ = 0;
    bool lineStart_ = true;
    DiSourcePosition here_;
    DiSourcePosition last_;
};

}  // namespace

ClLine::UnmatchedError::UnmatchedError(std::vector<ClArgText> words, std::shared_ptr<const ClLineSequence> sequence)
    : ErrorBase("Unexpected command line argument(s): " + JoinTexts(words), std::move(sequence)),
      words_(std::move(words)) {}

ClLine::ParaBeginsWithMinusError::ParaBeginsWithMinusError(ClArgText option, ClArgText para,
                                                           std::shared_ptr<const ClLineSequence> sequence)
    : ErrorBase("Parameter of " + option.text + " begins with '-': " + para.text, std::move(sequence)),
      option_(std::move(option)),
      para_(std::move(para)) {}

ClLine::CommandFileRecursionError::CommandFileRecursionError(ClArgText option, ClArgText name,
                                                             std::shared_ptr<const ClLineSequence> sequence)
    : ErrorBase("Recursive command file: " + name.text, std::move(sequence)),
      option_(std::move(option)),
      name_(std::move(name)) {}

ClLine::ClLine(int argc, const char* const* argv, ClCommandFileArg* commandFileArg)
    : commandFileArg_(commandFileArg), sequence_(std::make_shared<ClLineSequence>()) {
    std::optional<ClArgText> pending;
    for (int i = 1; i < argc; ++i) Take(ClArgText(argv[i] ? argv[i] : ""), pending);
}

ClLine::~ClLine() = default;

void ClLine::Take(const ClArgText& word, std::optional<ClArgText>& pendingOption) {
    // The word is stored before any file is read, so "-f x b" becomes -f, x, the words of x, then
    // b, and the parser still finds the file name right after its option.
    words_.push_back(word);
    if (!commandFileArg_) return;
    if (pendingOption) {
        // Copied because the reset destroys the stored option, which is still needed for the
        // recursion error.
        const ClArgText option = *pendingOption;
        pendingOption.reset();
        ReadCommandFile(option, word);
        return;
    }
    ClArgText para;
    switch (commandFileArg_->Match(word, para)) {
    case ClArgPara::kMatched: ReadCommandFile(word, para); break;
    case ClArgPara::kMatchedParaNext: pendingOption = word; break;
    case ClArgPara::kNoMatch: break;
    }
}

void ClLine::ReadCommandFile(const ClArgText& option, const ClArgText& name) {
    GeRcPtr<DiFile> file;
    std::unique_ptr<std::istream> text = commandFileArg_->Open(name, file);
    if (!file) file = new DiFile(name.text);
    // The set holds only files being read at this moment, so naming a file twice in succession is
    // allowed. With 64 files open, the next one is refused whatever its name.
    if (reading_.count(file->Name()) || reading_.size() >= kMaxFileNesting) {
        throw CommandFileRecursionError(option, name, sequence_);
    }
    reading_.insert(file->Name());
    if (text) ReadWords(*text, file, name.range.Start().Line());
    reading_.erase(file->Name());
}

void ClLine::ReadWords(std::istream& text, const GeRcPtr<DiFile>& file, std::uint32_t line) {
    sequence_->EnterFile(file, line);
    WordReader reader(text, sequence_);
    // Each text has its own pending option, so one at the end of a file does not take the word
    // that follows in the enclosing text.
    std::optional<ClArgText> pending;
    ClArgText word;
    while (reader.Next(word)) Take(word, pending);
    sequence_->LeaveFile();
}

void ClLine::AddEnvironmentOptions(const std::string& variable) {
    const char* value = std::getenv(variable.c_str());
    if (!value) return;
    std::istringstream text(value);
    ReadWords(text, new DiFile(variable, 0, 1), 0);
}

std::vector<ClArgText> ClLine::Parse(ClParser& parser) const {
    std::vector<ClArgText> positional;
    std::vector<ClArgText> unmatched;
    for (std::size_t i = 0; i < words_.size(); ++i) {
        const ClArgText& word = words_[i];
        const ClArgText* next = i + 1 < words_.size() ? &words_[i + 1] : nullptr;
        switch (parser.Parse(word, next)) {
        case ClArgPara::kNoMatch:
            // A lone "-" and an empty word count as positional.
            if (word.text.size() >= 2 && word.text[0] == '-') {
                unmatched.push_back(word);
            } else {
                positional.push_back(word);
            }
            break;
        case ClArgPara::kMatched:
            break;
        case ClArgPara::kMatchedParaNext:
            if (next) {
                const std::string& para = next->text;
                // "-x" is refused as a separate parameter, while "-" alone and "---x" pass, the
                // latter being the escaped form of "-x".
                if (para.size() > 1 && para[0] == '-' && para.compare(0, 3, "---") != 0) {
                    throw ParaBeginsWithMinusError(word, *next, sequence_);
                }
                // Skips the parameter so that it is not offered to the parser as a word of its
                // own.
                ++i;
            }
            break;
        }
    }
    // Thrown only after the loop, so that one error lists all the unknown options.
    if (!unmatched.empty()) throw UnmatchedError(std::move(unmatched), sequence_);
    return positional;
}
