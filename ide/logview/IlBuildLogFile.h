#pragma once
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "ide/framework/gui/IfIdleChore.h"
#include "ide/logview/IlLogBuffer.h"

// Copies the Build lines the Build window shows into the build log file, while the options
// enable it: "path(line) : text" for an entry with a line, its text alone otherwise, each
// ended by a line break. Texts wait until the GUI thread is idle and are then added to the
// file, which is replaced as a whole through a temporary file, so a failed write leaves the
// old log as it was (the texts stay pending and are tried again). The file is emptied at the
// first write of a run (option 0) or at every start of a build (option 1).
class IlBuildLogFile : private GeEvent<IlLogBufferEvent>::Handler, public IfIdleChore {
public:
    IlBuildLogFile() : IfIdleChore(false) {}
    bool DoIdleWork() override;
    const std::vector<std::string>& Pending() const { return pending_; }

private:
    void HandleEvent(const IlLogBufferEvent& event) override;

    std::vector<std::string> pending_;
    bool firstWrite_ = true;
};
