/*
 * Builds, copies and ends glyphs. A new glyph starts with an empty outline and its parent; the two
 * Make functions fill its maps later, from values made on first use. Clone makes a second glyph
 * under the same id, while CopyPropertiesTo writes into an existing one and leaves its parent
 * alone.
 */
#include "layout/Glyph.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/TextObjectCopy.h"
#include "layout/Word.h"

#include <memory>

namespace Ostrel {

namespace {

// The ids of the text content's parameters.
constexpr int UNICODE_ID = 1302;
constexpr int CONFIDENCE_ID = 1305;

} // namespace

CGlyph::CGlyph(CDocumentLayout* layout, CWord* parent, bool)
    : CRegion(layout->GetIdRegister()), CTextContent(UNICODE_ID, CONFIDENCE_ID)
{
    Initialise(parent);
}

CGlyph::CGlyph(CDocumentLayout* layout, CUniString id, CWord* parent, bool)
    : CTextContent(UNICODE_ID, CONFIDENCE_ID)
{
    // The base was default-constructed, so it needs its register and id before Initialise runs.
    init(layout->GetIdRegister(), std::move(id));
    Initialise(parent);
}

void CGlyph::Initialise(CWord* parent)
{
    SetCoords(new CRegionPointList());
    SetParent(parent);
}

void CGlyph::MakeParameters(CParameterMap* attributes)
{
    ForEachAttribute([attributes](CParameter& parameter) { attributes->Add(&parameter); });
    attributes->Add(&TextConfidenceParameter());
    attributes->SetName("GlyphType");
    InitParameterDescriptions(true);
    InitParameterSortIndexes();
}

void CGlyph::MakeTextStyleParameters(CParameterMap* style)
{
    ForEachTextStyle([style](CParameter& parameter) { style->Add(&parameter); });
}

CGlyph::~CGlyph()
{
    // Called in this body because the attributes and text content still exist here; both are gone
    // when the CRegion destructor runs.
    NotifyDelete();
}

CGlyph* CGlyph::Clone(CDocumentLayout* layout, CWord* parent)
{
    // A copy that runs out of memory half-way is freed, its identifier with it.
    std::unique_ptr<CGlyph> copy(new CGlyph(layout, GetId(), parent, false));
    // The constructor with an id registers nothing, so the register is passed on here.
    CopyTo(copy.get(), layout->GetIdRegister(), parent, true, false);
    CopyTextObjectAttributes(*this, copy.get());
    CopyTextContentTo(copy.get());
    return copy.release();
}

void CGlyph::CopyPropertiesTo(CGlyph* copy)
{
    CopyNotesTo(copy);
    CopyTextObjectAttributes(*this, copy);
    CopyTextContentTo(copy);
}

} // namespace Ostrel
