// Seeded random pages with everything the reader keeps, opened in the program: a text changed as
// the text window changes it and saved with Ctrl+S differs from what was read by that text
// alone; undone and saved again, the file says again what was read.

#include "DocumentFixture.h"
#include "layoutfiles/CanonicalPage.h"
#include "layoutfiles/GeneratedPage.h"
#include "support/Screens.h"

#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "layout/TextContent.h"

#include <QFile>
#include <QRegularExpression>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

class GeneratedPageEdit : public DocumentFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartApp()); }

    std::string SavedText() const
    {
        QFile file(Path(QStringLiteral("generated.xml")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return CanonicalPage::Text(CanonicalPage::FromXml(file.readAll().toStdString()));
    }
};

} // namespace

TEST_P(GeneratedPageEdit, ATextEditIsTheOnlyDifferenceAndItsUndoLeavesNone)
{
    GeneratedPage::Generator generator(GetParam());
    // The page names an image of the test's folder.
    const std::string page =
        QString::fromStdString(generator.Page())
            .replace(QRegularExpression(QStringLiteral("imageFilename=\"[^\"]*\"")),
                     QStringLiteral("imageFilename=\"generated.tif\""))
            .toStdString();
    ASSERT_FALSE(generator.TextObjectIds().empty());
    WriteBiLevelImage(QStringLiteral("generated.tif"), 2000, 3000);
    {
        QFile file(Path(QStringLiteral("generated.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(page.data(), qint64(page.size()));
    }
    m_Prompts.ExpectChoice(0); // continue without a colour image
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(Path(QStringLiteral("generated.xml")))));
    ASSERT_TRUE(WaitReady(ActiveView()));
    ShownForEditing(ActiveView());
    CQuilloraDoc* document = ActiveView()->GetDocument();
    EXPECT_FALSE(document->IsModified());

    // A line, word or glyph of a region on the page itself: the editor finds objects of the
    // text levels in those only.
    CDocumentLayout* layout = document->GetDocumentLayout();
    const std::vector<std::string>& ids = generator.TextObjectIds();
    std::string id;
    CRegion* object = nullptr;
    for (std::size_t i = 0; i < ids.size() && !object; ++i) {
        id = ids[(std::size_t(GetParam()) + i) % ids.size()];
        auto* candidate =
            static_cast<CRegion*>(layout->GetIdRegister()->GetRegion(CUniString(id.c_str())));
        if (candidate
            && layout->FindRegion(candidate->GetTypeId(), candidate->GetId()) == candidate)
            object = candidate;
    }
    ASSERT_NE(object, nullptr);
    CTextContent* content = dynamic_cast<CTextContent*>(object);
    ASSERT_NE(content, nullptr) << id;
    const std::string edited = "edited \xE2\x9C\x93";
    document->GetOperationHistory()->AddModifyTextOperation(object);
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
        content->SetTextUnicode(CUniString(edited.c_str()));
    }
    document->SetModifiedFlag(true);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(document->IsModified());
    TestSupport::SaveGrab(Window(), QStringLiteral("generated-page-edit"));

    CanonicalPage::Element expected = CanonicalPage::FromXml(page);
    ASSERT_TRUE(CanonicalPage::SetUnicode(expected, id, edited));
    EXPECT_EQ(SavedText(), CanonicalPage::Text(expected)) << page;

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(document->IsModified());
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(SavedText(), CanonicalPage::Text(CanonicalPage::FromXml(page))) << page;
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedPageEdit, ::testing::Values(3, 8, 14));
