/*
 * Keeps one process-wide record of what a run reads and writes, and settles all outputs together
 * at the end. Inputs are recorded as they are opened; outputs collect as unfinished files,
 * refusals or names to be replaced. PaFinishOutputFiles must come after the last read and write,
 * because it checks each output against the inputs recorded by then. It empties the output lists,
 * while the record of inputs stays.
 */
#include "core/compiler_core/src/path/PaRunFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "core/compiler_core/src/path/PaPath.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"

namespace {

// The run's outputs between their start and PaFinishOutputFiles. The objects in `written` are
// owned here; `replaced` holds names only, possibly of files that do not exist.
struct RunOutputs {
    std::vector<std::unique_ptr<platform::OutputFile>> written;
    std::vector<std::string> replaced;
    std::vector<PaOutputFailure> refused;  // outputs that could not even be started
    bool failedReported = false;           // an output failed and its writer reported it
};

RunOutputs& Outputs() {
    static RunOutputs outputs;
    return outputs;
}

std::string SameFileReason(const std::string& input) {
    return "it is the same file as '" + input + "', which this run reads";
}

}  // namespace

platform::RunFiles& PaRunFiles() {
    static platform::RunFiles files;
    return files;
}

// `text` is assigned only after the whole file has been read, so a failure leaves the caller's
// string as it was and sets only `reason`.
bool PaReadInputFile(const std::string& path, std::string& text, std::string& reason) {
    const int fd = platform::OpenInputFile(path, reason);
    if (fd < 0)
        return false;
    // Recorded before reading, so the file counts as an input even when the read then fails.
    PaRunFiles().AddInput(path, fd);
    std::string contents;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            // A signal interrupted the call before any byte arrived; the read is simply repeated.
            if (errno == EINTR)
                continue;
            // Taken before close, which may change errno.
            reason = std::strerror(errno);
            ::close(fd);
            return false;
        }
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    text = std::move(contents);
    return true;
}

bool PaWriteOutputFile(const std::string& path, const std::string& bytes, std::string& reason, bool callerReports) {
    if (path == "-") {
        // The flush brings out errors that buffering would hide until later. These bytes are gone
        // at once: PaFinishOutputFiles cannot withdraw them.
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
        if (!ok) {
            reason = std::strerror(errno);
            if (!callerReports)
                Outputs().refused.push_back({path, reason});
        }
        return ok;
    }
    std::unique_ptr<platform::OutputFile> out = platform::OutputFile::Create(path, &PaRunFiles(), reason);
    if (!out) {
        if (!callerReports)
            Outputs().refused.push_back({path, reason});
        return false;
    }
    // The result true means that the output was started. An error in this write is found by
    // PaFinishOutputFiles, which asks Failed.
    out->Write(bytes);
    Outputs().written.push_back(std::move(out));
    return true;
}

void PaAdoptOutputFile(std::unique_ptr<platform::OutputFile> out) {
    // Only a flag is kept, as the writer has already reported the failure; the object is destroyed
    // on return. PaFinishOutputFiles can therefore return an empty list although it kept nothing.
    if (out->Failed()) {
        Outputs().failedReported = true;
        return;
    }
    Outputs().written.push_back(std::move(out));
}

void PaReplaceOutputFile(const std::string& path) {
    if (!path.empty() && path != "-")
        Outputs().replaced.push_back(path);
}

// Works in three passes: judge every output, then commit or discard them, then remove replaced
// files that were not written. Judging all of them first lets one bad output hold back the others
// before any target has been touched.
std::vector<PaOutputFailure> PaFinishOutputFiles(bool keep) {
    RunOutputs& outputs = Outputs();
    // Earlier refusals start the list, so a single one is enough to turn `keep` off below.
    std::vector<PaOutputFailure> failures = std::move(outputs.refused);
    outputs.refused.clear();
    platform::RunFiles& files = PaRunFiles();
    for (const auto& out : outputs.written) {
        // Buffered bytes must be out before Failed is asked, or a late write error would be
        // missed.
        std::fflush(out->Stream());
        if (out->Failed())
            failures.push_back({out->Path(), out->FailureReason()});
        else if (std::optional<std::string> input = files.InputAt(out->Path()))
            failures.push_back({out->Path(), SameFileReason(*input)});
    }
    for (const std::string& path : outputs.replaced) {
        const std::string resolved = platform::ResolvedPath(path);
        bool known = false;
        // Compared in resolved form, so that a file already listed under another spelling is not
        // reported twice.
        for (const PaOutputFailure& failure : failures)
            known = known || platform::ResolvedPath(failure.path) == resolved;
        if (!known)
            if (std::optional<std::string> input = files.InputAt(path))
                failures.push_back({path, SameFileReason(*input)});
    }
    if (!failures.empty() || outputs.failedReported)
        keep = false;
    outputs.failedReported = false;
    for (auto& out : outputs.written) {
        std::string reason;
        if (keep && !out->Commit(reason))
            failures.push_back({out->Path(), reason});
        // Called for each output, committed or not, so it has to follow Commit.
        out->Discard();
    }
    if (keep) {
        for (const std::string& path : outputs.replaced) {
            const std::string resolved = platform::ResolvedPath(path);
            // The names just committed are looked up in resolved form; without this the new output
            // itself would be deleted as a stale one. `written` must stay filled until this loop
            // is done.
            bool written = false;
            for (const auto& out : outputs.written)
                written = written || platform::ResolvedPath(out->Path()) == resolved;
            // lstat describes a symbolic link itself, so a link is not a regular file here and
            // stays in place.
            struct stat st {};
            // Only a file: "-o /dev/null" must not remove the device.
            if (!written && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                PaDeleteFile(path);
        }
    }
    outputs.written.clear();
    outputs.replaced.clear();
    return failures;
}
