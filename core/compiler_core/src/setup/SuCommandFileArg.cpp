#include "core/compiler_core/src/setup/SuCommandFileArg.h"

#include "core/compiler_core/src/path/PaPath.h"
#include "core/compiler_core/src/path/PaRunFiles.h"
#include "core/compiler_core/src/setup/SuReport.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"
#include "core/compiler_core/src/setup/SuTerminate.h"
#include "ToolUtil/console/MsConsole.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>
#include <optional>
#include <sstream>

namespace {

constexpr const char* kDefaultExtension = ".xcl";

}  // namespace

std::unique_ptr<std::istream> SuCommandFileArg::Open(const ClArgText& name, GeRcPtr<DiFile>& file) {
    std::string path = PaFullPath(name.text);
    if (path.empty())
        SuReportCannotOpenCommandFile(name, std::strerror(ENOENT));
    // Whatever stands under a name (a folder, a FIFO) is what the name means: it is refused below.
    const auto present = [](const std::string& name) { return ::access(name.c_str(), F_OK) == 0; };
    if (!present(path) && present(PaPathDefaultExtension(path, kDefaultExtension)))
        path = PaPathDefaultExtension(path, kDefaultExtension);

    // A file that exists but cannot be read must not pass for an empty one: the run would go
    // on without the user's options. Only a file is read: a folder, a FIFO or a device would
    // hang the run or never end.
    std::optional<std::string> text(std::in_place);
    std::string reason;
    if (!PaReadInputFile(path, *text, reason))
        SuReportCannotOpenCommandFile(name, reason);

    file = new DiFile(path);
    MsConsole::Instance().ReportDependency(path);
    const auto lineFeeds = std::count(text->begin(), text->end(), '\n');
    file->SetLineCount(static_cast<std::int32_t>(std::min<std::ptrdiff_t>(lineFeeds + 1, INT32_MAX)));
    opened_.push_back(path);
    return std::make_unique<std::istringstream>(std::move(*text));
}
