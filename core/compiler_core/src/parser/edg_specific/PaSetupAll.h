#pragma once
#include <array>
#include <cstdint>
#include <string>

class ClGroupParser;
class ClParser;

// The four operations through which the target names itself to the front end.
class PaSetupAccessor {
public:
    virtual ~PaSetupAccessor() = default;
    virtual void SetTid(std::uint32_t tid) = 0;
    virtual void SetVer(std::uint32_t version) = 0;
    virtual void SetIncludeEnvName(const std::string& name) = 0;
    virtual void SetSourceExtension(const std::string& extension) = 0;
};

// The front end's set-up object of one compilation: the only channel through which the target
// describes itself to the front end. The front end's option subsystem makes it with the front
// end's option parser and four prepared groups of language options, one per C dialect level;
// the target's announcement of the allowed dialect adds the matching group to the parser. The
// parser and the groups belong to the front end's option set-up, so the dialect can be
// announced only while the set-up runs.
class PaSetupAll : public virtual PaSetupAccessor {
public:
    PaSetupAll(ClGroupParser& parser, const std::array<ClParser*, 4>& dialectGroups, bool assemblerMode);
    ~PaSetupAll() override = default;

    void SetTid(std::uint32_t tid) override { tid_ = tid; }
    void SetVer(std::uint32_t version) override { version_ = version; }
    void SetIncludeEnvName(const std::string& name) override { includeEnvName_ = name; }
    void SetSourceExtension(const std::string& extension) override { sourceExtension_ = extension; }

    std::uint32_t Tid() const { return tid_; }
    std::uint32_t Ver() const { return version_; }
    const std::string& IncludeEnvName() const { return includeEnvName_; }
    const std::string& SourceExtension() const { return sourceExtension_; }
    bool AssemblerMode() const { return assemblerMode_; }

    // Level 0 (plain C) to 3 (C++); allowed once per run. Adds that level's language options to
    // the front end's parser.
    void InitCDialectAllowed(int level);
    int CDialectAllowed() const { return dialect_; }

private:
    ClGroupParser& parser_;
    std::array<ClParser*, 4> dialectGroups_;
    bool assemblerMode_;
    int dialect_ = -1;
    std::uint32_t tid_ = 0;
    std::uint32_t version_ = 0;
    std::string includeEnvName_ = "C_INCLUDE";
    std::string sourceExtension_;
};
