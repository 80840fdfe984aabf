#pragma once
#include <map>
#include <string>
#include <vector>

// Runs the installed quillc in a fresh folder of its own and collects what it did.
struct QuillcResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class QuillcSandbox {
public:
    QuillcSandbox();
    ~QuillcSandbox();
    QuillcSandbox(const QuillcSandbox&) = delete;
    QuillcSandbox& operator=(const QuillcSandbox&) = delete;

    const std::string& Dir() const { return dir_; }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

    // The arguments after the program name. "ZEDOZE8" is removed from the environment unless
    // `environment` sets it.
    QuillcResult Run(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment = {}) const;

private:
    std::string dir_;
};

// Splits text into lines (without their line feeds).
std::vector<std::string> Lines(const std::string& text);
