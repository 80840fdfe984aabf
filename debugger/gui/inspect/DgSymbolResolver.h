#pragma once
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/kit/DkSymbolResolver.h"

class QListWidget;

// Asks the user which of several symbols a name means (the kernel asks when an expression's
// name matches more than one): the candidates by full name and module, the first one chosen.
class DgResolveSymbolDlg : public QDialog {
public:
    DgResolveSymbolDlg(const std::string& name, const std::vector<DkSymbol>& candidates, QWidget* parent = nullptr);
    int Chosen() const;
    QListWidget* List() const { return list_; }

private:
    QListWidget* list_;
};

// The module's answer to the kernel: the dialog's choice, or -1 when it is cancelled.
class DgSymbolResolver : public DkSymbolResolver {
public:
    int Resolve(const std::string& name, const std::vector<DkSymbol>& candidates) override;
};

// Keeps a resolver from each session's start (debug event 10) to its end (12).
class DgSymbolSubscriber : public GeEvent<DgDebugEvent>::Handler {
public:
    void HandleEvent(const DgDebugEvent& event) override;
    bool HasResolver() const { return resolver_ != nullptr; }

private:
    std::unique_ptr<DgSymbolResolver> resolver_;
};
