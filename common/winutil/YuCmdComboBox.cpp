/*
 * Key presses arrive at keyPressEvent, which gives Enter and Escape to overridable handlers and
 * leaves other keys to QComboBox. Enter updates the history before it emits the signal, so a
 * receiver already finds the text listed.
 */
#include "common/winutil/YuCmdComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

YuCmdComboBox::YuCmdComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

std::string YuCmdComboBox::Text() const { return currentText().toStdString(); }

std::vector<std::string> YuCmdComboBox::History() const
{
    std::vector<std::string> items;
    for (int i = 0; i < count(); ++i)
        items.push_back(itemText(i).toStdString());
    return items;
}

void YuCmdComboBox::AddToHistory(const std::string& text)
{
    const QString item = QString::fromStdString(text);
    // Case counts, so "Main" and "main" are two entries; a listed text keeps its old position.
    if (findText(item, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        insertItem(0, item);
    setEditText(item);
}

void YuCmdComboBox::OnEnterKey()
{
    AddToHistory(Text());
    emit EnterCommand();
}

void YuCmdComboBox::OnEscapeKey() { emit EscapeCommand(); }

void YuCmdComboBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnEnterKey();
        return;
    }
    // With the list open, Escape goes on to QComboBox.
    if (event->key() == Qt::Key_Escape && !view()->isVisible()) {
        OnEscapeKey();
        return;
    }
    QComboBox::keyPressEvent(event);
}
