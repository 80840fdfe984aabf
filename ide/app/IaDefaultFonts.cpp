/*
 * Keeps one fixed and one proportional font as stored descriptions, turns them into Qt fonts and
 * hands those to the font database. Load must run first: it reads both descriptions or falls back
 * to the language's defaults, then builds and publishes the fonts. The options page edits copies
 * of the descriptions, and only its OK brings them back, saves them and publishes again. MakeFont
 * is the single way from a description to a font, so its replacement rule holds for stored,
 * default and chosen fonts alike.
 */
#include "ide/app/IaDefaultFonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "common/resources/ResFormat.h"
#include "common/shellkit/IfLanguage.h"
#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/app/IaResources.h"
#include "ide/framework/gui/IfFileDialog.h"

namespace {

constexpr const char* kSection = "Common";
constexpr uint8_t kFixedModern = 0x31, kVariableModern = 0x32, kVariableSwiss = 0x22;
// The limit counts bytes of UTF-8, not characters: a Japanese letter usually takes three of them.
constexpr size_t kMaxFace = 31;

void Write(IfPerOStream& out, const IaFontDescription& d)
{
    // The order of the fields is the stored format. Read must take them back in the same order,
    // and a change here makes settings already saved unreadable or wrong.
    out << d.height << d.width << d.escapement << d.orientation << d.weight;
    for (uint8_t b : {d.italic, d.underline, d.strikeOut, d.charSet, d.outPrecision, d.clipPrecision, d.quality, d.pitchAndFamily})
        out << static_cast<unsigned>(b);
    out << d.faceName;
}

bool Read(IfPerIStream& in, IaFontDescription& d)
{
    in >> d.height >> d.width >> d.escapement >> d.orientation >> d.weight;
    // The small fields are stored as whole unsigned numbers, so each is read into a wider variable
    // and then narrowed to 8 bits.
    for (uint8_t* b : {&d.italic, &d.underline, &d.strikeOut, &d.charSet, &d.outPrecision, &d.clipPrecision, &d.quality, &d.pitchAndFamily}) {
        unsigned value = 0;
        in >> value;
        *b = static_cast<uint8_t>(value);
    }
    in >> d.faceName;
    if (d.faceName.size() > kMaxFace)
        d.faceName.resize(kMaxFace);
    return in.IsGood();
}

std::string Upper(std::string text)
{
    // The lambda takes an unsigned char because toupper is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The system's default fixed font, which "Fixedsys" stands for.
QString DefaultFixedFamily()
{
    const QStringList families = QFontDatabase::families();
    if (families.contains("DejaVu Sans Mono"))
        return "DejaVu Sans Mono";
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

}  // namespace

IaDefaultFonts& IaDefaultFonts::Instance()
{
    static IaDefaultFonts fonts;
    return fonts;
}

// The language is compared without regard to case, so "jpn" and "JPN" both select "Fonts_JPN".
std::string IaDefaultFonts::SettingsKey() { return Upper(IfGetCurrentLanguage()) == "JPN" ? "Fonts_JPN" : "Fonts"; }

std::string IaDefaultFonts::JapaneseFixedFace()
{
    // The search runs once per process; a font installed later is not noticed until the next
    // start.
    static const std::string face = [] {
        const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
        for (const char* name : {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝", "MS Gothic", "MS PGothic", "MS Mincho", "MS PMincho"})
            if (families.contains(QString::fromUtf8(name)))
                return std::string(name);
        return families.isEmpty() ? DefaultFixedFamily().toStdString() : families.front().toStdString();
    }();
    return face;
}

IaFontDescription IaDefaultFonts::Defaults(bool fixed, const std::string& language)
{
    IaFontDescription d;
    // A negative height is the character height in pixels. At 96 dots per inch, 13 pixels are 13 x
    // 72 / 96 = 9.75, which the page shows as 10 points.
    d.height = -13;
    d.weight = 400;
    d.outPrecision = 3;
    d.clipPrecision = 2;
    d.quality = 1;
    if (Upper(language) == "JPN") {
        d.charSet = kShiftJisCharset;
        d.pitchAndFamily = fixed ? kFixedModern : kVariableModern;
        const std::string face = fixed ? JapaneseFixedFace() : "MS UI Gothic";
        // A face name over the limit is dropped whole instead of being cut to a name that no font
        // has. MakeFont then turns the empty name into the Fixedsys replacement.
        d.faceName = face.size() > kMaxFace ? std::string() : face;
    } else {
        d.pitchAndFamily = fixed ? kFixedModern : kVariableSwiss;
        d.faceName = fixed ? "DejaVu Sans Mono" : "DejaVu Sans";
    }
    return d;
}

QFont IaDefaultFonts::MakeFont(const IaFontDescription& description, IaFontDescription* used)
{
    IaFontDescription d = description;
    // The replacement discards the whole description, not just the face: size, weight, italic and
    // underline of the request are lost too.
    if (d.faceName.empty() || d.charSet == kSymbolCharset) {
        d = {};
        d.height = -15;
        d.weight = 400;
        d.outPrecision = 1;
        d.clipPrecision = 2;
        d.quality = 1;
        d.pitchAndFamily = kFixedModern;
        d.faceName = kFixedsys;
    }
    // Reported before the family is resolved, so the caller sees "Fixedsys" and not the name of
    // the system font that stands for it.
    if (used)
        *used = d;
    QFont font(d.faceName == kFixedsys ? DefaultFixedFamily() : QString::fromStdString(d.faceName));
    // The sign of the height is ignored, and 0 becomes 1 because Qt accepts only pixel sizes above
    // 0.
    font.setPixelSize(std::max(1, std::abs(d.height)));
    // The weights count alike (400 normal, 700 bold); 0 is the default weight.
    font.setWeight(static_cast<QFont::Weight>(d.weight > 0 ? std::clamp(d.weight, 1, 1000) : 400));
    font.setItalic(d.italic != 0);
    font.setUnderline(d.underline != 0);
    font.setStrikeOut(d.strikeOut != 0);
    // The low four bits hold the pitch: 0x31 gives 1 and asks for a fixed pitch, while 0x32 and
    // 0x22 give 2 and do not.
    if ((d.pitchAndFamily & 0x0F) == 1)
        font.setFixedPitch(true);
    return font;
}

IaFontDescription IaDefaultFonts::Describe(const QFont& font, const IaFontDescription& base)
{
    // What a QFont does not report, such as character set, quality and pitch, is carried over from
    // the base.
    IaFontDescription d = base;
    const QFontInfo info(font);
    d.faceName = font.family().toStdString().substr(0, kMaxFace);
    // A font sized in points reports a pixel size of -1, so the size then comes from the font that
    // Qt resolved.
    d.height = -(font.pixelSize() > 0 ? font.pixelSize() : info.pixelSize());
    d.weight = std::clamp(static_cast<int>(font.weight()), 1, 1000);
    d.italic = font.italic();
    d.underline = font.underline();
    d.strikeOut = font.strikeOut();
    return d;
}

void IaDefaultFonts::Load()
{
    bool read = false;
    {
        // The inner block closes this stream before Save below deletes and rewrites the same key.
        IfPerIStream in(IfPersistentStorage::GetGlobalOptionStorage(), kSection, SettingsKey().c_str());
        // Both records are read into locals first, so a record that breaks off halfway never
        // leaves one stored font paired with one default.
        IaFontDescription fixed, proportional;
        if (in.IsGood() && Read(in, fixed) && Read(in, proportional)) {
            fixed_ = fixed;
            proportional_ = proportional;
            read = true;
        }
    }
    if (!read) {
        fixed_ = Defaults(true, IfGetCurrentLanguage());
        proportional_ = Defaults(false, IfGetCurrentLanguage());
    }
    fixedFont_ = MakeFont(fixed_);
    proportionalFont_ = MakeFont(proportional_);
    if (!read)
        Save();
    Publish();
}

void IaDefaultFonts::Save() const
{
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    // The old value is removed before the stream opens, and the fixed font is written first
    // because Load reads it first.
    storage.DeleteKey(kSection, SettingsKey().c_str());
    IfPerOStream out(storage, kSection, SettingsKey().c_str());
    Write(out, fixed_);
    Write(out, proportional_);
}

void IaDefaultFonts::Publish()
{
    // The database is given the addresses of members. They belong to the static instance and so
    // stay valid until the process ends.
    IfFontDb::SetFont("DefaultFixed", &fixedFont_);
    IfFontDb::SetFont("DefaultProportional", &proportionalFont_);
}

void IaDefaultFonts::SetFixed(const IaFontDescription& description)
{
    // An equal description keeps the present font. Neither setter saves or publishes; OnOK does
    // both after calling them.
    if (description == fixed_)
        return;
    fixed_ = description;
    fixedFont_ = MakeFont(fixed_);
}

void IaDefaultFonts::SetProportional(const IaFontDescription& description)
{
    if (description == proportional_)
        return;
    proportional_ = description;
    proportionalFont_ = MakeFont(proportional_);
}

// ---- page

IaCommonFontsPage::IaCommonFontsPage()
    : IaHelpPage("Fonts", "IDE_PAGE_COMMONFONT"), fixed_(IaDefaultFonts::Instance().Fixed()),
      proportional_(IaDefaultFonts::Instance().Proportional())
{
    setObjectName("260");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("&Fixed width font:", this), 0, 0);
    auto* fixed = new QLabel(this);
    // ShowTexts looks up both labels by object name and uses the result unchecked, so the names
    // must match there and the labels must exist before it runs.
    fixed->setObjectName("268");
    layout->addWidget(fixed, 1, 0);
    auto* chooseFixed = new QPushButton("...", this);
    chooseFixed->setObjectName("266");
    layout->addWidget(chooseFixed, 1, 1);
    layout->addWidget(new QLabel("&Proportional width font:", this), 2, 0);
    auto* proportional = new QLabel(this);
    proportional->setObjectName("269");
    layout->addWidget(proportional, 3, 0);
    auto* chooseProportional = new QPushButton("...", this);
    chooseProportional->setObjectName("267");
    layout->addWidget(chooseProportional, 3, 1);
    layout->setRowStretch(4, 1);
    connect(chooseFixed, &QPushButton::clicked, this, [this] { Browse(true); });
    connect(chooseProportional, &QPushButton::clicked, this, [this] { Browse(false); });
    ShowTexts();
}

// The minus sign makes the usual negative height positive: -16 at 96 dots per inch gives 12. The
// resolution is raised to at least 1 to avoid dividing by zero.
std::string IaCommonFontsPage::FontText(const IaFontDescription& description, int dotsPerInch)
{
    // -(height x 72 / dpi), rounded.
    const int points = static_cast<int>(std::lround(-static_cast<double>(description.height) * 72.0 / std::max(1, dotsPerInch)));
    return ResFormatStr(ResFormat(IaRes::kStrFontText) % description.faceName % points);
}

void IaCommonFontsPage::ShowTexts()
{
    const int dpi = logicalDpiY();
    findChild<QLabel*>("268")->setText(QString::fromStdString(FontText(fixed_, dpi)));
    findChild<QLabel*>("269")->setText(QString::fromStdString(FontText(proportional_, dpi)));
}

void IaCommonFontsPage::Choose(bool fixed, const QFont& font)
{
    IaFontDescription& d = fixed ? fixed_ : proportional_;
    IaFontDescription used;
    // The font built here is thrown away; the call serves to learn which description results, so
    // the page shows and later saves the replacement if there was one.
    IaDefaultFonts::MakeFont(IaDefaultFonts::Describe(font, d), &used);
    d = used;
    ShowTexts();
}

void IaCommonFontsPage::Browse(bool fixed)
{
    IaFontDescription start = fixed ? fixed_ : proportional_;
    // The chooser opens with normal weight and upright style whatever the current font has. Only
    // this copy changes, so Cancel leaves the page's font as it was.
    start.weight = 400;
    start.italic = 0;
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, IaDefaultFonts::MakeFont(start), this, QString(),
                                              fixed ? QFontDialog::MonospacedFonts : QFontDialog::FontDialogOptions());
    if (ok)
        Choose(fixed, chosen);
}

void IaCommonFontsPage::OnOK()
{
    IaDefaultFonts& fonts = IaDefaultFonts::Instance();
    // Both fonts are set before saving, because Save writes the two records together.
    fonts.SetFixed(fixed_);
    fonts.SetProportional(proportional_);
    fonts.Save();
    fonts.Publish();
}
