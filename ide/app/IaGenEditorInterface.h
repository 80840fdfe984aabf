#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "ide/app/IaDdeConversation.h"
#include "ide/app/IaEditRequestTable.h"

// One call on an editor back end: what each operation needs of it.
struct IaEditParams {
    std::string path;
    EdIfPos start, end;
    int32_t value = 0;
    uint32_t id = 0;      // the request
    uint32_t value2 = 0;  // the go-to flags
};

// The editor that serves the dispatch's requests: the built-in editor, a command-line editor
// or a DDE editor. Statuses: 0 done, 1 no text editor, 4 no such request, 6 not supported.
class IaGenEditorInterface {
public:
    enum Type { kInternal = 0, kCommandLine = 1, kDde = 2 };
    static constexpr uint16_t kNoTextEditor = 1, kNotSupported = 6;

    virtual ~IaGenEditorInterface() = default;
    virtual uint16_t OpenFile(const IaEditParams& params) = 0;
    virtual uint16_t SaveAll(const IaEditParams& params) = 0;
    virtual uint16_t SaveModified(const IaEditParams& params) = 0;
    virtual uint16_t GetView(int selector, IfUnknown* view, IfUnknown** out) = 0;
    virtual uint16_t GotoMark(const IaEditParams& params) = 0;
    virtual uint16_t CreateMark(const IaEditParams& params, uint32_t& id) = 0;
};

// The back end of a stored editor type (1 command line, 2 DDE, anything else built-in).
std::unique_ptr<IaGenEditorInterface> CreateEditorInterface(int type);

// The external editors' settings in the Global storage (a missing key reads as empty).
std::string IaReadEditorSetting(const char* section, const char* key);
void IaWriteEditorSetting(const char* section, const char* key, const std::string& value);
int IaReadEditorNumber(const char* section, const char* key);
void IaWriteEditorNumber(const char* section, const char* key, int value);

class IaInternalEditorInterface : public IaGenEditorInterface {
public:
    IaInternalEditorInterface();
    uint16_t OpenFile(const IaEditParams& params) override;
    uint16_t SaveAll(const IaEditParams& params) override;
    uint16_t SaveModified(const IaEditParams& params) override;
    uint16_t GetView(int selector, IfUnknown* view, IfUnknown** out) override;
    uint16_t GotoMark(const IaEditParams& params) override;
    uint16_t CreateMark(const IaEditParams& params, uint32_t& id) override;
};

// Starts the configured program with the configured arguments for each request; the IDE does
// not wait for it.
class IaCmdLineEditorInterface : public IaGenEditorInterface {
public:
    uint16_t OpenFile(const IaEditParams& params) override { return RunCommandLineEditor(params, true); }
    uint16_t SaveAll(const IaEditParams&) override { return 0; }
    uint16_t SaveModified(const IaEditParams&) override { return 0; }
    uint16_t GetView(int, IfUnknown*, IfUnknown**) override { return kNotSupported; }
    uint16_t GotoMark(const IaEditParams& params) override { return RunCommandLineEditor(params, false); }
    uint16_t CreateMark(const IaEditParams& params, uint32_t& id) override;

    // The program and arguments the request would start (for a request: direct, from the
    // parameters; else the registered request of params.id); false with the message shown.
    static bool CommandFor(const IaEditParams& params, bool direct, std::vector<std::string>& arguments);

private:
    uint16_t RunCommandLineEditor(const IaEditParams& params, bool direct);
};

// Sends the configured DDE command strings for each request. An editor that does not answer
// is started ("DdeApp") and asked again every 500 ms, six times at most, by a timer: the GUI
// thread never sleeps.
class IaDdeEditorInterface : public IaGenEditorInterface {
public:
    IaDdeEditorInterface();
    ~IaDdeEditorInterface() override;
    uint16_t OpenFile(const IaEditParams& params) override { return RunDdeEditor(params, true); }
    uint16_t SaveAll(const IaEditParams&) override { return 0; }
    uint16_t SaveModified(const IaEditParams&) override { return 0; }
    uint16_t GetView(int, IfUnknown*, IfUnknown**) override { return kNotSupported; }
    uint16_t GotoMark(const IaEditParams& params) override { return RunDdeEditor(params, false); }
    uint16_t CreateMark(const IaEditParams& params, uint32_t& id) override;

    static constexpr int kTimeoutMs = 3000, kRetryMs = 500, kRetries = 6;

private:
    struct Run;
    uint16_t RunDdeEditor(const IaEditParams& params, bool direct);
    void Next(std::shared_ptr<Run> run);
    void Retry(std::shared_ptr<Run> run);
    DdeConversation& ConversationFor(const std::string& topic);

    std::vector<std::unique_ptr<DdeConversation>> conversations_;
    QObject timers_;
};
