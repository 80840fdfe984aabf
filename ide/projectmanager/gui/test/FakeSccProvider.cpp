// A source-control provider for the tests: it holds which files are controlled, checked out and
// modified, the comments given with check-ins and check-outs, and the calls it received; the
// Fake* entries let a test set it up and read it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "platform/ModuleExport.h"

namespace {

// Everything the provider knows between calls, shared by the Scc entries and the Fake* entries.
// Files are keyed by the exact string the caller passed, so two spellings of one path count as two
// files. The three sets are independent: being checked out does not require being controlled.
struct State {
    std::set<std::string> controlled, checkedOut, modified;
    std::string calls, comments;
    int32_t caps = (1 << 11) | (1 << 12) | (1 << 30);
    int32_t advanced = 0;  // 1: the provider has advanced options for every command
    int32_t contexts = 0;
    // Armed by FakeSccFailNext and handed out once by Result(); 0 means nothing is armed.
    int32_t nextResult = 0;
};

// A function-local static is built on first use, so whichever entry is called first finds it
// ready. The context that SccInitialize hands out points here too, but the entries ignore the
// context they are given and come here directly.
State& S()
{
    static State state;
    return state;
}

void Call(const char* name) { S().calls += std::string(name) + "\n"; }

// Reading the armed result clears it: after FakeSccFailNext(-3) the next entry that ends in
// Result() returns -3 and the one after it 0. Entries with a fixed answer, such as SccUninitialize
// and SccHistory, leave it armed for a later call.
int32_t Result()
{
    const int32_t result = S().nextResult;
    S().nextResult = 0;
    return result;
}

}  // namespace

// Also restores the default caps, drops an armed result and empties the logs.
ZT_MODULE_ENTRY void FakeSccReset() { S() = State(); }
ZT_MODULE_ENTRY void FakeSccControl(const char* file) { S().controlled.insert(file); }
ZT_MODULE_ENTRY void FakeSccModify(const char* file) { S().modified.insert(file); }
ZT_MODULE_ENTRY void FakeSccSetCaps(int32_t caps) { S().caps = caps; }
ZT_MODULE_ENTRY void FakeSccSetAdvanced(int32_t advanced) { S().advanced = advanced; }
ZT_MODULE_ENTRY void FakeSccFailNext(int32_t result) { S().nextResult = result; }
// The pointer leads into the log string itself, so copy the text before making another call: an
// append may move it.
ZT_MODULE_ENTRY const char* FakeSccCalls() { return S().calls.c_str(); }
ZT_MODULE_ENTRY const char* FakeSccComments() { return S().comments.c_str(); }
ZT_MODULE_ENTRY int32_t FakeSccIsCheckedOut(const char* file) { return S().checkedOut.count(file) ? 1 : 0; }

ZT_MODULE_ENTRY int32_t SccGetVersion() { return 0x10000; }

// The outputs are filled before the caller's name is checked. A null or empty name gives -1
// without reaching Result(), so an armed result stays armed.
ZT_MODULE_ENTRY int32_t SccInitialize(void** context, void*, const char* caller, char* providerName, int32_t* caps,
                                      char* auxPathLabel, int32_t* checkoutCommentLength, int32_t* commentLength)
{
    Call("Initialize");
    *context = &S();
    ++S().contexts;
    std::snprintf(providerName, 32, "Fake Provider");
    std::snprintf(auxPathLabel, 32, "Server");
    *caps = S().caps;
    *checkoutCommentLength = 60;
    *commentLength = 200;
    return caller && *caller ? Result() : -1;
}

ZT_MODULE_ENTRY int32_t SccUninitialize(void*)
{
    Call("Uninitialize");
    --S().contexts;
    return 0;
}

ZT_MODULE_ENTRY int32_t SccOpenProject(void*, void*, char* user, const char* projectName, const char* localPath, char*,
                                       const char*, int32_t (*textOut)(const char*, int32_t), int32_t flags)
{
    // Logged with its arguments, for example "OpenProject $/firmware /work 0" for flags 0. The
    // name and path must not be null, since they are appended as strings.
    S().calls += std::string("OpenProject ") + projectName + " " + localPath + " " + std::to_string(flags) + "\n";
    // The callback is optional; its return value is ignored.
    if (textOut)
        textOut("project opened", 1);
    std::snprintf(user, 32, "fakeuser");
    return Result();
}

ZT_MODULE_ENTRY int32_t SccCloseProject(void*)
{
    Call("CloseProject");
    return Result();
}

// Always offers the same project; the user and local path buffers stay as the caller left them.
ZT_MODULE_ENTRY int32_t SccGetProjPath(void*, void*, char* user, char* projectName, char* localPath,
                                       char* auxProjectPath, int32_t, int32_t* isNew)
{
    Call("GetProjPath");
    std::snprintf(projectName, 260, "$/firmware");
    std::snprintf(auxProjectPath, 260, "server:1");
    *isNew = 0;
    return Result();
}

