#pragma once
#include <QPixmap>

// The workspace window's pictures, drawn here rather than loaded: the item icons (workspace,
// project, group, file, with their excluded and multi-file-compilation forms), the column icons
// (options overridden, out of date, source-control states) and the header images, by their
// resource ids, at any size. Unknown ids give a null pixmap.
QPixmap PgTreeIcon(unsigned id, int size);
