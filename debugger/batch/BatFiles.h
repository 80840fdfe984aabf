#pragma once
#include <string>
#include <vector>

// The files of one run: the inputs it reads (the debug file, the macro files, the device
// description file of the back end) and the logs it writes (time stamps, stack use). An input
// must be a regular file, so that a FIFO cannot block the run nor a device fill its memory; a
// log is refused when it is one of the inputs, however named, and is written through a
// temporary file that replaces the old log only when it is complete.

// Records an input before anything reads it. A file that does not exist passes: whatever loads
// it reports that. False, with the reason, for a file that exists and may not be read.
bool BatAddInput(const std::string& name, std::string& reason);

// Whether every log can be written: none is an input or another log, and each one's folder
// takes a new file. False with the log's name and the reason. Nothing is written.
bool BatCheckOutputs(const std::vector<std::string>& names, std::string& failed, std::string& reason);

// Writes a log whole; false with the reason when it cannot be written (the old file stays).
bool BatWriteOutput(const std::string& name, const std::string& bytes, std::string& reason);
