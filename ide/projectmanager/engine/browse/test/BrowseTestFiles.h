#pragma once
#include <filesystem>
#include <fstream>
#include <string>

// A fresh folder for one test's source files, removed with the object.
class BrowseTestFiles {
public:
    BrowseTestFiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "browse-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~BrowseTestFiles()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    BrowseTestFiles(const BrowseTestFiles&) = delete;
    BrowseTestFiles& operator=(const BrowseTestFiles&) = delete;

    // Writes a file (binary, as given) below the folder and returns its full path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = std::filesystem::path(root_) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::string Path(const std::string& name) const { return (std::filesystem::path(root_) / name).string(); }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
};
