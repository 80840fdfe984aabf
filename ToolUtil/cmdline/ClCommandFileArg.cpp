/*
 * Opens option files and records them under a normalised absolute path, so "a/../x" and "x" get
 * the same name in the recursion check.
 */
#include "ToolUtil/cmdline/ClCommandFileArg.h"

#include <filesystem>
#include <fstream>
#include <system_error>

std::unique_ptr<std::istream> ClCommandFileArg::Open(const ClArgText& name, GeRcPtr<DiFile>& file) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(name.text, error);
    file = new DiFile(error ? name.text : absolute.lexically_normal().string());
    return std::make_unique<std::ifstream>(name.text, std::ios_base::binary);
}
