#include "layout/LevelText.h"

#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/Word.h"

namespace Ostrel {

const CTextContent* LevelTextContentOf(const CRegion* object)
{
    if (object == nullptr)
        return nullptr;
    switch (object->GetTypeId()) {
    case CRegion::TYPE_TEXT_LINE:
        return static_cast<const CTextLine*>(object);
    case CRegion::TYPE_WORD:
        return static_cast<const CWord*>(object);
    case CRegion::TYPE_GLYPH:
        return static_cast<const CGlyph*>(object);
    default:
        return nullptr;
    }
}

const CUniString& LevelTextUnicodeOf(const CRegion* object)
{
    static const CUniString none;
    const CTextContent* content = LevelTextContentOf(object);
    return content != nullptr ? content->GetTextUnicodeRef() : none;
}

} // namespace Ostrel
