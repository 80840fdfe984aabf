#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"

class IfPersistentStorage;

// The editor's base font as the settings keep it (the fields of a logical font record).
struct EdLogFont {
    int32_t height = -12, width = 0, escapement = 0, orientation = 0, weight = 400;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    uint8_t outPrecision = 3, clipPrecision = 2, quality = 1, pitchAndFamily = 49;
    std::string face = "Courier New";  // at most 31 characters
    bool operator==(const EdLogFont&) const = default;
};

// One text style: its look and colour; FLAG is cleared whenever the style's font is dropped.
struct EdTextStyle {
    uint8_t flag = 0;
    int32_t weight = 400;  // 400 normal, 700 bold
    uint8_t italic = 0;    // 0 or 255
    uint32_t colour = 0;   // 0x00BBGGRR
    bool automatic = false;  // follows the system's window text colour
    bool operator==(const EdTextStyle&) const = default;
};

// The editor's fonts and colours: the base font, fifteen text styles (0 plain, 1 to 14 the
// analysers' token kinds) and the background. Kept in the section "scribepad" of the global
// option storage ("Fonts", "FontsEx", "Font0" ... "Font14"; a Japanese user interface has keys
// of its own); an earlier layout that kept the styles inside "Fonts" is read and converted.
class EdEditorFontInfo {
public:
    static constexpr int kStyles = 15;
    struct SettingsChanged {};
    using SettingsChangedEvent = GeEvent<SettingsChanged>;

    explicit EdEditorFontInfo(bool japanese = false);
    // The face a Japanese user interface starts with, found once per process among the
    // installed fonts (empty: the record's default face).
    static void SetJapaneseFace(const std::string& face);
    bool operator==(const EdEditorFontInfo&) const = default;

    void SetDefaultStyles();
    // Defaults, then the current layout, else the earlier one (written back at once in the
    // current layout), else the defaults again. False when neither layout was read.
    bool Load(IfPersistentStorage& storage);
    void Store(IfPersistentStorage& storage) const;
    // Every automatic colour takes the system's current one.
    void RefreshSystemColours(uint32_t windowText, uint32_t window);

    const EdLogFont& BaseFont() const { return base_; }
    void SetBaseFont(const EdLogFont& font);
    const EdTextStyle& Style(int index) const { return styles_[index]; }
    void SetColour(int index, uint32_t colour, bool automatic);
    void SetLook(int index, int32_t weight, uint8_t italic);
    uint32_t Background() const { return background_; }
    bool AutoBackground() const { return autoBackground_; }
    void SetBackground(uint32_t colour, bool automatic);
    bool Japanese() const { return japanese_; }

    // The key of style N: "Font%d", or "Font%d_JPN" for styles 9, 10 and 14 on a Japanese
    // user interface.
    std::string StyleKey(int n) const;

private:
    bool LoadCurrent(IfPersistentStorage& storage);
    bool LoadEarlier(IfPersistentStorage& storage);

    bool japanese_;
    EdLogFont base_;
    EdTextStyle styles_[kStyles];
    uint32_t background_ = 0xFFFFFF;
    bool autoBackground_ = true;
};

// The face a Japanese user interface starts with, from the families of the Japanese character
// set in the order the system reports them: the first of the usual Japanese faces (by their
// Japanese names, then their English ones) that is installed, else the first family reported;
// empty when there is none or when the name has 32 characters or more.
std::wstring EdChooseJapaneseFace(const std::vector<std::wstring>& installed);

// The process's fonts and colours, built with their defaults on first use.
EdEditorFontInfo& EdGetFontInfo();
