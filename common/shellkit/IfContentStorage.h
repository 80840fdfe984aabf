#pragma once
#include <cstdint>
#include <string>

#include "common/shellkit/IfExport.h"
#include "platform/xmlkit/PxXmlNode.h"

// A key/value view onto the XML nodes of the desktop layout, for windows that keep their
// content there. Values live at three levels, from the most shared to the most specific:
// 1 identity (the child of the process-wide in-memory "TabData" tree named by the window's
// "Identity" value), 2 session (the window node's "Session" child) and 3 the child of the
// second node that has the storage's name. Restore looks from the start level up to level 3.
class SHELLKIT_API IfContentStorage {
public:
    // The hint that a window stores for the desktop about saving its content.
    using SaveContentHint = int;

    IfContentStorage(const char* name, PxXmlNode windowNode, PxXmlNode secondNode, int startLevel);
    virtual ~IfContentStorage();

    void SetMode(int startLevel) { startLevel_ = startLevel; }
    void SetSaveContentHint(SaveContentHint hint) { hint_ = hint; }
    SaveContentHint GetSaveContentHint() const { return hint_; }

    // Writes the value into that level's node; true (a level without a node keeps nothing).
    bool Save(int level, const char* key, int value);
    bool Save(int level, const char* key, unsigned int value);
    bool Save(int level, const char* key, unsigned short value);
    bool Save(int level, const char* key, int64_t value);
    bool Save(int level, const char* key, bool value);
    bool Save(int level, const char* key, const std::string& value);

    // The value of the most shared level from the start level on that has it; otherwise the
    // default, and false.
    bool Restore(const char* key, int& out, int fallback);
    bool Restore(const char* key, unsigned int& out, unsigned int fallback);
    bool Restore(const char* key, unsigned short& out, unsigned short fallback);
    bool Restore(const char* key, int64_t& out, int64_t fallback);
    bool Restore(const char* key, bool& out, bool fallback);
    bool Restore(const char* key, std::string& out, const std::string& fallback);

    // That level's node (null when the level has none); false for a level below the start.
    bool GetXmlNode(int level, PxXmlNode& out);

    // The root element "TabData" of the process-wide identity tree (never written to a file).
    static PxXmlNode IdentityRoot();

private:
    PxXmlNode LevelNode(int level) const;
    template <typename T>
    bool SaveValue(int level, const char* key, const T& value);
    template <typename T>
    bool RestoreValue(const char* key, T& out, const T& fallback);

    int startLevel_;
    std::string name_;
    PxXmlNode window_;
    PxXmlNode second_;
    SaveContentHint hint_ = 0;
};
