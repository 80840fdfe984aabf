/*
 * Holds the names of switched-off questions in one set shared by all Category objects, so two
 * categories with the same name answer alike. Changes stay in memory until Save writes the count
 * and the names. Restore merges the stored names into the set without clearing it first.
 */
#include "ide/framework/gui/IfDontAskMgr.h"

#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"

namespace {

std::set<std::string>& Hidden()
{
    static std::set<std::string> hidden;
    return hidden;
}

constexpr const char* kSection = "DontAskAgain";
constexpr const char* kKey = "hidden";

}  // namespace

bool IfDontAskMgr::Category::ShouldAsk() const { return !Hidden().count(name_); }

void IfDontAskMgr::Category::SetShouldAsk(bool ask)
{
    if (ask)
        Hidden().erase(name_);
    else
        Hidden().insert(name_);
}

void IfDontAskMgr::Save()
{
    IfPersistentStorage* global = IfPersistentStorage::GetStorage("Global");
    if (!global)
        return;
    IfPerOStream out(*global, kSection, kKey);
    if (!out.IsGood())
        return;
    out << static_cast<unsigned>(Hidden().size());
    for (const std::string& name : Hidden())
        out << name;
}

void IfDontAskMgr::Restore()
{
    IfPersistentStorage* global = IfPersistentStorage::GetStorage("Global");
    if (!global)
        return;
    IfPerIStream in(*global, kSection, kKey);
    unsigned count = 0;
    in >> count;
    for (unsigned i = 0; i < count && in.IsGood(); ++i) {
        std::string name;
        in >> name;
        // A failed read drops that name and ends the loop at its next test, so names read earlier
        // are kept.
        if (in.IsGood())
            Hidden().insert(name);
    }
}

void IfDontAskMgr::ResetAll() { Hidden().clear(); }
