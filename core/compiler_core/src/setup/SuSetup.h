#pragma once
#include <memory>
#include <string>
#include <vector>

class ClLine;
class ClParser;
class PaSetupAll;
class GoSetupAccessor;
class GoMain;
class BeSettings;
class BeBackend;
class OgSetupAccessor;
class OgOutput;

// The set-up object through which the option subsystems exchange their components while the
// set-up chain runs. It exists only for the time of the set-up.
class SuSetup {
public:
    // Work done at the end of a successful set-up, in the order of registration.
    class Action {
    public:
        virtual ~Action() = default;
        virtual void Do() = 0;
        // Whether the action runs also when the outputs of earlier runs are kept.
        virtual bool RunsWhenOutputsAreKept() const { return false; }
    };

    virtual ~SuSetup() = default;

    virtual void SetComponent(void* component) = 0;
    virtual void SetFrontEnd(PaSetupAll* frontEnd) = 0;
    virtual void SetGoSetupAccessor(GoSetupAccessor* accessor) = 0;
    virtual void SetBeSettings(BeSettings* settings) = 0;
    virtual void SetOgSetupAccessor(OgSetupAccessor* accessor) = 0;
    virtual void SetOptimizer(GoMain* optimizer) = 0;
    virtual GoMain* Optimizer() = 0;
    virtual void SetBackEnd(BeBackend* backEnd) = 0;
    virtual BeBackend* BackEnd() = 0;
    virtual void SetOutput(OgOutput* output) = 0;
    virtual OgOutput* Output() = 0;
    // Whether the object file carries debug information: the optimizer keeps code that a
    // debugger can follow line by line then.
    virtual void SetDebugInformation(bool on) = 0;
    virtual bool DebugInformation() const = 0;
    virtual void SetParser(ClParser* parser) = 0;
    virtual ClParser* Parser() = 0;
    virtual ClLine& CommandLine() = 0;
    virtual const char* SourceFile() = 0;
    virtual std::string ObjectFile() = 0;
    virtual void SetObjectFile(const std::string& path) = 0;
    virtual void AddAction(std::unique_ptr<Action> action) = 0;
    virtual void KeepOutputFiles() = 0;
    // The input of this compilation (the source file or an option file) that `path` names, or
    // empty. An output that names an input must be neither deleted nor written.
    virtual std::string InputFileSameAs(const std::string& path) = 0;
};

// What the target's subsystem reads besides.
class SuTargetSetup : public SuSetup {
public:
    virtual void* Component() = 0;
    virtual PaSetupAll* FrontEnd() = 0;
    virtual GoSetupAccessor* GetGoSetupAccessor() = 0;
    virtual BeSettings* GetBeSettings() = 0;
    virtual OgSetupAccessor* GetOgSetupAccessor() = 0;
};

// Marks one output file of an earlier run as replaced by this run: when the run ends without
// having written it, it is removed, so that no stale output survives a failed compilation. It
// is removed only then, when every file the compilation read is known, and never when it is
// one of them. A missing file is no failure. The preprocessor's own outputs go also when the
// object and list files of earlier runs are kept.
class RemoveFileAction : public SuSetup::Action {
public:
    explicit RemoveFileAction(std::string path, bool evenWhenKept = false)
        : path_(std::move(path)), evenWhenKept_(evenWhenKept) {}
    void Do() override;
    bool RunsWhenOutputsAreKept() const override { return evenWhenKept_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool evenWhenKept_;
};

// The one implementation of the set-up object.
class SuConcreteSetup final : public SuTargetSetup {
public:
    // `optionFiles` lists the option files read (it may grow while the set-up runs).
    SuConcreteSetup(ClParser* parser, ClLine& commandLine, const std::vector<std::string>& optionFiles)
        : parser_(parser), commandLine_(commandLine), optionFiles_(optionFiles) {}

    void SetComponent(void* component) override { component_ = component; }
    void SetFrontEnd(PaSetupAll* frontEnd) override { frontEnd_ = frontEnd; }
    void SetGoSetupAccessor(GoSetupAccessor* accessor) override { goAccessor_ = accessor; }
    void SetBeSettings(BeSettings* settings) override { beSettings_ = settings; }
    void SetOgSetupAccessor(OgSetupAccessor* accessor) override { ogAccessor_ = accessor; }
    void SetOptimizer(GoMain* optimizer) override { optimizer_ = optimizer; }
    GoMain* Optimizer() override { return optimizer_; }
    void SetBackEnd(BeBackend* backEnd) override { backEnd_ = backEnd; }
    BeBackend* BackEnd() override { return backEnd_; }
    void SetOutput(OgOutput* output) override { output_ = output; }
    OgOutput* Output() override { return output_; }
    void SetDebugInformation(bool on) override { debugInformation_ = on; }
    bool DebugInformation() const override { return debugInformation_; }
    void SetParser(ClParser* parser) override { parser_ = parser; }
    ClParser* Parser() override { return parser_; }
    ClLine& CommandLine() override { return commandLine_; }
    const char* SourceFile() override { return sourceFile_.c_str(); }
    std::string ObjectFile() override { return objectFile_; }
    void SetObjectFile(const std::string& path) override { objectFile_ = path; }
    void AddAction(std::unique_ptr<Action> action) override { actions_.push_back(std::move(action)); }
    void KeepOutputFiles() override { removeStaleOutputs_ = false; }
    std::string InputFileSameAs(const std::string& path) override;

    void* Component() override { return component_; }
    PaSetupAll* FrontEnd() override { return frontEnd_; }
    GoSetupAccessor* GetGoSetupAccessor() override { return goAccessor_; }
    BeSettings* GetBeSettings() override { return beSettings_; }
    OgSetupAccessor* GetOgSetupAccessor() override { return ogAccessor_; }

    void SetSourceFile(const std::string& name) { sourceFile_ = name; }
    bool RemovesStaleOutputs() const { return removeStaleOutputs_; }
    const std::vector<std::unique_ptr<Action>>& Actions() const { return actions_; }

private:
    void* component_ = nullptr;
    PaSetupAll* frontEnd_ = nullptr;
    GoSetupAccessor* goAccessor_ = nullptr;
    BeSettings* beSettings_ = nullptr;
    OgSetupAccessor* ogAccessor_ = nullptr;
    GoMain* optimizer_ = nullptr;
    BeBackend* backEnd_ = nullptr;
    OgOutput* output_ = nullptr;
    bool debugInformation_ = false;
    ClParser* parser_;
    ClLine& commandLine_;
    const std::vector<std::string>& optionFiles_;
    std::string sourceFile_;
    std::string objectFile_;
    bool removeStaleOutputs_ = true;
    std::vector<std::unique_ptr<Action>> actions_;
};
