#pragma once
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "assembler/AsmOptions.h"
#include "assembler/AsmScanner.h"
#include "assembler/AsmSourceStack.h"
#include "assembler/AsmTypes.h"
#include "assembler/IoHooks.h"

class YtConsoleAgent;

namespace quilla {

// A file the run opened, as the registry keeps it in opening order.
struct RegisteredFile {
    std::string name;
    int mode;   // AsmSourceInput::Mode
    int index;  // 0 the source, the include file's number, or AsmSourceInput::kOptionFileIndex
    int date[6];  // last change: year - 1900, month 1-12, day, hour, minute, second; year 255 unknown
};

// The assembler's input: every file of the run is opened here, by one naming rule and into one
// registry that refuses to let an output overwrite a file of the run; the source file with its
// include prefixes and nested include files; the physical lines of the files (tabs expanded,
// continuation lines joined, overlong lines cut); and the place of the line being read. The
// line sources above the files (pushed texts, macro expansions, repeats) come first: the next
// line goes to the scanner from the innermost of them, else from the files. What it needs of
// the rest of the engine — reporting, the state of conditional assembly, the end of the run —
// it asks of its host.
class AsmSourceInput {
public:
    enum Mode : int { kReadText = 0, kReadBinary = 1, kWriteText = 2, kWriteBinary = 3 };
    // What a missing input means: the end of the run, or a null stream for a search to go on.
    enum Missing : int { kMissingEnds = 0, kMissingIsNull = 1 };
    static constexpr int kOptionFileIndex = 0xFFFF;  // an option file: no source of the module
    static constexpr int kMaxIncludeDepth = 10;
    static constexpr size_t kMaxLine = 2047;  // characters of a line, without its break
    static constexpr size_t kMaxName = 1015;  // characters of a file name

    class Host {
    public:
        // A numbered problem of the line being read; `numberArg`, when not negative, is the
        // message's number argument.
        virtual void InputError(int number, const std::string& name, long numberArg) = 0;
        virtual void InputWarning(int number) = 0;
        // A file that cannot be opened, or may not be: the text is shown as an error of the
        // command line and the run ends.
        [[noreturn]] virtual void FileFailure(const std::string& text) = 0;
        // Ends the run as a fatal error does.
        [[noreturn]] virtual void EndFatally() = 0;
        // The IF blocks open, and whether lines are assembled (not left out by #if).
        virtual int ConditionalDepth() const = 0;
        virtual bool Assembling() const = 0;
        // The build engine's agent in agent mode, or null.
        virtual YtConsoleAgent* Agent() const = 0;

    protected:
        ~Host() = default;
    };

    AsmSourceInput(Host& host, IoHooks& io, const AsmOptions& options, AsmScanner& scanner)
        : host_(host), io_(io), options_(options), scanner_(scanner) {}
    AsmSourceInput(const AsmSourceInput&) = delete;
    AsmSourceInput& operator=(const AsmSourceInput&) = delete;

    // ---- Files ----
    // Opens an input by the naming rule (prefix, name, and the default extension when the name
    // has none) and records it; `fullName` receives the name it was opened by.
    std::unique_ptr<InputStream> OpenInput(Mode mode, const std::string& prefix, const std::string& name,
                                           const char* defExt, Missing missing, int index,
                                           std::string* fullName = nullptr);
    std::unique_ptr<OutputStream> OpenOutput(Mode mode, const std::string& prefix, const std::string& name,
                                             const char* defExt, std::string* fullName);
    const std::vector<RegisteredFile>& Registry() const { return registry_; }
    // Whether an output was refused: then no output of the run may replace a file.
    bool OutputRefused() const { return outputRefused_; }

    // The source file, by name (the default extensions msa, then s18), or standard input.
    void OpenSource(const std::string* name);
    const std::string& SourceName() const { return sourceName_; }
    const std::string& BaseName() const { return baseName_; }  // without folder and extensions
    void AddIncludePrefix(const std::string& prefix);
    void AddIncludePathsFromEnv();
    // An include file read from the next line on; `quoted` ("name") searches the source's folder
    // first, <name> does not.
    void IncludeFile(const std::string& name, bool quoted);
    void CloseFiles() { stack_.CloseFiles(); }

    // ---- Lines ----
    // Gives the scanner the next line; false at the end of the input.
    bool NextLine();
    // Lines read before the current input: the text's lines, with a blank in front and a line
    // break behind when asked.
    void PushText(const std::string& text, bool leadingBlank, bool trailingNewline);
    void Push(std::unique_ptr<LineSource> source) { stack_.Push(std::move(source)); }
    // The current line is read once more, as a text pushed with it alone would be (without the
    // list settings of the source it came from); the line that ends a skipped region is.
    void Replay() { replay_ = true; }
    AsmSourceStack& Stack() { return stack_; }
    int IncludeDepth() const { return stack_.IncludeDepth(); }
    // Appends a physical line without its break as the source reader takes it: carriage returns
    // dropped, tabs expanded, cut at the longest line. Returns whether it was cut.
    bool AppendPhysical(std::string& line, const char* text, size_t len) const;

    // ---- Where reading stands ----
    const std::string& File() const { return *file_; }
    // The same name, kept for the whole run: statements refer to it instead of a copy each.
    const std::string* KeptFile() const { return file_; }
    int Line() const { return line_; }  // in its file
    int IncludeNumber() const { return includeNumber_; }  // 0 in the source file
    int Origin() const { return origin_; }
    // The line source the current line came from; null for a line of a file.
    LineSource* Source() const { return source_; }
    // Places the reader as if a line of `file` had been read (the caller gives the line to the
    // scanner).
    void SetPlace(const std::string& file, int line, int origin) {
        if (file != *file_) file_ = &Keep(file);
        line_ = line;
        origin_ = origin;
    }
    void LeaveSource() { source_ = nullptr; }  // the current line source is gone

private:
    [[noreturn]] void FileError(const std::string& text) {
        host_.FileFailure(text);
        std::abort();  // the host has ended the run; this only tells the compiler so
    }
    void CheckFileName(const std::string& composed, Mode mode);
    void RecordFile(const std::string& composed, Mode mode, int index);
    bool ReadPhysicalLine(std::string& line);
    bool BackslashInMultibyte(const std::string& line);

    Host& host_;
    IoHooks& io_;
    const AsmOptions& options_;
    AsmScanner& scanner_;
    AsmSourceStack stack_;
    std::vector<RegisteredFile> registry_;
    std::vector<std::string> prefixes_;
    bool outputRefused_ = false;
    std::string sourceName_, baseName_;
    int nextIncludeNumber_ = 1;

    // The names of the files read, each kept once for the run.
    const std::string& Keep(const std::string& name) { return *fileNames_.insert(name).first; }
    std::unordered_set<std::string> fileNames_;
    const std::string* file_ = &Keep(std::string());
    int line_ = 0;
    int includeNumber_ = 0;
    int origin_ = O_SOURCE;
    LineSource* source_ = nullptr;
    bool replay_ = false;
    std::string nextLine_;  // the line being read from a file
    std::string sourceLine_;  // the line being read from a line source
};

}  // namespace quilla
