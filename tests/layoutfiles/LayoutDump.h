#pragma once
// Test support: a text of everything a PAGE file can carry into a document layout, so that two
// layouts compare as strings with a readable difference; the validators the readers and writers
// share; and the ids of a reader's messages.

#include "foundation/PageXmlValidatorProvider.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "geometry/PointList.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/FontStyle.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/Relation.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/Message.h"

#include <sstream>
#include <string>

namespace LayoutDump {

using namespace Ostrel;

// The validators of every PAGE version, loaded once for all the tests.
inline CPageXmlValidatorProvider& Provider()
{
    static CPageXmlValidatorProvider provider(OSTREL_PROGRAM_DIR);
    return provider;
}

// The ids of the messages in order, separated by blanks.
inline std::string MessageIds(CMessages& messages)
{
    std::string ids;
    for (int i = 0; i < messages.GetSize(); ++i)
        ids += (ids.empty() ? "" : " ") + std::to_string(messages.GetMessage(i)->m_Id);
    return ids;
}

inline std::string Text(const QString& text)
{
    return text.toStdString();
}

inline std::string Points(const CPointList* list)
{
    if (!list)
        return "none";
    std::string text;
    for (CRegionPoint* p = list->GetHeadPoint(); p; p = p->GetNextPoint())
        text +=
            (text.empty() ? "" : " ") + std::to_string(p->GetX()) + "," + std::to_string(p->GetY());
    return "[" + text + "]";
}

inline std::string Parameter(const CParameter* parameter)
{
    std::string value;
    if (auto* real = dynamic_cast<const CDoubleParameter*>(parameter))
        value = std::to_string(real->GetValue());
    else
        value = Text(parameter->GetValueText());
    return Text(parameter->GetName()) + "=" + value + (parameter->IsSet() ? "" : "(unset)");
}

inline std::string Map(CParameterMap* map)
{
    std::string text;
    for (int i = 0; i < map->GetSize(); ++i)
        text += " " + Parameter(map->Get(i));
    return text;
}

inline std::string Fonts(CFontStyle* style)
{
    const CBoolParameter* flags[] = {&style->m_Bold,        &style->m_Italic,
                                     &style->m_Underlined,  &style->m_Subscript,
                                     &style->m_Superscript, &style->m_Strikethrough,
                                     &style->m_SmallCaps,   &style->m_LetterSpaced};
    std::string text = " font:";
    for (const CBoolParameter* flag : flags)
        text += flag->IsSet() ? (flag->GetValue() ? "1" : "0") : "-";
    return text;
}

template <typename Object>
std::string Content(Object* object)
{
    std::string text =
        " unicode=" + (object->IsTextUnicodeSet() ? Text(object->GetTextUnicode()) : "(unset)");
    text +=
        " conf="
        + (object->IsTextConfidenceSet() ? std::to_string(object->GetTextConfidence()) : "(unset)");
    return text + " style:" + Map(object->GetTextStyleParameters()) + Fonts(object->GetFontStyle());
}

inline std::string Base(CRegion* object)
{
    return Text(object->GetId())
           + " custom=" + (object->IsCustomFieldSet() ? Text(object->GetCustomField()) : "(unset)")
           + " comments=" + (object->IsCommentsSet() ? Text(object->GetComments()) : "(unset)")
           + " coords=" + Points(object->GetCoords())
           + " attributes:" + Map(object->GetParameters())
           + (object->GetUserDefined().isEmpty() ? "" : " " + Text(object->GetUserDefined()));
}

inline void Region(CLayoutRegion* region, const std::string& indent, std::ostringstream& out)
{
    out << indent << "region type=" << region->GetType() << " " << Base(region) << "\n";
    if (auto* info = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo())) {
        out << indent << "  text" << Content(info) << "\n";
        for (int l = 0; l < info->GetTextLineCount(); ++l) {
            CTextLine* line = info->GetTextLine(l);
            out << indent << "  line " << Base(line) << " baseline=" << Points(line->GetBaseline())
                << " reverseVideo="
                << (line->IsReverseVideoSet() ? (line->GetReverseVideo() ? "1" : "0") : "(unset)")
                << " production="
                << (line->IsProductionTypeSet() ? Text(line->GetProductionType()) : "(unset)")
                << Content(line) << "\n";
            for (int w = 0; w < line->GetWordCount(); ++w) {
                CWord* word = line->GetWord(w);
                out << indent << "    word " << Base(word) << " production="
                    << (word->IsProductionTypeSet() ? Text(word->GetProductionType()) : "(unset)")
                    << Content(word) << "\n";
                for (int g = 0; g < word->GetGlyphCount(); ++g) {
                    CGlyph* glyph = word->GetGlyph(g);
                    out << indent << "      glyph " << Base(glyph) << " production="
                        << (glyph->IsProductionTypeSet() ? Text(glyph->GetProductionType())
                                                         : "(unset)")
                        << Content(glyph) << "\n";
                }
            }
        }
    }
    for (int i = 0; i < region->GetRegionCount(); ++i)
        Region(region->GetRegion(i), indent + "  ", out);
}

