#pragma once
#include <cstdint>
#include <string>

#include <QFont>

#include "ide/app/IaHelpPage.h"

// A font as the settings describe it (the system's logical-font record).
struct IaFontDescription {
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0, outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::string faceName;  // at most 31 characters

    bool operator==(const IaFontDescription&) const = default;
};

// The IDE's two default fonts, fixed (editors, logs) and proportional (tabs, lists): kept in
// "Common"/"Fonts" of the Global settings ("Fonts_JPN" while the language is Japanese), made
// for the language when nothing is stored, and published to the font database as
// "DefaultFixed" and "DefaultProportional". A font that cannot be made, or a symbol font, is
// replaced by "Fixedsys", which is the system's default fixed font here.
class IaDefaultFonts {
public:
    static constexpr uint8_t kSymbolCharset = 2, kShiftJisCharset = 128;
    static constexpr const char* kFixedsys = "Fixedsys";

    // The record of the process.
    static IaDefaultFonts& Instance();

    // Reads the stored fonts (the language's defaults, saved at once, when none can be read)
    // and publishes them.
    void Load();
    void Save() const;
    void Publish();

    const IaFontDescription& Fixed() const { return fixed_; }
    const IaFontDescription& Proportional() const { return proportional_; }
    const QFont& FixedFont() const { return fixedFont_; }
    const QFont& ProportionalFont() const { return proportionalFont_; }
    // Takes a description (recreating its font when it differs).
    void SetFixed(const IaFontDescription& description);
    void SetProportional(const IaFontDescription& description);

    // The key of the current language.
    static std::string SettingsKey();
    static IaFontDescription Defaults(bool fixed, const std::string& language);
    // The font of a description, or the Fixedsys replacement; `used` receives what was made.
    static QFont MakeFont(const IaFontDescription& description, IaFontDescription* used = nullptr);
    // The description a font object reports.
    static IaFontDescription Describe(const QFont& font, const IaFontDescription& base);
    // The Japanese fixed font: the first of the usual families installed, else the first
    // Japanese family, else the default fixed font.
    static std::string JapaneseFixedFace();

private:
    IaFontDescription fixed_, proportional_;
    QFont fixedFont_, proportionalFont_;
};

// The fonts page of the options dialog: the two default fonts, each with its chooser.
class IaCommonFontsPage : public IaHelpPage {
public:
    IaCommonFontsPage();
    // "DejaVu Sans Mono, 10 pt" as controls 268 and 269 show it.
    static std::string FontText(const IaFontDescription& description, int dotsPerInch);
    // Replaces a font of the page as the chooser's OK does.
    void Choose(bool fixed, const QFont& font);
    void OnOK() override;
    const IaFontDescription& Fixed() const { return fixed_; }

private:
    void ShowTexts();
    void Browse(bool fixed);

    IaFontDescription fixed_, proportional_;
};
