/*
 * Paints the tree's icons in code, choosing each by a numeric id from a constant table. A lookup
 * finds the table entry, makes a transparent square pixmap and has the entry's shape painted on
 * it, with optional marks on top. Coordinates are fractions of the icon's size, so one drawing
 * serves every size. Nothing is cached: each call paints a new pixmap, and as with any QPixmap
 * this needs a running GUI application.
 */
#include "ide/projectmanager/gui/PgTreeIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

enum class Shape { Workspace, Project, File, Group, Settings, Dirty, Building, Scc };

// One table entry: a basic shape and colour, plus the marks that tell apart icons sharing them.
struct Icon {
    unsigned id;
    Shape shape;
    // Laid out as 0xAARRGGBB; QColor built from it ignores the alpha byte, so icons are painted
    // opaque.
    QRgb colour;
    bool crossed;  // excluded from the build
    bool stacked;  // multi-file compilation
    char letter;   // source-control state, 0 for none
};

// The ids are in no order, so the lookup goes through the entries one by one, and an id must occur
// once, as the first match wins. Variants differ in their flags alone: 1288 is the plain group,
// 1322 crossed, 1377 stacked, 1378 both.
constexpr Icon kIcons[] = {
    {1286, Shape::Workspace, 0xff4a6fa5, false, false, 0}, {1287, Shape::Project, 0xff2e7d32, false, false, 0},
    {1379, Shape::Project, 0xff2e7d32, false, true, 0},    {1288, Shape::Group, 0xffd9a441, false, false, 0},
    {1322, Shape::Group, 0xffd9a441, true, false, 0},      {1377, Shape::Group, 0xffd9a441, false, true, 0},
    {1378, Shape::Group, 0xffd9a441, true, true, 0},       {1289, Shape::File, 0xff607d8b, false, false, 0},
    {1321, Shape::File, 0xff607d8b, true, false, 0},       {1320, Shape::Settings, 0xff7b1fa2, false, false, 0},
    {1308, Shape::Settings, 0xffffffff, false, false, 0},  {1299, Shape::Settings, 0xffb39ddb, false, false, 0},
    {1307, Shape::Settings, 0xffb39ddb, false, true, 0},   {1304, Shape::Settings, 0xff7b1fa2, false, false, 0},
    {1297, Shape::Dirty, 0xffc62828, false, false, 0},     {1309, Shape::Dirty, 0xff8d6e63, false, false, 0},
    {1305, Shape::Dirty, 0xffc62828, false, false, 0},     {1298, Shape::Building, 0xfff9a825, false, false, 0},
    {1357, Shape::Scc, 0xff455a64, false, false, 'S'},     {1359, Shape::Scc, 0xff2e7d32, false, false, 'C'},
    {1361, Shape::Scc, 0xffc62828, false, false, 'O'},     {1362, Shape::Scc, 0xffef6c00, false, false, 'M'},
    {1363, Shape::Scc, 0xffc62828, false, false, 'X'},     {1364, Shape::Scc, 0xff1565c0, false, false, 'L'},
    {1365, Shape::Scc, 0xff6a1b9a, false, false, 'S'},     {1366, Shape::Scc, 0xff00838f, false, false, 'D'},
    {1367, Shape::Scc, 0xff558b2f, false, false, 'N'},     {1368, Shape::Scc, 0xff9e9d24, false, false, 'A'},
    {1369, Shape::Scc, 0xff4e342e, false, false, 'U'},
};

