#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "ToolUtil/general/GeEvent.h"
#include "platform/xmlkit/PxXmlNode.h"

class DkType;

// The display formats users chose in the expression windows, remembered per kind of row for the
// whole module: a format per structure member (type name, "-", member name), per array type's
// elements, per window root (with its show-as code) and per row path. The member and root
// dictionaries carry over from one debug run to the next in the desktop's static section; the
// others last as long as the module. GUI thread only.
class DgFormatDict {
public:
    struct Entry {
        std::int32_t format = 0;  // 0 = default
        std::int32_t showAs = 0;  // 0 = none
    };
    using Filter = std::function<bool(const std::string& key)>;

    virtual ~DgFormatDict() = default;
    virtual void SetFormat(const std::string& key, std::int32_t format);
    virtual std::int32_t GetFormat(const std::string& key) const;
    virtual void SetShowAs(const std::string& key, std::int32_t showAs);
    virtual std::int32_t GetShowAs(const std::string& key) const;
    // Below `section`: Watch/Format/<name>/Fmt (Key, Value, ShowAs). Saving replaces the node's
    // children by the entries (in key order) that pass the filter and hold anything; loading
    // adds or replaces the file's entries that pass it and keeps the others.
    virtual void Save(const PxXmlNode& section, const std::string& name, const Filter& filter) const;
    virtual void Load(const PxXmlNode& section, const std::string& name, const Filter& filter);

    // The two saved dictionaries from and to the desktop's current static section: loaded
    // once (when an expression list view is made), saved when debugging ends, so that the next
    // view loads them again.
    static void LoadAll();
    static void SaveAll();
    // The same on a given section, for tests and for the module's end.
    static void LoadAllFrom(const PxXmlNode& section);
    static void SaveAllTo(const PxXmlNode& section);

    const std::map<std::string, Entry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }

private:
    std::map<std::string, Entry> entries_;
};

// The structure-member dictionary: keys are the structure type's name, "-" and the member.
class DgStructFormatDict : public DgFormatDict {
public:
    std::int32_t GetMemberFormat(const DkType& structure, const std::string& member) const;
    void SetMemberFormat(const DkType& structure, const std::string& member, std::int32_t format);
};

// Broadcast with the new format when a shared format changed: every expression window redraws.
struct DgExprDictFormatEvent {
    std::int32_t format = 0;
};

std::int32_t DgGetMemberFormat(const DkType& structure, const std::string& member);
void DgSetMemberFormat(const DkType& structure, const std::string& member, std::int32_t format);
std::int32_t DgGetElementFormat(const DkType& array);
void DgSetElementFormat(const DkType& array, std::int32_t format);
std::int32_t DgGetWatchFormat(const std::string& path);
void DgSetWatchFormat(const std::string& path, std::int32_t format);
std::int32_t DgGetWatchShowAs(const std::string& path);
void DgSetWatchShowAs(const std::string& path, std::int32_t showAs);
std::int32_t DgGetPathFormat(const std::string& path);
void DgSetPathFormat(const std::string& path, std::int32_t format);

// The paths of expanded rows and the more keys (path + "[MOL]") of expanded chunks, for the
// whole module: a row expanded once is expanded again in every window that shows its path.
bool DgIsPathExpanded(const std::string& path);
void DgRememberExpandedPath(const std::string& path);
void DgForgetExpandedPath(const std::string& path);

// The filters of the saved dictionaries: Watch window roots only, and members of structures the
// loaded program has whose type is scalar.
bool DgIsWatchWindowKey(const std::string& key);
bool DgIsKnownStructMember(const std::string& key);

// The module's dictionaries and path set, emptied (the module's end, and tests).
void DgResetFormatDictionaries();
// The dictionaries themselves, for tests.
DgStructFormatDict& DgStructMemberFormats();
DgFormatDict& DgWatchFormats();