inline void Group(CReadingOrderGroup* group, const std::string& indent, std::ostringstream& out)
{
    out << indent << (group->IsSorted() ? "ordered" : "unordered")
        << " caption=" << Text(group->GetCaption());
    for (const auto& [name, value] : group->GetOtherAttributes())
        out << " " << Text(name) << "=" << Text(value);
    if (!group->GetUserDefined().isEmpty())
        out << " " << Text(group->GetUserDefined());
    out << "\n";
    for (int i = 0; i < group->GetSize(); ++i) {
        CReadingOrderElement* element = group->GetElement(i);
        if (element->GetType() == CReadingOrderElement::TYPE_GROUP) {
            auto* subgroup = static_cast<CReadingOrderGroup*>(element);
            out << indent << "  group " << Text(subgroup->GetId()) << "\n";
            Group(subgroup, indent + "    ", out);
        } else {
            out << indent << "  ref " << Text(element->GetId()) << "\n";
        }
    }
}

inline std::string ReadingOrder(CDocumentLayout* layout)
{
    std::ostringstream out;
    Group(layout->GetReadingOrder()->GetRoot(), "", out);
    return out.str();
}

// Everything but the file location, which names the file the layout was read from.
inline std::string Dump(CDocumentLayout* layout)
{
    std::ostringstream out;
    out << "page id=" << Text(layout->GetGTSID()) << " creator=" << Text(layout->GetCreator())
        << " created=" << layout->GetCreated()
        << " comments=" << (layout->IsCommentsSet() ? Text(layout->GetComments()) : "(unset)")
        << (layout->GetMetadataUserDefined().isEmpty()
                ? ""
                : " " + Text(layout->GetMetadataUserDefined()))
        << "\n";
    out << "page " << layout->GetWidth() << "x" << layout->GetHeight()
        << " type=" << (layout->IsPageTypeSet() ? Text(layout->GetPageType()) : "(unset)")
        << " custom=" << (layout->IsCustomFieldSet() ? Text(layout->GetCustomField()) : "(unset)")
        << " image=" << (layout->GetImageFileNameCol() ? layout->GetImageFileNameCol() : "(none)")
        << (layout->GetPageUserDefined().isEmpty() ? "" : " " + Text(layout->GetPageUserDefined()))
        << "\n";
    for (CStringParameter* image : *layout->GetAlternativeImages())
        out << "alternative image " << Text(image->GetValue()) << " ("
            << Text(image->GetDescription()) << ")\n";
    out << "border " << Points(layout->GetBorder()) << "\nprint space "
        << Points(layout->GetPrintSpace()) << "\n";
    for (int i = 0; i < layout->GetRegionCount(); ++i)
        Region(layout->GetRegion(i), "", out);
    out << "reading order\n" << ReadingOrder(layout);
    for (int i = 0; i < layout->GetLayerCount(); ++i) {
        CLayer* layer = layout->GetLayer(i);
        out << "layer " << Text(layer->GetId()) << " caption=" << Text(layer->GetCaption())
            << " z=" << layer->GetZIndex();
        for (int r = 0; r < layer->GetRegionRefCount(); ++r)
            out << " " << Text(layer->GetRegionRef(r));
        out << "\n";
    }
    CRelations* relations = layout->GetRelations();
    for (int i = 0; relations && i < relations->GetSize(); ++i) {
        CRelation* relation = relations->GetRelation(i);
        out << "relation " << relation->GetType() << " " << Text(relation->GetRegion1().m_Id) << " "
            << Text(relation->GetRegion2().m_Id) << " custom=" << Text(relation->GetCustom())
            << " comments=" << Text(relation->GetComments()) << "\n";
    }
    return out.str();
}

} // namespace LayoutDump