// Paints the shape first, then the stacked mark, then the cross, so that each lies over what came
// before. The cases change pen and brush freely, which is why the marks set their own.
void DrawShape(QPainter& p, const Icon& icon, double s)
{
    const QColor fill(icon.colour);
    const QColor edge = fill.darker(160);
    // Outlines are a sixteenth of the size but at least one pixel: 1 at size 16, 2 at size 32.
    p.setPen(QPen(edge, std::max(1.0, s / 16)));
    p.setBrush(fill);
    switch (icon.shape) {
    case Shape::Workspace:
        // Counting down paints the rearmost box, up and to the right, first, so that the box at
        // the lower left ends up in front.
        for (int i = 2; i >= 0; --i)
            p.drawRect(QRectF(s * (0.1 + 0.12 * i), s * (0.45 - 0.15 * i), s * 0.55, s * 0.4));
        break;
    case Shape::Project:
        p.drawRect(QRectF(s * 0.15, s * 0.2, s * 0.7, s * 0.65));
        p.setBrush(fill.lighter(150));
        p.drawRect(QRectF(s * 0.15, s * 0.2, s * 0.7, s * 0.15));
        break;
    case Shape::File: {
        QPainterPath page;
        page.moveTo(s * 0.22, s * 0.1);
        page.lineTo(s * 0.6, s * 0.1);
        page.lineTo(s * 0.78, s * 0.28);
        page.lineTo(s * 0.78, s * 0.9);
        page.lineTo(s * 0.22, s * 0.9);
        page.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(page);
        // The page keeps the dark outline and a white fill; the entry's colour shows only in the
        // three text lines.
        p.setPen(QPen(fill, std::max(1.0, s / 16)));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(s * 0.32, s * (0.45 + 0.13 * i)), QPointF(s * 0.68, s * (0.45 + 0.13 * i)));
        break;
    }
    case Shape::Group: {
        QPainterPath folder;
        folder.moveTo(s * 0.08, s * 0.25);
        folder.lineTo(s * 0.38, s * 0.25);
        folder.lineTo(s * 0.46, s * 0.35);
        folder.lineTo(s * 0.92, s * 0.35);
        folder.lineTo(s * 0.92, s * 0.85);
        folder.lineTo(s * 0.08, s * 0.85);
        folder.closeSubpath();
        p.drawPath(folder);
        break;
    }
    case Shape::Settings:
        p.drawEllipse(QRectF(s * 0.25, s * 0.25, s * 0.5, s * 0.5));
        // Four bars through the centre, at 0, 45, 90 and 135 degrees, make eight teeth. Saving and
        // restoring the painter keeps one bar's shift and rotation from adding to the next.
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(s / 2, s / 2);
            p.rotate(45.0 * i);
            p.drawRect(QRectF(-s * 0.06, -s * 0.42, s * 0.12, s * 0.84));
            p.restore();
        }
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(s * 0.4, s * 0.4, s * 0.2, s * 0.2));
        break;
    case Shape::Dirty:
        p.drawEllipse(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
        p.setPen(QPen(Qt::white, std::max(1.0, s / 10)));
        p.drawLine(QPointF(s * 0.5, s * 0.3), QPointF(s * 0.5, s * 0.55));
        // A point is as wide as the pen, so the pen of a tenth of the size makes it the dot of the
        // exclamation mark.
        p.drawPoint(QPointF(s * 0.5, s * 0.68));
        break;
    case Shape::Building:
        p.drawPolygon(QPolygonF({QPointF(s * 0.2, s * 0.15), QPointF(s * 0.8, s * 0.5), QPointF(s * 0.2, s * 0.85)}));
        break;
    case Shape::Scc: {
        p.drawRoundedRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8), s * 0.15, s * 0.15);
        QFont font = p.font();
        // The cast cuts off the fraction, and 6 is the least: size 16 gives 9 pixels, size 8 gives
        // 6 instead of 4.
        font.setPixelSize(std::max(6, static_cast<int>(s * 0.6)));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QString(QChar(icon.letter)));
        break;
    }
    }
    if (icon.stacked) {
        p.setPen(QPen(edge, std::max(1.0, s / 16)));
        p.setBrush(fill.lighter(130));
        p.drawRect(QRectF(s * 0.55, s * 0.55, s * 0.35, s * 0.35));
    }
    if (icon.crossed) {
        // Thicker than the outlines to stand out: 2 pixels at size 16, with the minimum of 1.5
        // applying below size 12.
        p.setPen(QPen(QColor(0xc6, 0x28, 0x28), std::max(1.5, s / 8)));
        p.drawLine(QPointF(s * 0.15, s * 0.15), QPointF(s * 0.85, s * 0.85));
    }
}

}  // namespace

// Returns a null pixmap for an unknown id or a size of zero or less, which callers can tell by
// isNull().
QPixmap PgTreeIcon(unsigned id, int size)
{
    if (size <= 0)
        return {};
    for (const Icon& icon : kIcons)
        if (icon.id == id) {
            QPixmap pixmap(size, size);
            // A new pixmap's contents are undefined, so it must be cleared before painting; what
            // the shape leaves uncovered stays transparent.
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            DrawShape(painter, icon, size);
            return pixmap;
        }
    return {};
}
