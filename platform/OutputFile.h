#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/FileIdentity.h"

namespace platform {

// One file a run writes. The bytes go to a temporary file beside the target, which replaces
// the target only when the run commits it, so that a failed, interrupted or crashing run
// leaves the old file as it was and no partial output. A target that is one of the run's
// inputs is refused before anything is written. Write errors (a full disk, a closed pipe) are
// remembered with the system's reason and make Commit fail. An existing target that is not a
// regular file (/dev/null, a FIFO, a terminal) is written directly: there is nothing to replace.
class OutputFile {
public:
    // Opens an output for `path`. `files` (optional) holds the run's inputs; the output is
    // recorded there as well, so that an input opened later can be checked against it. On
    // failure returns null with the reason in `reason`.
    static std::unique_ptr<OutputFile> Create(const std::string& path, RunFiles* files, std::string& reason);
    ~OutputFile();  // discards an output that was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& Path() const { return path_; }
    // A buffered stream over the file; what it fails to write is recorded, not lost.
    FILE* Stream() const { return stream_; }
    bool Write(std::string_view bytes);
    // The permission bits the file has once committed (an executable script's 0755); false with
    // the reason kept when the system refuses them.
    bool SetPermissions(unsigned mode);
    // Whether a write has failed so far, and why.
    bool Failed() const { return error_ != 0; }
    std::string FailureReason() const;

    // Flushes and closes the file and renames it over the target. On failure the temporary
    // file is removed, the target stays as it was, and `reason` says why.
    bool Commit(std::string& reason);
    // Abandons the output: the temporary file is removed and the target stays as it was.
    void Discard();
    // Abandons the output and removes the old target as well, when it is a regular file that
    // is no input of the run (a tool's rule that a failed run leaves no stale object).
    void DiscardAndRemoveTarget();

private:
    OutputFile(std::string path, std::string target, RunFiles* files);
    static ssize_t CookieWrite(void* cookie, const char* data, size_t size);
    static int CookieClose(void* cookie);
    bool CloseStream();

    std::string path_;     // as the caller named it
    std::string target_;   // where it is renamed to: symbolic links followed
    std::string temp_;     // empty when the target is written directly
    RunFiles* files_ = nullptr;
    FILE* stream_ = nullptr;
    int fd_ = -1;
    int slot_ = -1;
    int error_ = 0;
    bool done_ = false;
};

}  // namespace platform
