#pragma once
// Shared pieces of the validation tests: PAGE fixtures read as the editor reads them, a run of
// the validator, and the result tree written out as text so that a test compares every caption,
// description, object and message id at once.

#include "foundation/PageXmlValidatorProvider.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "support/TempFolder.h"
#include "validation/DocLayoutValidator.h"
#include "validation/ValidationMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

namespace Ostrel::ValidationTest {

// A PAGE 2013-07-15 document of a width x height page whose Page element holds body.
inline std::string Page(const std::string& body, int width = 1000, int height = 800,
                        const std::string& pageId = "page-1")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\""
           " pcGtsId=\""
           + pageId
           + "\"><Metadata><Creator>test</Creator><Created>2014-01-01T00:00:00</Created>"
             "<LastChange>2014-01-01T00:00:00</LastChange></Metadata>"
             "<Page imageFilename=\"page.tif\" imageWidth=\""
           + std::to_string(width) + "\" imageHeight=\"" + std::to_string(height) + "\">" + body
           + "</Page></PcGts>\n";
}

// A Coords element of the rectangle.
inline std::string Box(int left, int top, int right, int bottom)
{
    char text[128];
    std::snprintf(text, sizeof text, "<Coords points=\"%d,%d %d,%d %d,%d %d,%d\"/>", left, top,
                  right, top, right, bottom, left, bottom);
    return text;
}

// The layout of a PAGE document, read with schema validation; a document the reader complains
// about fails the test unless the reader's messages of those ids are allowed.
inline std::unique_ptr<CDocumentLayout> ReadPage(const std::string& document,
                                                 std::initializer_list<int> allowedMessages)
{
    TestSupport::TempFolder folder;
    const std::string path = folder.Write("page.xml", document);
    CPageXmlValidatorProvider provider(CUniString(OSTREL_PROGRAM_DIR));
    CMsXmlDocLayoutReader reader(&provider);
    std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(path.c_str()));
    CMessages& messages = reader.GetMessages();
    for (int i = 0; i < messages.GetSize(); ++i)
        if (std::find(allowedMessages.begin(), allowedMessages.end(), messages.GetMessage(i)->m_Id)
            == allowedMessages.end())
            ADD_FAILURE() << messages.GetMessage(i)->GetCaption().toStdString() << ": "
                          << messages.GetMessage(i)->GetDescription().toStdString();
    EXPECT_TRUE(layout != nullptr);
    return layout;
}

inline std::unique_ptr<CDocumentLayout> ReadPage(const std::string& document,
                                                 int allowedMessage = 0)
{
    return ReadPage(document, {allowedMessage});
}

inline CValidationMessageTree Validate(CDocumentLayout* layout, int checks,
                                       int filter = CDocLayoutValidator::FILTER_EVERYTHING,
                                       COpenCvBiLevelImage* image = nullptr,
                                       CTextFilter* textFilter = nullptr)
{
    CDocLayoutValidator validator(layout, image, checks, filter, textFilter);
    validator.Run();
    EXPECT_TRUE(validator.IsSuccess());
    return CValidationMessageTree(validator.TakeResult());
}

// The tree below the root, one node a line, indented by depth: the caption, " | " and the
// description where there is one (line feeds as "\n"), " -> " and the id of the object where
// there is one, and " {0x..}" where an entry's message id differs from its rule message's.
inline std::string Dump(const CValidationMessage* node, int depth = 0)
{
    std::string text;
    if (depth > 0) {
        text = std::string(std::size_t(depth - 1) * 2, ' ') + node->GetCaption().toStdString();
        if (!node->GetDescription().isEmpty() && depth > 1) {
            std::string description = node->GetDescription().toStdString();
            for (std::size_t at = description.find('\n'); at != std::string::npos;
                 at = description.find('\n', at + 2))
                description.replace(at, 1, "\\n");
            text += " | " + description;
        }
        if (node->GetMsgObject() != nullptr)
            text += " -> " + static_cast<CRegion*>(node->GetMsgObject())->GetId().toStdString();
        if (depth == 3 && node->GetMessageId() != node->GetParent()->GetMessageId()) {
            char id[32];
            std::snprintf(id, sizeof id, " {0x%x}", unsigned(node->GetMessageId()));
            text += id;
        }
        text += "\n";
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        text += Dump(node->GetChild(i), depth + 1);
    return text;
}

// Validate, then Dump.
inline std::string Findings(CDocumentLayout* layout, int checks,
                            int filter = CDocLayoutValidator::FILTER_EVERYTHING,
                            COpenCvBiLevelImage* image = nullptr, CTextFilter* textFilter = nullptr)
{
    return Dump(Validate(layout, checks, filter, image, textFilter).get());
}

} // namespace Ostrel::ValidationTest
