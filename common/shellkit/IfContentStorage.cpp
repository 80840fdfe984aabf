/*
 * Reads and writes small typed values in XML nodes that LevelNode picks by level number. The
 * public overloads only fix the value type and forward to two private templates, so a change to
 * where values live belongs in LevelNode and a change to the search order in RestoreValue. Nodes
 * are looked up again on each access and never cached, so a new window identity takes effect with
 * the next call.
 */
#include "common/shellkit/IfContentStorage.h"

#include "platform/xmlkit/PxXmlTree.h"

IfContentStorage::IfContentStorage(const char* name, PxXmlNode windowNode, PxXmlNode secondNode, int startLevel)
    : startLevel_(startLevel), name_(name ? name : ""), window_(windowNode), second_(secondNode)
{
}

IfContentStorage::~IfContentStorage() = default;

PxXmlNode IfContentStorage::IdentityRoot()
{
    // Built on the first call and shared by the whole process, so storages whose windows carry the
    // same identity meet in the same child node.
    static PxXmlTree tree("TabData");
    return tree.Root();
}

PxXmlNode IfContentStorage::LevelNode(int level) const
{
    switch (level) {
    case 1: {
        std::string identity;
        // Without an identity there is no child to name; the null node makes a restore move on to
        // level 2.
        if (!window_.GetValue("Identity", identity))
            return {};
        return IdentityRoot().FirstChild(identity);
    }
    case 2:
        return window_.GetChild("Session");
    case 3:
        return second_.FirstChild(name_);
    default:
        return {};
    }
}

// The body can stay in this source file because only the overloads below instantiate it.
template <typename T>
bool IfContentStorage::SaveValue(int level, const char* key, const T& value)
{
    // The start level is not consulted: with start 3, a value saved at level 1 goes to that node,
    // but Restore does not look there.
    LevelNode(level).SetValue(key ? key : "", value);
    return true;
}

template <typename T>
bool IfContentStorage::RestoreValue(const char* key, T& out, const T& fallback)
{
    // A start below 1 counts as 1, and one above 3 skips the loop. Start 2 tries the session, then
    // the named child.
    for (int level = startLevel_ < 1 ? 1 : startLevel_; level <= 3; ++level) {
        PxXmlNode node = LevelNode(level);
        if (node && node.GetValue(key ? key : "", out))
            return true;
    }
    // Assigned after the loop, so out holds the fallback whatever the failed lookups left in it.
    out = fallback;
    return false;
}

bool IfContentStorage::Save(int level, const char* key, int value) { return SaveValue(level, key, value); }
bool IfContentStorage::Save(int level, const char* key, unsigned int value) { return SaveValue(level, key, value); }
bool IfContentStorage::Save(int level, const char* key, unsigned short value) { return SaveValue(level, key, value); }
bool IfContentStorage::Save(int level, const char* key, int64_t value) { return SaveValue(level, key, value); }
bool IfContentStorage::Save(int level, const char* key, bool value) { return SaveValue(level, key, value); }
bool IfContentStorage::Save(int level, const char* key, const std::string& value)
{
    return SaveValue(level, key, std::string_view(value));
}

bool IfContentStorage::Restore(const char* key, int& out, int fallback) { return RestoreValue(key, out, fallback); }
bool IfContentStorage::Restore(const char* key, unsigned int& out, unsigned int fallback)
{
    return RestoreValue(key, out, fallback);
}
bool IfContentStorage::Restore(const char* key, unsigned short& out, unsigned short fallback)
{
    return RestoreValue(key, out, fallback);
}
bool IfContentStorage::Restore(const char* key, int64_t& out, int64_t fallback)
{
    return RestoreValue(key, out, fallback);
}
bool IfContentStorage::Restore(const char* key, bool& out, bool fallback) { return RestoreValue(key, out, fallback); }
bool IfContentStorage::Restore(const char* key, std::string& out, const std::string& fallback)
{
    return RestoreValue(key, out, fallback);
}

bool IfContentStorage::GetXmlNode(int level, PxXmlNode& out)
{
    if (level < startLevel_)
        return false;
    // Only the lower bound is checked: level 4 also returns true, with a null node.
    out = LevelNode(level);
    return true;
}
