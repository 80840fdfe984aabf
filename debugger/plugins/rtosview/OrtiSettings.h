#pragma once
#include <string>

// The ORTI plug-in's settings, kept per project in the debugger's settings file (an ini
// file) in the section "ORTI-PLUGIN", and plug-in-wide while the plug-in lives.
struct OrtiSettings {
    std::string fileName;    // ORTIFileName
    bool askFile = false;    // ORTIAskFile: ask for the file at every application load
    bool logWarning = true;  // ORTILogWarning: log every failed evaluation
};

OrtiSettings& OrtiCurrentSettings();

// One section of an ini-format file.
class OrtiProfileSection {
public:
    OrtiProfileSection(std::string path, std::string section) : path_(std::move(path)), section_(std::move(section)) {}
    // True, with the text, only when the key holds a text that is not empty.
    bool Read(const std::string& key, std::string& text) const;
    bool Write(const std::string& key, const std::string& text) const;

private:
    std::string path_;
    std::string section_;
};

// Reads the settings from the file (a missing section leaves them as they are: a path only
// replaced by a text that is not empty, the switches true exactly when their text is "1"),
// and writes them back.
void OrtiReadSettings(const std::string& settingsFile, OrtiSettings& settings);
bool OrtiWriteSettings(const std::string& settingsFile, const OrtiSettings& settings);

// The nine texts of the properties dialog for one cell of an ORTI list window.
struct OrtiCellProperties {
    std::string typeName, typeDescription, objectName, attributeName, attributeDescription, kind, ctype, expression,
        value;
};
// Every text starts as the "unknown" text; what the model knows of the object with that
// index of the type and of the attribute in that column (column 1 is the first attribute in
// name order) replaces it.
OrtiCellProperties OrtiCollectCellProperties(const std::string& typeKey, size_t objectIndex, size_t column);