// Logs only how many files were asked for, "Get 2" for two, and changes no file's state.
ZT_MODULE_ENTRY int32_t SccGet(void*, void*, int32_t count, const char**, int32_t, void*)
{
    S().calls += "Get " + std::to_string(count) + "\n";
    return Result();
}

// The files are marked before Result() is read, so an armed result changes the answer but not the
// marking.
ZT_MODULE_ENTRY int32_t SccCheckout(void*, void*, int32_t count, const char** files, const char* comment, int32_t,
                                    void*)
{
    Call("Checkout");
    for (int32_t i = 0; i < count; ++i)
        S().checkedOut.insert(files[i]);
    S().comments += std::string("out: ") + comment + "\n";
    return Result();
}

// Files that are not checked out are skipped silently, and the modified marks stay.
ZT_MODULE_ENTRY int32_t SccUncheckout(void*, void*, int32_t count, const char** files, int32_t, void*)
{
    Call("Uncheckout");
    for (int32_t i = 0; i < count; ++i)
        S().checkedOut.erase(files[i]);
    return Result();
}

ZT_MODULE_ENTRY int32_t SccCheckin(void*, void*, int32_t count, const char** files, const char* comment, int32_t flags,
                                   void*)
{
    Call("Checkin");
    for (int32_t i = 0; i < count; ++i) {
        S().modified.erase(files[i]);
        // With bit 0x1000 set the files lose their modified mark but stay checked out; with flags
        // 0 they lose both.
        if ((flags & 0x1000) == 0)
            S().checkedOut.erase(files[i]);
    }
    S().comments += std::string("in: ") + comment + "\n";
    return Result();
}

// The entries with a fixed -14 write nothing to the call log and do not use up an armed result.
ZT_MODULE_ENTRY int32_t SccAdd(void*, void*, int32_t, const char**, const char*, int32_t*, void*) { return -14; }
ZT_MODULE_ENTRY int32_t SccRemove(void*, void*, int32_t, const char**, const char*, int32_t, void*) { return -14; }
ZT_MODULE_ENTRY int32_t SccRename(void*, void*, const char*, const char*) { return -14; }

ZT_MODULE_ENTRY int32_t SccDiff(void*, void*, const char* file, int32_t flags, void*)
{
    S().calls += std::string("Diff ") + std::to_string(flags) + "\n";
    // A modified file answers 6 and leaves an armed result in place; for other files the answer is
    // Result(), normally 0.
    return S().modified.count(file) ? 6 : Result();
}

ZT_MODULE_ENTRY int32_t SccHistory(void*, void*, int32_t, const char**, int32_t, void*)
{
    Call("History");
    return 5;
}

ZT_MODULE_ENTRY int32_t SccProperties(void*, void*, const char*)
{
    Call("Properties");
    return Result();
}

// Sets bit 1 for a controlled file and bit 2 for a checked-out one, so a file that is both gives
// 3. When a result is armed, status is left unwritten.
ZT_MODULE_ENTRY int32_t SccQueryInfo(void*, int32_t count, const char** files, int32_t* status)
{
    Call("QueryInfo");
    const int32_t result = Result();
    if (result != 0)
        return result;
    for (int32_t i = 0; i < count; ++i) {
        status[i] = S().controlled.count(files[i]) ? 1 : 0;
        if (S().checkedOut.count(files[i]))
            status[i] |= 2;
    }
    return 0;
}

ZT_MODULE_ENTRY int32_t SccPopulateList(void*, int32_t, int32_t, const char**, void*, void*, int32_t*, int32_t)
{
    return -14;
}
ZT_MODULE_ENTRY int32_t SccGetEvents(void*, char*, int32_t*, int32_t*) { return -14; }
ZT_MODULE_ENTRY int32_t SccRunScc(void*, void*, int32_t, const char**) { return -14; }

ZT_MODULE_ENTRY int32_t SccGetCommandOptions(void*, void*, int32_t command, void** options)
{
    // A null options pointer only asks whether there are advanced options; that question is
    // answered from FakeSccSetAdvanced and is not logged.
    if (!options)
        return S().advanced ? 1 : 0;
    S().calls += "GetCommandOptions " + std::to_string(command) + "\n";
    // Static, so the address handed out stays valid after the return.
    static int block = 0;
    *options = &block;
    return 0;
}

ZT_MODULE_ENTRY int32_t SccAddFromScc(void*, void*, int32_t*, char***) { return -14; }
ZT_MODULE_ENTRY int32_t SccSetOption(void*, int32_t, int32_t) { return 0; }
