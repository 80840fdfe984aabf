/*
 * Holds the log options in one lazily made instance that loads them in its constructor and stores
 * them in its destructor, so changes reach the storage only through Release.
 */
#include "ide/logview/IlLogOptionsMgr.h"

#include "common/shellkit/IfPersistentStorage.h"

namespace {

constexpr const char* kSection = "Log";

// Gives out the pointer itself by reference, so Instance can fill it and Release can clear it; a
// later Instance call then loads afresh.
IlLogOptionsMgr*& Current()
{
    static IlLogOptionsMgr* current = nullptr;
    return current;
}

}  // namespace

IlLogOptionsMgr& IlLogOptionsMgr::Instance()
{
    if (!Current())
        Current() = new IlLogOptionsMgr;
    return *Current();
}

void IlLogOptionsMgr::Release()
{
    delete Current();
    Current() = nullptr;
}

IlLogOptionsMgr::IlLogOptionsMgr()
{
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    unsigned long value = 0;
    // The filter passes through 32 unsigned bits both ways, so a negative value survives: -1 is
    // stored as 4294967295 and read back as -1.
    if (storage.Load(kSection, "BuildMessageFilter", value))
        filter_ = static_cast<int>(static_cast<uint32_t>(value));
    if (storage.Load(kSection, "BuildLogEnabled", value))
        enabled_ = value != 0;
    // A stored value above 1 is ignored and the default 0 stays.
    if (storage.Load(kSection, "BuildLogOption", value) && value <= 1)
        option_ = static_cast<int>(value);
    storage.Load(kSection, "BuildLogFilename", filename_);
}

IlLogOptionsMgr::~IlLogOptionsMgr()
{
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    storage.Store(kSection, "BuildMessageFilter", static_cast<unsigned long>(static_cast<uint32_t>(filter_)));
    storage.Store(kSection, "BuildLogEnabled", static_cast<unsigned long>(enabled_ ? 1 : 0));
    storage.Store(kSection, "BuildLogOption", static_cast<unsigned long>(option_));
    storage.Store(kSection, "BuildLogFilename", filename_);
}

void IlLogOptionsMgr::SetMessageFilter(int filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    // Sent after the member is set, so a handler that reads MessageFilter sees the new value.
    GeEvent<IlLogOptionsEvent>::Notify({0});
}

void IlLogOptionsMgr::SetLogOption(int option)
{
    if (option == 0 || option == 1)
        option_ = option;
}
