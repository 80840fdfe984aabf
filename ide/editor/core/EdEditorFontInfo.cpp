/*
 * Holds the editor's base font, text styles and background colour and moves them to and from the
 * option storage. Load sets defaults, tries the current layout, then the earlier one, which it
 * stores back in the current form. A stream is opened on one key and its fields follow in a fixed
 * order, so the reading chains and Store's writing chains must change together. The Japanese flag
 * given at construction decides the keys, the starting character set and some italics.
 */
#include "ide/editor/core/EdEditorFontInfo.h"

#include <algorithm>

#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"

namespace {

// Byte-sized fields go through the streams as numbers: the streams' own byte form is a
// character.
struct Byte {
    // A reference, so a Byte passed by value still writes into the caller's field.
    uint8_t& value;
};
IfPerIStream& operator>>(IfPerIStream& in, Byte b)
{
    int value = b.value;
    in >> value;
    // Keeps the low eight bits: a stored 300 becomes 44.
    b.value = static_cast<uint8_t>(value);
    return in;
}
int N(uint8_t value) { return value; }

constexpr const char* kSection = "scribepad";
// Blue is the high byte and red the low one: kViolet is blue 255, green 0, red 150.
constexpr uint32_t kBlue = 0xFF0000, kGreen = 0x009600, kRed = 0x0000FF, kViolet = 0xFF0096, kDarkBlue = 0xA00000;

struct DefaultStyle {
    uint32_t colour;  // 0: the system text colour
    int32_t weight;
    int italic;       // 0 no, 1 yes, 2 yes except on a Japanese user interface
};
// Indexed by style number. The rows with italic 2 are styles 9, 10 and 14, the same ones StyleKey
// gives a separate Japanese key, so change both places together.
constexpr DefaultStyle kDefaults[EdEditorFontInfo::kStyles] = {
    {0, 400, 0},      {0, 700, 0},      {0, 400, 0},         {kBlue, 400, 0},     {kBlue, 400, 0},
    {kGreen, 400, 0}, {kRed, 400, 0},   {kViolet, 400, 0},   {kViolet, 400, 0},   {kBlue, 400, 2},
    {kDarkBlue, 400, 2}, {kDarkBlue, 400, 1}, {kDarkBlue, 400, 1}, {0, 700, 0}, {kDarkBlue, 400, 2},
};

}  // namespace

EdEditorFontInfo& EdGetFontInfo()
{
    // Built with the default argument, so it starts as the non-Japanese variant.
    static EdEditorFontInfo info;
    return info;
}

namespace {
std::string& JapaneseFace()
{
    static std::string face;
    return face;
}
}  // namespace

// Reaches only objects constructed afterwards with the Japanese flag; existing ones keep their
// face.
void EdEditorFontInfo::SetJapaneseFace(const std::string& face) { JapaneseFace() = face; }

std::wstring EdChooseJapaneseFace(const std::vector<std::wstring>& installed)
{
    static const wchar_t* const kUsual[] = {
        L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF",        L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF",
        L"\uFF2D\uFF33 \u660E\u671D",                   L"\uFF2D\uFF33 \uFF30\u660E\u671D",
        L"MS Gothic", L"MS PGothic", L"MS Mincho", L"MS PMincho",
    };
    std::wstring face;
    // The outer loop runs over the preferences, so their order wins over the system's: with MS
    // Mincho reported before MS Gothic, MS Gothic is chosen.
    for (const wchar_t* usual : kUsual) {
        if (std::find(installed.begin(), installed.end(), usual) != installed.end()) {
            face = usual;
            break;
        }
    }
    if (face.empty() && !installed.empty())
        face = installed.front();
    // A name that is too long is dropped, not cut, because a shortened name would no longer name
    // the installed font.
    return face.size() < 32 ? face : std::wstring();
}

EdEditorFontInfo::EdEditorFontInfo(bool japanese) : japanese_(japanese)
{
    if (japanese_) {
        base_.charSet = 128;
        if (!JapaneseFace().empty())
            base_.face = JapaneseFace();
    }
    // Needs japanese_ already set, since the italics depend on it.
    SetDefaultStyles();
}

void EdEditorFontInfo::SetDefaultStyles()
{
    for (int n = 0; n < kStyles; ++n) {
        const DefaultStyle& d = kDefaults[n];
        // Style 9 is therefore italic normally and upright on a Japanese interface, while style 11
        // is italic on both.
        const bool italic = d.italic == 1 || (d.italic == 2 && !japanese_);
        // The values follow the field order of EdTextStyle. A table colour of 0 marks the style
        // automatic, and it stays 0 until RefreshSystemColours supplies the real one.
        styles_[n] = {0, d.weight, static_cast<uint8_t>(italic ? 255 : 0), d.colour, d.colour == 0};
    }
    autoBackground_ = true;
}

std::string EdEditorFontInfo::StyleKey(int n) const
{
    std::string key = "Font" + std::to_string(n);
    // The other twelve styles use the same key on both kinds of interface.
    if (japanese_ && (n == 9 || n == 10 || n == 14))
        key += "_JPN";
    return key;
}

void EdEditorFontInfo::SetBaseFont(const EdLogFont& font)
{
    base_ = font;
    // Only the flags are reset; weights, italics and colours survive a change of base font.
    for (EdTextStyle& style : styles_)
        style.flag = 0;
}

// The index is not checked and must be 0 to 14. With automatic set, the colour given lasts until
// the next RefreshSystemColours. The flag stays, as a colour does not affect the font.
void EdEditorFontInfo::SetColour(int index, uint32_t colour, bool automatic)
{
    styles_[index].colour = colour;
    styles_[index].automatic = automatic;
}

