/*
 * Draws three label and value rows in the source browser's details pane and keeps the pane's
 * height in step with its font. A font change runs through UpdateFonts, which derives the normal
 * and bold fonts and hands WantedHeight to the parent splitter. WantedHeight and paintEvent both
 * take margin and pitch from Metrics, so the height asked for matches the rows drawn.
 */
#include "ide/projectmanager/gui/PgBrowseDetailsView.h"

#include <QFontMetrics>
#include <QPainter>

#include "common/resources/ResString.h"
#include "ide/projectmanager/gui/PgBrowseFactory.h"
#include "ide/projectmanager/gui/PgResources.h"

PgBrowseDetailsView::PgBrowseDetailsView(QWidget* parent) : QWidget(parent)
{
    setObjectName("PgBrowseDetails");
    labels_[0] = ResString(PgRes::kStrBrowseDetailsFullName);
    labels_[1] = ResString(PgRes::kStrBrowseDetailsKind);
    labels_[2] = ResString(PgRes::kStrBrowseDetailsFile);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    UpdateFonts();
}

void PgBrowseDetailsView::SetDetails(bool show, const std::string& value1, const std::string& value2,
                                     const std::string& value3)
{
    show_ = show;
    values_[0] = value1;
    values_[1] = value2;
    values_[2] = value3;
    update();
}

// Margin is a tenth of the bold font's height, but at least 1: height 20 gives margin 2 and pitch
// 24, height 15 gives margin 1 and pitch 17.
void PgBrowseDetailsView::Metrics(int& margin, int& pitch) const
{
    const int h = QFontMetrics(bold_).height();
    const int gap = static_cast<int>(static_cast<float>(h) * 0.1f);
    margin = gap < 2 ? 1 : gap;
    pitch = h + 2 * margin;
}

int PgBrowseDetailsView::WantedHeight() const
{
    int m = 0, p = 0;
    Metrics(m, p);
    // With margin 2 and pitch 24 this is 80: paintEvent leaves three margins above the first row,
    // and one remains below the last.
    return 3 * p + 4 * m;
}

void PgBrowseDetailsView::UpdateFonts()
{
    // The widget's own font stands in when the font database has no such entry.
    normal_ = QWidget::font();
    if (QFont* font = IfFontDb::GetFont("DefaultProportional"))
        normal_ = *font;
    normal_.setWeight(QFont::Normal);
    bold_ = normal_;
    bold_.setWeight(QFont::Bold);
    if (auto* splitter = dynamic_cast<PgBrowseSplitterWnd*>(parentWidget()))
        splitter->SetDetailsHeight(WantedHeight());
    update();
}

void PgBrowseDetailsView::HandleEvent(const IfFontDbEvent& event)
{
    if (event.Type() == IfFontDbEvent::Changed)
        UpdateFonts();
}

void PgBrowseDetailsView::paintEvent(QPaintEvent*)
{
    if (!show_)
        return;
    QPainter painter(this);
    int m = 0, p = 0;
    Metrics(m, p);
    const int y[3] = {3 * m, 3 * m + p, 3 * m + 2 * p};
    painter.setFont(bold_);
    const int w = QFontMetrics(bold_).horizontalAdvance(QString::fromStdString(labels_[1]));
    for (int i = 0; i < 3; ++i)
        painter.drawText(QRect(2 * m, y[i], width(), p), Qt::AlignLeft | Qt::AlignTop,
                         QString::fromStdString(labels_[i]));
    painter.setFont(normal_);
    const int x = 2 * m + w;
    // Keeps the value's width from going negative in a pane narrower than the label column.
    const int right = std::max(x, width() - 1);
    const QFontMetrics metrics(normal_);
    for (int i = 0; i < 3; ++i) {
        const QString value = metrics.elidedText(QString::fromStdString(values_[i]), Qt::ElideMiddle, right - x);
        painter.drawText(QRect(x, y[i], right - x, p), Qt::AlignLeft | Qt::AlignTop, value);
    }
}
