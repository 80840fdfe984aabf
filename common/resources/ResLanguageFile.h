#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/resources/ResInstance.h"

// A language resource file: the translated texts of one module, kept as a data file beside the
// module ("kernel.so" in German: "kernel.DEU.lang"). The system names these files
// "<module>.<LANG>.dll"; ResLanguageFileName maps such a name to the file name used here.
//
// The format is plain UTF-8 text, so translators edit it with any editor:
//   - an optional UTF-8 byte-order mark, then lines ended by LF or CR LF;
//   - blank lines and lines whose first character is '#' or ';' are comments;
//   - every other line is ID=TEXT: ID is a decimal number from 0 to 4294967295, blanks and
//     tabs around it are allowed; TEXT is everything after the first '=' up to the line end,
//     kept as it stands except for the escapes \n, \r, \t and \\ (any other backslash is an
//     error, so a later escape can be added without changing what older files mean);
//   - an id may appear once; NUL bytes and invalid UTF-8 are errors.
// A file with any error is refused as a whole, as a damaged library would fail to load.
class ResLanguageFile : public ResInstance {
public:
    // Larger files are refused before they are read.
    static constexpr std::size_t kMaxFileSize = 16u << 20;

    // Reads the texts from the file's content. On an error: null, and in *error (when given)
    // "NAME:LINE: what was wrong".
    static std::unique_ptr<ResLanguageFile> Parse(std::string_view content, std::string_view name,
                                                  std::string* error = nullptr);

    // Reads and parses the file at PATH. On an error: null, and the reason in *error.
    static std::unique_ptr<ResLanguageFile> Load(const std::string& path, std::string* error = nullptr);

    std::optional<std::string_view> FindString(unsigned id) const override;
    std::optional<std::string> ModuleFileName() const override;

    std::size_t Size() const { return strings_.size(); }

private:
    std::string path_;
    std::unordered_map<unsigned, std::string> strings_;
};

// The file name that stands for a language resource library name of the system: a trailing
// ".dll" (in any case) becomes ".lang" ("kernel.ENU.dll" -> "kernel.ENU.lang"); other names are unchanged.
std::string ResLanguageFileName(std::string_view libraryName);
