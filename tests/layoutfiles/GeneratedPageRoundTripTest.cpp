// Seeded random PAGE files of the written version that use everything the reader keeps: opened
// and saved without an edit, the saved file says what the original said; opened, edited once
// through the layout model and saved, it differs from the original by that edit alone.

#include "CanonicalPage.h"
#include "GeneratedPage.h"
#include "LayoutDump.h"
#include "PageSaveCheck.h"

#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/Word.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace Ostrel;

namespace {

// Seeds run from 1 to 30 because the end of Range is exclusive. The second test picks its edit by
// the seed modulo 3, so 30 seeds give each of the three edits ten pages.
constexpr int GENERATED_SEEDS = 30;

class GeneratedPageRoundTrip : public ::testing::TestWithParam<int>
{
protected:
    // The generated file, checked against the schema, and the layout read from it without a
    // message.
    std::unique_ptr<CDocumentLayout> Open(GeneratedPage::Generator& generator)
    {
        // The text is kept in a member because both tests parse it again as the expected side.
        // Open must therefore run before m_Original is read.
        m_Original = generator.Page();
        const std::string path = m_Files.Write("page.xml", m_Original);
        EXPECT_EQ(PageSaveCheck::XmllintErrors(path), "") << m_Original;
        CMsXmlDocLayoutReader reader(&LayoutDump::Provider());
        std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(path.c_str()));
        // EXPECT is used because ASSERT needs a function that returns void. The layout may come
        // back null, so each caller asserts on it before use.
        EXPECT_NE(layout, nullptr)
            << reader.GetMessages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
        EXPECT_EQ(LayoutDump::MessageIds(reader.GetMessages()), "")
            << reader.GetMessages().GetMessagesText(CMessage::TYPE_WARNING).toStdString();
        return layout;
    }

    // The file a save of the layout writes.
    std::string Saved(CDocumentLayout* layout)
    {
        CMsXmlDocLayoutWriter writer(LayoutDump::Provider().GetLatestValidator());
        const std::string path = m_Files.Path("saved.xml");
        EXPECT_TRUE(writer.WriteDocLayout(layout, path.c_str(), true))
            << writer.GetErrorMsg().toStdString();
        // An object the writer leaves out is listed here, so a loss fails at the save and not only
        // in the later comparison.
        EXPECT_TRUE(writer.GetOmissions().empty());
        return m_Files.Read("saved.xml").toStdString();
    }

    TestSupport::TempFolder m_Files;
    std::string m_Original;
};

} // namespace

TEST_P(GeneratedPageRoundTrip, SavingWithoutAnEditKeepsEverything)
{
    GeneratedPage::Generator generator(GetParam());
    std::unique_ptr<CDocumentLayout> layout = Open(generator);
    ASSERT_NE(layout, nullptr);
    // Both texts go through the same parse and the same canonical form, so the comparison is about
    // content and not about the bytes of the two files.
    EXPECT_EQ(CanonicalPage::Text(CanonicalPage::FromXml(Saved(layout.get()))),
              CanonicalPage::Text(CanonicalPage::FromXml(m_Original)))
        << m_Original;
}

