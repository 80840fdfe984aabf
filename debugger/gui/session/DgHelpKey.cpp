/*
 * Event filter that catches unmodified F1 on a widget and opens its help topic, letting other keys
 * pass.
 */
#include "debugger/gui/session/DgHelpKey.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "ide/framework/gui/IfHelpLauncher.h"

namespace {

class HelpKey : public QObject {
public:
    // The widget owns the filter as its parent, so the filter is destroyed with it.
    HelpKey(QWidget* widget, std::string topic) : QObject(widget), topic_(std::move(topic)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        // Accepting the ShortcutOverride makes Qt deliver F1 as a key press instead of running a
        // shortcut; the lookup waits for that press.
        event->accept();
        if (type == QEvent::KeyPress) IfHelpLauncher::Instance().ContextHelpLookup(topic_);
        return true;
    }

private:
    std::string topic_;
};

}  // namespace

void DgInstallHelpKey(QWidget* widget, std::string topic) {
    widget->installEventFilter(new HelpKey(widget, std::move(topic)));
}
