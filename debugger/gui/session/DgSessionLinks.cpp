/*
 * Keeps the one set of callbacks through which the session code reaches the rest of the module,
 * and counts the warning beeps.
 */
#include "debugger/gui/session/DgSessionLinks.h"

#include <QApplication>
#include <atomic>

namespace {

DgSessionLinks& Links() {
    static DgSessionLinks links;
    return links;
}

std::atomic<int> beeps{0};

}  // namespace

void DgSetSessionLinks(DgSessionLinks links) { Links() = std::move(links); }
const DgSessionLinks& DgGetSessionLinks() { return Links(); }

// An empty std::function throws when called, hence the test first.
bool DgIsApplicationLoaded() { return Links().isApplicationLoaded && Links().isApplicationLoaded(); }
bool DgApplicationLoadedFlag() { return Links().applicationLoadedFlag && Links().applicationLoadedFlag(); }

void DgWarningBeep() {
    ++beeps;
    if (qApp) QApplication::beep();
}

int DgWarningBeepCount() { return beeps.load(); }
