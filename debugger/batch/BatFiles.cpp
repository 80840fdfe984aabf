/*
 * Checks and writes the files of a run against one shared record, the RunFiles object in
 * BatGetState(). BatAddInput enters the inputs there, and OutputFile::Create receives the record,
 * so inputs have to be added before logs are checked or written.
 */
#include "debugger/batch/BatFiles.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "debugger/batch/BatState.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"

bool BatAddInput(const std::string& name, std::string& reason) {
    const std::string path = platform::ToPosixPath(name);
    const int fd = platform::OpenInputFile(path, reason);
    // errno is read at once, before another call can change it.
    if (fd < 0) return errno == ENOENT;
    BatGetState().files.AddInput(path, fd);
    ::close(fd);
    return true;
}

bool BatCheckOutputs(const std::vector<std::string>& names, std::string& failed, std::string& reason) {
    platform::RunFiles& files = BatGetState().files;
    // Keeps each log open until all names are tried, so a name that repeats an earlier log meets
    // it in the record.
    std::vector<std::unique_ptr<platform::OutputFile>> opened;
    bool ok = true;
    for (const std::string& name : names) {
        std::unique_ptr<platform::OutputFile> out = platform::OutputFile::Create(platform::ToPosixPath(name), &files, reason);
        if (!out) {
            failed = name;
            ok = false;
            break;
        }
        opened.push_back(std::move(out));
    }
    // Only a check: the logs are written when the run has ended.
    for (const std::unique_ptr<platform::OutputFile>& out : opened) {
        // Also runs after a failure, for the logs opened before the refused one.
        out->Discard();
        files.RemoveOutput(out->Path());
    }
    return ok;
}

bool BatWriteOutput(const std::string& name, const std::string& bytes, std::string& reason) {
    platform::RunFiles& files = BatGetState().files;
    const std::string path = platform::ToPosixPath(name);
    std::unique_ptr<platform::OutputFile> out = platform::OutputFile::Create(path, &files, reason);
    if (!out) return false;
    out->Write(bytes);
    const bool written = out->Commit(reason);
    // Done whether or not Commit succeeded, so the path does not stay in the record.
    files.RemoveOutput(path);
    return written;
}
