#pragma once

// Marks the public classes of the window utilities (winutil): one shared library that the IDE
// program and its modules all link, so that a window one of them makes is the same class to the
// others (a module looks up the main window's command combo box by its class).
#define WINUTIL_API __attribute__((visibility("default")))
