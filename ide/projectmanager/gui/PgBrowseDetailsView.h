#pragma once
#include <string>

#include <QFont>
#include <QWidget>

#include "ide/framework/gui/IfFileDialog.h"

// The lower pane of the source browser: the selected row's full name, kind and file under
// three labels, long values shortened in the middle. Its height follows its font.
class PgBrowseDetailsView : public QWidget, public IfFontDbEvent::Handler {
public:
    explicit PgBrowseDetailsView(QWidget* parent = nullptr);

    void SetDetails(bool show, const std::string& value1, const std::string& value2, const std::string& value3);
    void UpdateFonts();
    bool Shows() const { return show_; }
    const std::string& Value(int i) const { return values_[i]; }
    // The height the pane asks of its splitter: three rows and their margins.
    int WantedHeight() const;

    void HandleEvent(const IfFontDbEvent& event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Margin and row pitch from the bold font's height.
    void Metrics(int& margin, int& pitch) const;

    std::string labels_[3];
    bool show_ = false;
    std::string values_[3];
    QFont normal_;
    QFont bold_;
};
