#pragma once
#include <memory>

#include "ide/framework/gui/IfAccelPart.h"
#include "ide/framework/gui/IfDocManager.h"
#include "ide/framework/gui/IfMenuPart.h"

class IfLogClient;
class PgContextHelpFileDB;
class PgHelpMenuMgr;

// The project manager module's package: its menu parts and keys, the engine's set-up, the
// "Tool Output" log client, the workspace document template and the first (empty) workspace,
// made in that order at module start and taken down in reverse at shut-down.
class PgPackage : public IfPackage {
public:
    PgPackage();
    ~PgPackage() override;

    // The module's "Tool Output" log client (made on first use, gone at module unload).
    static IfLogClient& ToolOutput();

private:
    IfMenuPart main_;
    IfMenuPart toolsFirst_;
    IfMenuPart toolsSecond_;
    IfMenuPart view_;
    IfMenuPart fileOpen_;
    std::unique_ptr<IfAccelPart> accel_;
    std::unique_ptr<PgContextHelpFileDB> helpFiles_;
    std::unique_ptr<PgHelpMenuMgr> helpMenu_;
};

// Opens workspace files (".ztw") for the application's document manager: the file becomes the
// workspace. The workspace open now is its one document: opening that file again only shows it.
class PgWorkspaceDocTemplate : public IfDocTemplate {
public:
    PgWorkspaceDocTemplate();
    Confidence MatchDocType(const std::string& path, QWidget*& open) override;
    QWidget* OpenDocumentFile(const std::string& path) override;
};
