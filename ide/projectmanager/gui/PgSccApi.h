/*
 * Describes the binary contract between the IDE and a provider library: result codes, flag bits,
 * buffer sizes and a table of function pointers. The table and the list of names run in parallel,
 * so the pointer resolved for the nth name belongs in the nth member of Entries. SccInitialize
 * hands out the context through its first parameter, and the entries after it take that context as
 * their first argument. Results come back as codes, while everything else returns through pointers
 * that the caller supplies.
 */
#pragma once
#include <cstdint>

// The source-code-control interface a provider library exports: 23 C entries, resolved by
// these names in this order. Texts are narrow strings in buffers of the sizes below; a
// provider's context and its advanced-options block are opaque to the IDE.
namespace PgScc {

using Result = int32_t;
using TextOutProc = int32_t (*)(const char* text, int32_t type);

// In this interface errors are negative and positive codes carry information, so a plain
// comparison with kOk would count kFileDiffers (6) as a failure.
enum : Result {
    kOk = 0,
    kAdvancedSupport = 1,
    kReloadFile = 5,
    kFileDiffers = 6,
};
// Bits of the mask that SccInitialize writes through caps, to be tested with &. Bit 30 is the
// highest one that leaves an int32_t positive.
enum : int32_t {
    kCapCommentCheckout = 1 << 11,
    kCapCommentCheckin = 1 << 12,
    kCapReentrant = 1 << 30,
};
// These are plain numbers for the command parameters, not bits: 1 | 2 would not mean both
// commands.
enum : int32_t { kCommandCheckout = 1, kCommandCheckin = 2 };
// Bits that combine in one status value: a controlled file that is checked out has at least 1 | 2
// = 3. Test them with &, since other bits may be set as well.
enum : int32_t {
    kStatusControlled = 1 << 0,
    kStatusCheckedOut = 1 << 1,
    kStatusOutOther = 1 << 2,
    kStatusOutExclusive = 1 << 3,
    kStatusOutOfDate = 1 << 5,
    kStatusModified = 1 << 11,
};
// Flags of three different calls (check-in, diff and open) share this enum, so a value has meaning
// only with its own call: kOpenSilent is 2, and so is kCommandCheckin above.
enum : int32_t { kKeepCheckedOut = 0x1000, kDiffQuickChecksum = 32, kOpenSilent = 2 };
enum : int32_t { kMessageInfo = 1, kMessageWarning = 2, kMessageError = 3 };
// Sizes in chars with the closing zero counted in, so a 32-char buffer holds a name of at most 31.
constexpr int kUserLength = 32, kPathLength = 260, kNameLength = 32;

// The member order is part of the contract. Moving a member without moving its name pairs a
// function with the wrong signature, and the size check below would still pass.
struct Entries {
    int32_t (*SccGetVersion)();
    Result (*SccInitialize)(void** context, void* window, const char* caller, char* providerName, int32_t* caps,
                            char* auxPathLabel, int32_t* checkoutCommentLength, int32_t* commentLength);
    Result (*SccUninitialize)(void* context);
    Result (*SccOpenProject)(void* context, void* window, char* user, const char* projectName, const char* localPath,
                             char* auxProjectPath, const char* comment, TextOutProc textOut, int32_t flags);
    // Ends what SccOpenProject began; the context itself lives on until SccUninitialize.
    Result (*SccCloseProject)(void* context);
    // The provider may write to user, projectName, localPath and auxProjectPath, so each needs a
    // buffer of full size, however short the text passed in.
    Result (*SccGetProjPath)(void* context, void* window, char* user, char* projectName, char* localPath,
                             char* auxProjectPath, int32_t allowChangePath, int32_t* isNew);
    Result (*SccGet)(void* context, void* window, int32_t count, const char** files, int32_t flags, void* options);
    Result (*SccCheckout)(void* context, void* window, int32_t count, const char** files, const char* comment,
                          int32_t flags, void* options);
    Result (*SccUncheckout)(void* context, void* window, int32_t count, const char** files, int32_t flags,
                            void* options);
    Result (*SccCheckin)(void* context, void* window, int32_t count, const char** files, const char* comment,
                         int32_t flags, void* options);
    // Here flags is a pointer, unlike in the other file commands: it holds one value per file and
    // needs count elements.
    Result (*SccAdd)(void* context, void* window, int32_t count, const char** files, const char* comment,
                     int32_t* flags, void* options);
    Result (*SccRemove)(void* context, void* window, int32_t count, const char** files, const char* comment,
                        int32_t flags, void* options);
    Result (*SccRename)(void* context, void* window, const char* oldName, const char* newName);
    Result (*SccDiff)(void* context, void* window, const char* file, int32_t flags, void* options);
    Result (*SccHistory)(void* context, void* window, int32_t count, const char** files, int32_t flags, void* options);
    Result (*SccProperties)(void* context, void* window, const char* file);
    // status receives one mask per file, so it too needs room for count elements.
    Result (*SccQueryInfo)(void* context, int32_t count, const char** files, int32_t* status);
    Result (*SccPopulateList)(void* context, int32_t command, int32_t count, const char** files, void* populate,
                              void* caller, int32_t* status, int32_t flags);
    // Reports one file per call; eventsRemaining tells the caller whether to call again.
    Result (*SccGetEvents)(void* context, char* file, int32_t* status, int32_t* eventsRemaining);
    Result (*SccRunScc)(void* context, void* window, int32_t count, const char** files);
    Result (*SccGetCommandOptions)(void* context, void* window, int32_t command, void** options);
    Result (*SccAddFromScc)(void* context, void* window, int32_t* count, char*** files);
    Result (*SccSetOption)(void* context, int32_t option, int32_t value);
};

// The entry names, in the order they are resolved.
inline constexpr const char* kEntryNames[] = {
    "SccGetVersion", "SccInitialize", "SccUninitialize",      "SccOpenProject", "SccCloseProject", "SccGetProjPath",
    "SccGet",        "SccCheckout",   "SccUncheckout",        "SccCheckin",     "SccAdd",          "SccRemove",
    "SccRename",     "SccDiff",       "SccHistory",           "SccProperties",  "SccQueryInfo",    "SccPopulateList",
    "SccGetEvents",  "SccRunScc",     "SccGetCommandOptions", "SccAddFromScc",  "SccSetOption",
};
// With 8-byte pointers both sides are 23 * 8 = 184. This catches a name or member added on one
// side only, but not a changed order.
static_assert(sizeof(kEntryNames) / sizeof(kEntryNames[0]) * sizeof(void (*)()) == sizeof(Entries));

// The name of a result code as the interface publishes it; "UNKNOWN = n" for others.
const char* ResultName(Result result, char (&buffer)[32]);

}  // namespace PgScc
