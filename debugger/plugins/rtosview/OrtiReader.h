#pragma once
#include <functional>
#include <string>

// Reads an ORTI file (the subset of ORTI 2.1 the plug-in understands) into a fresh model
// that becomes the current one on success; a failed read leaves no current model. Every
// report goes to the debugger log as a warning.
bool OrtiParseFile(const std::string& path);
// The same over a text already read; `path` names it in the reports.
bool OrtiParseText(const std::string& text, const std::string& path);

// Where the plug-in's warnings go: the debugger log unless a test installs its own. The
// text has the plug-in's prefix already.
using OrtiReporter = std::function<void(const std::string&)>;
void OrtiSetReporter(OrtiReporter reporter);
void OrtiWarn(const std::string& text);
