/*
 * Ties a stored number to an object's lifetime: the constructor reads it, callers change the
 * public value in memory, and the destructor writes it out.
 */
#include "ide/projectmanager/gui/PgPersistentValue.h"

#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"

PgPersistentValue::PgPersistentValue(IfPersistentStorage& storage, std::string section, std::string key,
                                     uint32_t defaultValue)
    : value(defaultValue), storage_(storage), key_(std::move(key)), section_(std::move(section))
{
    std::string text;
    // This load only tests that the key exists; the number itself is parsed by the stream below.
    if (!storage_.Load(section_.c_str(), key_.c_str(), text))
        return;
    unsigned int read = defaultValue;
    IfPerIStream in(storage_, section_.c_str(), key_.c_str());
    in >> read;
    // Text that does not parse leaves the default in place.
    if (in.IsGood())
        value = read;
}

PgPersistentValue::~PgPersistentValue()
{
    if (noWriteBack)
        return;
    IfPerOStream out(storage_, section_.c_str(), key_.c_str());
    out << static_cast<unsigned int>(value);
}

PgPersistentValue& PgReloadLastWorkspaceValue()
{
    static PgPersistentValue value(IfPersistentStorage::GetGlobalOptionStorage(), "ProjectManager",
                                   "ReloadLastWorkspace", 0);
    return value;
}
