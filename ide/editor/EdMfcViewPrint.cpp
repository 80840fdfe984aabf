/*
 * Prints the editor's text to a printer or a PDF file, and works out the printable width used for
 * the right margin. Printer resolution is reduced to whole printer pixels per screen pixel, so
 * that pages are drawn in screen units by the view's own line painting. PrintCommand and
 * PrintToPdf prepare a QPrinter and hand it to Print, which gets rows per page and page count from
 * Compute. Print borrows the view's firstLine_ and firstColumn_ while it walks through the pages
 * and puts them back at the end.
 */
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <algorithm>

#include "common/resources/ResFormat.h"
#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"

namespace {

constexpr int kPrintMargin = EdPrintLayout::kMargin;  // each side, screen pixels

// Printer pixels per screen pixel, to the nearest whole number, a remainder of exactly half
// rounding down.
int Ratio(int printerDpi, int screenDpi)
{
    // Keeps the division below from dividing by zero.
    screenDpi = std::max(1, screenDpi);
    const int whole = printerDpi / screenDpi, rest = printerDpi % screenDpi;
    // 600 dpi on a 96 dpi screen gives 6, remainder 24, so 6; 1200 gives 12 with remainder 48,
    // exactly half, so 12. The result is at least 1 because callers divide by it.
    return std::max(1, whole + (2 * rest > screenDpi ? 1 : 0));
}

}  // namespace

EdPrintLayout EdPrintLayout::Compute(QSize printerPixels, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY, int lineHeight,
                                     unsigned linesToPrint, bool header, bool footer)
{
    EdPrintLayout layout;
    layout.hRatio = Ratio(printerDpiX, screenDpiX);
    layout.vRatio = Ratio(printerDpiY, screenDpiY);
    layout.printableWidth = printerPixels.width() / layout.hRatio;
    // Header and footer take two line heights each. Print places its body by the same measure, so
    // the two must change together.
    layout.printableHeight = printerPixels.height() / layout.vRatio - 2 * kPrintMargin - (header ? 2 * lineHeight : 0) - (footer ? 2 * lineHeight : 0);
    // A page too low for a single line still gets one, which keeps the page count below finite.
    layout.linesPerPage = std::max(1, layout.printableHeight / std::max(1, lineHeight));
    // linesToPrint is the distance from the first line to the last, hence the + 1. With 120 and 60
    // lines a page, 121 lines give (120 + 1 + 59) / 60 = 3 pages.
    layout.pages = std::max(1, static_cast<int>((linesToPrint + 1 + layout.linesPerPage - 1) / layout.linesPerPage));
    return layout;
}

