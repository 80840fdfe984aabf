#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/AsmLineReader.h"
#include "assembler/AsmTypes.h"
#include "assembler/IoHooks.h"

// The inputs of a run, innermost last: the source file, the include files nested in it, and
// the line sources above the files (pushed texts, macro expansions, repeats). Files are read
// through the streams of the I/O hooks, so that the same engine reads disk files in quilla and
// texts in memory when another program runs it.
namespace quilla {

// A level of line input above the source files: pushed texts, macro expansions, repeats.
struct LineSource {
    virtual ~LineSource() = default;
    // The next line, ending with '\n'; false at the end of this source.
    virtual bool NextLine(std::string& line) = 0;
    int origin = O_SOURCE;
    uint32_t listFlags = 0;
    bool hasListFlags = false;
    MacroCallRef call;  // of a macro expansion
    int condLevel = 0;
    bool isMacro = false;
};

// Where the reading of a file stood when an include file was opened from it.
struct IncludeLevel {
    std::string name;
    int line;
    int number;
    int condLevel;
    bool inComment;
};

class AsmSourceStack {
public:
    // ---- Files ----
    // The source file; `standardInput` when it is the -G input.
    void OpenMain(std::unique_ptr<InputStream> stream, bool standardInput);
    bool HasMain() const { return main_.stream != nullptr; }
    // Whether the file being read is standard input.
    bool ReadingStandardInput() const { return includes_.empty() && standardInput_; }
    // An include file read from here on; `includer` is where the file that includes it stands.
    void PushInclude(std::unique_ptr<InputStream> stream, IncludeLevel includer);
    int IncludeDepth() const { return static_cast<int>(includes_.size()); }
    // The next physical line of the innermost file, valid until the next call; false at its end.
    // `broken` tells whether a line break ended it.
    bool NextPhysical(std::string_view& line, bool& broken);
    // Closes the innermost include file and gives back where its includer stood.
    IncludeLevel PopInclude();
    void CloseFiles();

    // ---- Line sources above the files ----
    void Push(std::unique_ptr<LineSource> source) { lines_.push_back(std::move(source)); }
    bool HasLines() const { return !lines_.empty(); }
    LineSource& Top() { return *lines_.back(); }
    void Pop() { lines_.pop_back(); }
    // Pops the line sources down to `source`, that one included, and gives `source` back (null
    // when it was not on the stack).
    std::unique_ptr<LineSource> PopThrough(const LineSource* source);
    // The macro expansion read from last, and the one of the outermost call.
    LineSource* InnermostMacro() const;
    const LineSource* OutermostMacro() const;

private:
    struct File {
        std::unique_ptr<InputStream> stream;
        std::unique_ptr<AsmLineReader> reader;
    };
    struct Include {
        File file;
        IncludeLevel includer;
    };
    File main_;
    bool standardInput_ = false;
    std::vector<Include> includes_;
    std::vector<std::unique_ptr<LineSource>> lines_;
};

}  // namespace quilla
