#pragma once
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// io_hooks: the process and stream operations through which the assembler does all of its
// input and output. Plain mode uses the files of the system; agent mode (--IDE, --IDE2)
// replaces the entries that must speak to the build engine instead of a console; a caller that
// runs the engine as a library (the compiler's built-in assembler, tests, the fuzz target)
// hands it sources and takes its outputs in memory. The engine sees only these two small
// stream interfaces, never a file of the system.
namespace quilla {

// An input being read: a source, an include file or an option file.
class InputStream {
public:
    virtual ~InputStream() = default;
    // Reads up to `size` bytes into `data`; fewer only at the end of the input (or when it can
    // no longer be read).
    virtual size_t Read(char* data, size_t size) = 0;
};

// How an output ends: kept (it replaces the old file), dropped (the old file stays as it was),
// or dropped with the old file removed too (a failed run leaves no stale object behind).
enum class OutputEnd { Keep, Drop, DropAndRemoveOld };

// An output being written: the object or the list file. Nothing reaches its target before
// Finish keeps it.
class OutputStream {
public:
    virtual ~OutputStream() = default;  // an output never finished is dropped
    virtual void Write(const char* data, size_t size) = 0;
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    // Whether everything written so far has gone out without error.
    virtual bool Flush() = 0;
    // Ends the output. False with the reason when a kept output could not be written (it is
    // then dropped).
    virtual bool Finish(OutputEnd end, std::string& reason) = 0;
};

struct IoHooks {
    // Opens an input for reading. On failure returns null and says why in `reason`, which stays
    // empty when the file does not exist (a search may then try the next folder).
    std::function<std::unique_ptr<InputStream>(const std::string& name, std::string& reason)> open;
    // The source of -G; null when the caller has none.
    std::function<std::unique_ptr<InputStream>()> openStdin;
    // Opens an output; what is written reaches the named file only when Finish keeps it.
    std::function<std::unique_ptr<OutputStream>(const std::string& name, std::string& reason)> create;
    // Whether two names are the same file, however spelt.
    std::function<bool(const std::string& a, const std::string& b)> sameFile;
    // Whether a name is an existing file that is neither a regular file nor a folder (a device,
    // a FIFO): such an output is written as named, never given a default extension. Unset: none is.
    std::function<bool(const std::string& name)> isDevice;
    // When an input was last changed, for the object's file records; none when unknown.
    std::function<std::optional<std::tm>(const std::string& name)> modified;
    std::function<void(const std::string& text)> console;  // standard output
    std::function<int()> readStdin;                        // one character of standard input
};

// The plain-mode table: outputs go through a temporary file beside the target, and no output
// may be the same file as an input of the run.
IoHooks PlainIoHooks();

}  // namespace quilla