TEST_P(GeneratedPageRoundTrip, OneEditThroughTheModelIsTheOnlyDifference)
{
    GeneratedPage::Generator generator(GetParam());
    std::unique_ptr<CDocumentLayout> layout = Open(generator);
    ASSERT_NE(layout, nullptr);
    // The expected page starts as the original. Each case below makes the same change twice, once
    // in the layout and once in this tree.
    CanonicalPage::Element expected = CanonicalPage::FromXml(m_Original);

    const std::vector<std::string>& texts = generator.TextObjectIds();
    const std::vector<std::string>& regions = generator.RegionIds();
    // The three escaped bytes are a check mark in UTF-8, and the ampersand has to be escaped in
    // XML, so the edit also tests encoding and escaping on the way out.
    const std::string edited = "edited \xE2\x9C\x93 &";
    switch (GetParam() % 3) {
    case 0: {
        // A new text on a line, word or glyph.
        if (texts.empty())
            GTEST_SKIP() << "no text objects";
        // The seed also picks the object: seed 9 with five texts takes index 4.
        const std::string id = texts[std::size_t(GetParam()) % texts.size()];
        auto* object =
            static_cast<CRegion*>(layout->GetIdRegister()->GetRegion(CUniString(id.c_str())));
        ASSERT_NE(object, nullptr) << id;
        // The concrete type decides which setter runs. An object of another type would stay
        // unedited while the expected tree gets the text, so the last comparison would fail.
        if (auto* line = dynamic_cast<CTextLine*>(object))
            line->SetTextUnicode(CUniString(edited.c_str()));
        else if (auto* word = dynamic_cast<CWord*>(object))
            word->SetTextUnicode(CUniString(edited.c_str()));
        else if (auto* glyph = dynamic_cast<CGlyph*>(object))
            glyph->SetTextUnicode(CUniString(edited.c_str()));
        ASSERT_TRUE(CanonicalPage::SetUnicode(expected, id, edited)) << id;
        break;
    }
    case 1: {
        // A new custom field on a region.
        const std::string id = regions[std::size_t(GetParam()) % regions.size()];
        auto* region =
            static_cast<CLayoutRegion*>(layout->GetIdRegister()->GetRegion(CUniString(id.c_str())));
        ASSERT_NE(region, nullptr) << id;
        region->SetCustomField(CUniString(edited.c_str()));
        // The tree holds parsed values, so the text goes in unescaped.
        expected.Find(id)->attributes["custom"] = edited;
        break;
    }
    // Seeds with remainder 2 come here. The first glyph found is deleted and the loop ends; a page
    // without glyphs is saved unedited and must equal the original.
    default: {
        // A glyph deleted.
        for (const std::string& id : texts) {
            auto* glyph = dynamic_cast<CGlyph*>(
                static_cast<CRegion*>(layout->GetIdRegister()->GetRegion(CUniString(id.c_str()))));
            if (!glyph)
                continue;
            static_cast<CWord*>(glyph->GetParent())->DeleteGlyph(glyph);
            CanonicalPage::Element* word = nullptr;
            // The word is searched from above: each text id that names a Word in the expected tree
            // has its children compared with the glyph's id.
            for (const std::string& wordId : texts) {
                CanonicalPage::Element* candidate = expected.Find(wordId);
                if (candidate && candidate->name == "Word")
                    for (auto it = candidate->children.begin(); it != candidate->children.end();
                         ++it)
                        if (it->attributes.count("id") && it->attributes.at("id") == id) {
                            // Erasing invalidates the iterator, so the inner loop is left at once;
                            // the pointer set here then ends the outer loop.
                            candidate->children.erase(it);
                            word = candidate;
                            break;
                        }
                if (word)
                    break;
            }
            ASSERT_NE(word, nullptr) << id;
            // Its relations go with it.
            CanonicalPage::Element* page = expected.Child("Page");
            if (CanonicalPage::Element* relations = page->Child("Relations")) {
                auto& list = relations->children;
                // One end that names the glyph is enough to drop the whole relation, whatever its
                // other end names.
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [&id](const CanonicalPage::Element& relation) {
                                              for (const auto& end : relation.children)
                                                  if (end.attributes.at("regionRef") == id)
                                                      return true;
                                              return false;
                                          }),
                           list.end());
                // An emptied Relations element goes too. Its index is its distance from the first
                // child, and the list lies inside it, so this has to be the last use of the list.
                if (list.empty())
                    page->children.erase(page->children.begin()
                                         + (relations - page->children.data()));
            }
            break;
        }
        break;
    }
    }
    EXPECT_EQ(CanonicalPage::Text(CanonicalPage::FromXml(Saved(layout.get()))),
              CanonicalPage::Text(expected))
        << m_Original;
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedPageRoundTrip, ::testing::Range(1, GENERATED_SEEDS + 1));
