/*
 * Sorts a path into layout or page image by the end of its name alone, without looking at the
 * disk.
 */
#include "app/OpenedFileTypes.h"

#include <algorithm>
#include <iterator>

namespace Ostrel {

namespace {

const char* const XML_EXTENSIONS[] = {".xml"};
const char* const HOCR_EXTENSIONS[] = {".hocr", ".html", ".htm", ".xhtml"};
const char* const IMAGE_EXTENSIONS[] = {".tif", ".tiff", ".png", ".jpg", ".jpeg"};

// The path keeps its case: on this system a lower-cased name is another file.
template<std::size_t N>
bool EndsWithOneOf(const QString& path, const char* const (&extensions)[N])
{
    // Letter case is ignored, so "SCAN.XML" matches ".xml"; an empty path matches no ending.
    return std::any_of(std::begin(extensions), std::end(extensions), [&path](const char* ending) {
        return path.endsWith(QLatin1String(ending), Qt::CaseInsensitive);
    });
}

} // namespace

bool IsLayoutFileName(const QString& path)
{
    return EndsWithOneOf(path, XML_EXTENSIONS) || EndsWithOneOf(path, HOCR_EXTENSIONS);
}

bool IsImageFileName(const QString& path)
{
    return EndsWithOneOf(path, IMAGE_EXTENSIONS);
}

QString LayoutFileFilters()
{
    // The patterns repeat XML_EXTENSIONS and HOCR_EXTENSIONS by hand: an ending added there must
    // be added here too.
    return QStringLiteral("Document Layout Files (*.xml);;hOCR Files (*.hocr *.html *.htm *.xhtml)");
}

} // namespace Ostrel
