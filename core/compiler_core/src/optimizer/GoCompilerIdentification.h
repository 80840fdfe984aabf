#pragma once
#include <string>

// The compiler's identity as the target gives it: the language, the target's name, the version
// text of the banner and the years it names, the language dialect and the mode value the
// sub-systems share. One per process.
class GoCompilerIdentification {
public:
    static GoCompilerIdentification& Instance();

    void Set(std::string language, std::string targetName, std::string version, std::string years);
    void SetDialect(int dialect) { dialect_ = dialect; }
    void SetMode(int mode) { mode_ = mode; }

    const std::string& Language() const { return language_; }
    const std::string& TargetName() const { return targetName_; }
    const std::string& Version() const { return version_; }
    const std::string& Years() const { return years_; }
    int Dialect() const { return dialect_; }
    int Mode() const { return mode_; }
    // " Compiler V" and the version, after the target's name and language: the banner line.
    std::string Banner() const;

private:
    std::string language_, targetName_, version_, years_;
    int dialect_ = 0;
    int mode_ = 0;
};
