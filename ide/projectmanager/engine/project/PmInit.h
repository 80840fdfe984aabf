#pragma once
#include <string>

#include "ide/projectmanager/engine/PmExport.h"

// Prepares the engine for its clients: makes sure the Build log client exists, so that the
// "Build" category reaches every log server before the first build. Safe to call repeatedly.
PLANENGINE_API void PmInit();

namespace platform {
class Reporter;
}
// Installs the reporter through which the engine shows its message boxes and questions (the
// engine keeps its own copy of the platform layer); returns the one it replaces. Same contract
// as platform::InstallReporter.
PLANENGINE_API platform::Reporter* PmInstallReporter(platform::Reporter* reporter);

// One item of the source browser's database.
class PLANENGINE_API PmBrowseItem {
public:
    PmBrowseItem() = default;
    PmBrowseItem(const PmBrowseItem&) {}
    PmBrowseItem& operator=(const PmBrowseItem&) { return *this; }
    virtual ~PmBrowseItem() = default;

    std::string File() const { return FileText(); }
    std::string BaseName() const { return BaseNameText(); }
    std::string FullName() const { return FullNameText(); }
    std::string TypeName() const { return TypeNameText(); }
    int Line() const { return LineNumber(); }
    int Column() const { return ColumnNumber(); }

protected:
    virtual std::string BaseNameText() const = 0;
    virtual std::string FullNameText() const = 0;
    virtual std::string FileText() const = 0;
    virtual std::string TypeNameText() const = 0;
    virtual int LineNumber() const = 0;
    virtual int ColumnNumber() const = 0;
};