void EdEditorFontInfo::SetLook(int index, int32_t weight, uint8_t italic)
{
    styles_[index].weight = weight;
    styles_[index].italic = italic;
    styles_[index].flag = 0;
}

void EdEditorFontInfo::SetBackground(uint32_t colour, bool automatic)
{
    background_ = colour;
    autoBackground_ = automatic;
}

void EdEditorFontInfo::RefreshSystemColours(uint32_t windowText, uint32_t window)
{
    for (EdTextStyle& style : styles_)
        if (style.automatic)
            style.colour = windowText;
    if (autoBackground_)
        background_ = window;
}

bool EdEditorFontInfo::LoadCurrent(IfPersistentStorage& storage)
{
    // Read into a copy, so a failure in the first key leaves base_ untouched.
    EdLogFont font = base_;
    int count = 0;
    {
        IfPerIStream in(storage, kSection, japanese_ ? "Fonts_JPN" : "Fonts");
        in >> font.height >> font.weight >> Byte{font.outPrecision} >> Byte{font.clipPrecision} >> Byte{font.quality} >> Byte{font.pitchAndFamily} >> font.face >> count;
        if (!!in.Fail())
            return false;
    }
    {
        IfPerIStream in(storage, kSection, japanese_ ? "FontsEx_JPN" : "FontsEx");
        in >> font.width >> font.escapement >> font.orientation >> Byte{font.italic} >> Byte{font.underline} >> Byte{font.strikeOut} >> Byte{font.charSet};
        // This second key is optional: if it cannot be read, loading goes on with what the first
        // key gave.
        if (!in.Fail()) {
            uint32_t background = background_;
            bool automatic = autoBackground_;
            in >> background >> automatic;
            // Colour and automatic flag are taken as a pair or not at all.
            if (!in.Fail()) {
                background_ = background;
                autoBackground_ = automatic;
            }
        }
    }
    if (font.face.size() > 31)
        font.face.resize(31);
    base_ = font;
    // A count above fifteen reads the fifteen styles there are.
    bool all = true;
    // A count of zero or less reads no style and still succeeds.
    for (int n = 0; n < count && n < kStyles; ++n) {
        IfPerIStream in(storage, kSection, StyleKey(n).c_str());
        EdTextStyle style = styles_[n];
        in >> Byte{style.flag} >> style.weight >> Byte{style.italic} >> style.colour >> style.automatic;
        if (!!in.Fail()) {
            all = false;
            // Styles read before the failure, and the base font, have already been replaced; Load
            // undoes that.
            break;
        }
        styles_[n] = style;
    }
    return all;
}

bool EdEditorFontInfo::LoadEarlier(IfPersistentStorage& storage)
{
    IfPerIStream in(storage, kSection, japanese_ ? "Fonts_JPN" : "Fonts");
    EdLogFont font = base_;
    int count = 0;
    in >> font.height >> font.weight >> Byte{font.outPrecision} >> Byte{font.clipPrecision} >> Byte{font.quality} >> Byte{font.pitchAndFamily} >> font.face >> count;
    if (!!in.Fail())
        return false;
    // Works on a copy so that the object changes only once everything has been read.
    EdTextStyle styles[kStyles];
    std::copy(std::begin(styles_), std::end(styles_), styles);
    // The styles follow the count in the same stream. With a count of 3, styles 3 to 14 keep their
    // defaults.
    for (int n = 0; n < count && n < kStyles; ++n) {
        in >> Byte{styles[n].flag} >> styles[n].weight >> Byte{styles[n].italic} >> styles[n].colour;
        // This layout holds no automatic flag, so a colour read from it counts as chosen by the
        // user.
        styles[n].automatic = false;
        if (!!in.Fail())
            return false;
    }
    base_ = font;
    std::copy(std::begin(styles), std::end(styles), styles_);
    return true;
}

bool EdEditorFontInfo::Load(IfPersistentStorage& storage)
{
    SetDefaultStyles();
    // A complete fresh object, because SetDefaultStyles leaves the base font and background colour
    // alone. It clears whatever a failed LoadCurrent left behind before the next attempt.
    const EdEditorFontInfo defaults(japanese_);
    if (LoadCurrent(storage))
        return true;
    *this = defaults;
    if (LoadEarlier(storage)) {
        Store(storage);
        return true;
    }
    *this = defaults;
    return false;
}

void EdEditorFontInfo::Store(IfPersistentStorage& storage) const
{
    {
        // The braces end this stream's life before the next key is opened.
        IfPerOStream out(storage, kSection, japanese_ ? "Fonts_JPN" : "Fonts");
        out << base_.height << base_.weight << N(base_.outPrecision) << N(base_.clipPrecision) << N(base_.quality) << N(base_.pitchAndFamily)
            << base_.face << kStyles;
    }
    {
        IfPerOStream out(storage, kSection, japanese_ ? "FontsEx_JPN" : "FontsEx");
        out << base_.width << base_.escapement << base_.orientation << N(base_.italic) << N(base_.underline) << N(base_.strikeOut)
            << N(base_.charSet) << background_ << autoBackground_;
    }
    for (int n = 0; n < kStyles; ++n) {
        IfPerOStream out(storage, kSection, StyleKey(n).c_str());
        const EdTextStyle& s = styles_[n];
        out << N(s.flag) << s.weight << N(s.italic) << s.colour << s.automatic;
    }
}
