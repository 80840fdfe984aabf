#pragma once
#include <cstdint>
#include <string>

// File-name arithmetic and file-system queries shared by the driver, the output set-up and the
// front end's option set-up. Paths keep the system's form: both '/' and '\' separate
// directories, and a drive colon in the second character ends the directory part when there
// is no separator. "-" stands for the standard input or output and has no directory part.

std::string PaPathDirectory(const std::string& path);
std::string PaPathFileName(const std::string& path);
std::string PaPathStem(const std::string& path);
// `ext` includes its dot; an empty `ext` removes the extension.
std::string PaPathWithExtension(const std::string& path, const std::string& ext);
std::string PaPathCombine(const std::string& dir, const std::string& name);
std::string PaPathReplaceExtension(const std::string& path, const std::string& ext);
std::string PaPathDefaultExtension(const std::string& path, const std::string& ext);

bool PaFileExists(const std::string& path);
bool PaFileExists(const std::string& path, std::int64_t& modificationTime);
bool PaIsDirectory(const std::string& path);

// The absolute form of the path; "-" is returned unchanged. When the host cannot form it, the
// front end's error 5 is reported and the empty string returned.
std::string PaFullPath(const std::string& path);

// Deletes a file; a missing file counts as deleted. Any other failure is reported as the front
// end's error 219 and gives false.
bool PaDeleteFile(const std::string& path);

// Whether two paths name the same file: the same file-system object when both exist, else the
// same absolute path. Outputs are compared with inputs through it before anything is deleted.
bool PaSameFile(const std::string& first, const std::string& second);

// The name of an output file from an option value, the source path and an extension without
// its dot: empty value -> the source's file name with the extension; "-" -> "-"; a directory ->
// that directory joined with the default name; an existing file that is no regular file (a
// device, a FIFO) -> the value as it stands; otherwise the value, with the extension added when
// it has none.
std::string PaOutputFileName(const std::string& value, const std::string& source, const std::string& ext);
