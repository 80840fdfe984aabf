#pragma once
#include "ide/projectmanager/engine/project/PmNode.h"

class PmConfiguration;
class PmProject;
class QWidget;

// The project manager's entries to its options dialogs, each run modally.

// The options of a node (invalid: the configuration itself); true when configuration-level
// settings or debugger plug-in load states were stored.
bool PgRunNodeOptionsDialog(const PmNode& node, PmConfiguration* configuration, QWidget* parent = nullptr);
// The project's configurations; the one chosen at OK, or null after Cancel.
PmConfiguration* PgRunConfigurationsDialog(PmProject* project, PmConfiguration* current, QWidget* parent = nullptr);
// The tool chains' input-extension overrides.
void PgRunExtensionsDialog(QWidget* parent = nullptr);
