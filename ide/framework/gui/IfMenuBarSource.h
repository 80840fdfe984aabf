#pragma once
#include <functional>

#include "ide/framework/gui/IfGuiExport.h"
#include "ide/framework/gui/IfGuiResources.h"

// The menu bar a frame shows: the menu manager's merged menus. The frame redraws its menus
// each time `changed` is called.
class SHELLKITGUI_API IfMenuBarSource {
public:
    virtual ~IfMenuBarSource() = default;
    virtual const IfMenu& Bar() const = 0;

    std::function<void()> changed;
};
