#pragma once
// The kinds of file the editor opens, told by the end of their names: layouts (every format the
// layout reader reads: PAGE, ALTO and FineReader files end in .xml, hOCR files in .hocr or as
// HTML) and page images.

#include <QString>

namespace Ostrel {

bool IsLayoutFileName(const QString& path);
bool IsImageFileName(const QString& path);

// The Open dialog's filters: layout files named .xml first, as they always were, then hOCR.
QString LayoutFileFilters();

} // namespace Ostrel
