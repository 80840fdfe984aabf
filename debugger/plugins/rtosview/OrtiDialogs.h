#pragma once
#include <QDialog>

#include "debugger/plugins/rtosview/OrtiSettings.h"

class QCheckBox;

// The ORTI plug-in's options: whether every failed evaluation is logged, and whether the ORTI
// file is asked for at every application load. Accepting takes the check boxes' states.
class OrtiDlgOptions : public QDialog {
public:
    explicit OrtiDlgOptions(OrtiSettings& settings, QWidget* parent = nullptr);
    void accept() override;

private:
    OrtiSettings& settings_;
    QCheckBox* logWarning_;
    QCheckBox* askFile_;
};

// Everything known of one cell of an ORTI list window: its object's type and name, the
// attribute's name, description, kind, C type and expression, and its value.
class OrtiDlgProperties : public QDialog {
public:
    explicit OrtiDlgProperties(const OrtiCellProperties& properties, QWidget* parent = nullptr);
};