void EdMfcView::UpdatePrinterMargin()
{
    // The right margin at the default printer's right edge: the printable width in screen
    // pixels. Without an installed printer, the page a new printer would print on.
    if (!EdGetEditorSettings().On(EdEditorSettings::UsePrinterMargin)) {
        printableWidth_ = -1;
        return;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    QPrinter printer = info.isNull() ? QPrinter(QPrinter::HighResolution) : QPrinter(info, QPrinter::HighResolution);
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    // Uses the same rounding as Print, so the margin matches the printed width: 4800 printer
    // pixels at 600 dpi are 800 on a 96 dpi screen.
    printableWidth_ = paint.width() / Ratio(printer.resolution(), logicalDpiX());
}

bool EdMfcView::Print(QPrinter& printer, bool selectionOnly)
{
    // Lines not yet shown may still lack their colours, and the pages paint them all.
    FinishColouring();
    EdTextBufferW& buffer = document_.Buffer();
    const auto selection = logic_->GetSelection();
    // Asking for the selection when nothing is selected prints the whole document.
    selectionOnly = selectionOnly && selection.nonEmpty;
    const unsigned first = selectionOnly ? selection.start.line : 0;
    // A distance, not a count: a selection within one line gives 0.
    const unsigned linesToPrint = selectionOnly ? selection.end.line - selection.start.line : buffer.LineCount() - 1;
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    const EdPrintLayout layout =
        EdPrintLayout::Compute(paint.size(), printer.resolution(), printer.resolution(), logicalDpiX(), logicalDpiY(), lineHeight_, linesToPrint, true, true);
    QPainter painter;
    // Leaves before the view's scroll position is changed, so nothing needs restoring.
    if (!painter.begin(&printer))
        return false;
    // Drawn in screen units, so that the text lies on the same grid as on the screen.
    painter.scale(layout.hRatio, layout.vRatio);
    const int width = paint.width() / layout.hRatio, height = paint.height() / layout.vRatio;
    const bool colour = printer.colorMode() == QPrinter::Color;
    const std::string path = document_.PathName();
    const QString title = QString::fromStdString(path.empty() ? document_.Title() : path);
    const int numbers = PrintedMarginsWidth();
    const bool showNumbers = numbers > 0;
    const int savedFirst = firstLine_;
    const long long savedColumn = firstColumn_;
    // A view scrolled sideways still prints from its first column.
    firstColumn_ = 0;
    const int bodyTop = kPrintMargin + 2 * lineHeight_;
    const int lastLine = static_cast<int>(first + linesToPrint);
    for (int page = 0; page < layout.pages; ++page) {
        // Beginning the painter has already opened the first page.
        if (page > 0)
            printer.newPage();
        painter.fillRect(QRect(0, 0, width, height), Qt::white);
        painter.setFont(font_);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, kPrintMargin, width, lineHeight_), Qt::AlignHCenter, title);
        painter.drawText(QRect(0, height - 2 * lineHeight_, width, lineHeight_), Qt::AlignHCenter,
                         QString::fromStdString(ResFormatStr(ResFormat(EdRes::kStrFooter) % (page + 1) % layout.pages)));
        firstLine_ = static_cast<int>(first) + page * layout.linesPerPage;
        const int rows = std::min(layout.linesPerPage, lastLine - firstLine_ + 1);
        for (int row = 0; row < rows; ++row) {
            const int line = firstLine_ + row;
            const int y = bodyTop + row * lineHeight_;
            if (showNumbers) {
                painter.setFont(font_);
                bars_.DrawLine(painter, static_cast<unsigned>(line), kPrintMargin, y, kPrintMargin + numbers, y + lineHeight_, true, colour);
            }
            // A printed selection leaves out what lies before its start and from its end.
            const int left = kPrintMargin + numbers;
            int from = left, to = width - kPrintMargin;
            // Both ends can fall on one line: columns 4 to 9 at 8 pixels a character leave a strip
            // 40 pixels wide, starting 32 after left.
            if (selectionOnly && line == static_cast<int>(selection.start.line))
                from = left + static_cast<int>(selection.start.column) * charWidth_;
            if (selectionOnly && line == static_cast<int>(selection.end.line))
                to = std::min(to, left + static_cast<int>(selection.end.column) * charWidth_);
            // A selection ending in column 0 gets here on its last line, which then shows its
            // number, if numbers are on, but no text.
            if (to <= from)
                continue;
            painter.save();
            // PaintLines is given the full width, so the clip is what cuts a partly selected line.
            // It is set before the move of the origin because its rectangle is in page
            // coordinates.
            painter.setClipRect(QRect(from, y, to - from, lineHeight_));
            painter.translate(left, bodyTop);
            PaintLines(painter, row, row, 0, width - kPrintMargin - left, colour, false);
            painter.restore();
        }
    }
    firstLine_ = savedFirst;
    firstColumn_ = savedColumn;
    return painter.end();
}

bool EdMfcView::PrintToPdf(const std::string& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setColorMode(QPrinter::Color);
    return Print(printer, false);
}

void EdMfcView::PrintCommand(bool dialog)
{
    QPrinter printer(QPrinter::HighResolution);
    bool selectionOnly = false;
    if (dialog) {
        QPrintDialog box(&printer, this);
        box.setOption(QAbstractPrintDialog::PrintSelection, logic_->GetSelection().nonEmpty);
        // Cancelling skips the margin update too.
        if (box.exec() != QDialog::Accepted)
            return;
        selectionOnly = printer.printRange() == QPrinter::Selection;
    }
    if (!Print(printer, selectionOnly))
        EdPrompt::Beep(0);
    if (dialog) {
        // This reads the default printer again, not the one chosen in the dialog.
        UpdatePrinterMargin();
        viewport()->update();
    }
}
