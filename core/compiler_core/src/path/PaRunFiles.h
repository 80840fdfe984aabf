#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/FileIdentity.h"
#include "platform/OutputFile.h"

// The files one compilation reads and writes. Every input (the source, each include file, the
// pre-include file, each option file) is recorded by its identity as it is read; every output
// (preprocessing output, dependency file, diagnostics tables, object and list files) goes to a
// temporary file beside its target and replaces the target only when the run ends well, after
// it has been compared once more with every input. An output that is an input is refused and
// nothing is deleted or written; the compilation is one run of the process, so the record is
// process-wide.

platform::RunFiles& PaRunFiles();

// Reads a whole input of the compilation and records it. Only regular files are read: a
// directory, a FIFO or a device is refused with the reason.
bool PaReadInputFile(const std::string& path, std::string& text, std::string& reason);

// Writes an output of the compilation; it replaces the file only when PaFinishOutputFiles
// keeps it. "-" is the standard output, written at once. An output that cannot be started is
// one of the failures PaFinishOutputFiles returns, unless the caller reports it itself.
bool PaWriteOutputFile(const std::string& path, const std::string& bytes, std::string& reason,
                       bool callerReports = false);

// An output that its writer wrote itself joins the run's outputs. One whose writing failed
// (the writer has reported it) is dropped, and then no output of the run replaces or removes a
// file.
void PaAdoptOutputFile(std::unique_ptr<platform::OutputFile> out);

// An output of an earlier run that this run replaces: when the run ends and has not written it,
// it is removed (a failed compilation leaves no stale output), unless it is an input.
void PaReplaceOutputFile(const std::string& path);

struct PaOutputFailure {
    std::string path;
    std::string reason;
};

// Ends the run's outputs. When every output was written without error and none is an input,
// the outputs are renamed into place and the replaced outputs not written are removed;
// otherwise nothing is renamed or removed and the failures are returned. `keep` false drops
// every output (the run was refused or interrupted).
std::vector<PaOutputFailure> PaFinishOutputFiles(bool keep);
