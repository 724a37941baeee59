/*
 * Fills an entry and derives its display name once, from the path.
 */
#include "app/RecentDocumentEntry.h"

namespace Ostrel {

// Without a '/', lastIndexOf gives -1, so mid starts at 0 and keeps the whole path.
CRecentDocumentEntry::CRecentDocumentEntry(const CUniString& path, const CUniString& colourImage,
                                           const CUniString& bilevelImage)
    : m_Path(path),
      m_ColourImage(colourImage),
      m_BilevelImage(bilevelImage),
      m_DisplayName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1))
{
}

} // namespace Ostrel
