// The defaults for new objects ("Save current properties as default" and the settings window fill
// them, the default region type among them) go only to objects made in the editor: a page read
// while they are set is written back as it was read.

#include "layoutfiles/WrittenPage.h"

#include "foundation/PageXmlValidatorProvider.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "layout/LayoutRegion.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "support/StandInHost.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ostrel;

TEST(NewObjectDefaults, APageReadWhileDefaultsAreSetIsWrittenAsRead)
{
    TestSupport::TempFolder folder;
    const std::string page = OSTREL_TEST_DATA_DIR "/layoutfiles/page-2013-07-15.xml";
    CPageXmlValidatorProvider provider(CUniString(OSTREL_PROGRAM_DIR "/"));
    CMsXmlDocLayoutReader reader(&provider);
    std::unique_ptr<CDocumentLayout> plain(reader.ReadDocLayout(page.c_str()));
    ASSERT_NE(plain, nullptr);
    const std::string expected = WrittenPage(plain.get(), folder, "plain.xml");

    TestSupport::StandInHost host;
    host.UseShippedSettings();
    CParameterMap* settings = host.GetUserSettings();
    // Text region defaults as "Save current properties as default" leaves them, and an image
    // region default.
    const std::pair<int, const char*> texts[] = {
        {1003, "right-to-left"}, {1007, "caption"}, {1011, "German"},
        {1024, "justify"},       {1016, "black"},   {1504, "red"},
    };
    for (const auto& [id, value] : texts) {
        auto* setting = dynamic_cast<CStringParameter*>(settings->GetParamForId(id));
        ASSERT_NE(setting, nullptr) << id;
        setting->SetValue(CUniString(value));
    }
    for (int id : {1009, 1010, 1503}) {
        auto* setting = dynamic_cast<CBoolParameter*>(settings->GetParamForId(id));
        ASSERT_NE(setting, nullptr) << id;
        setting->SetValue(true);
    }
    CDocumentLayoutContext::SetDefaultValues(settings);
    CStringParameter& regionType = CLayoutRegion::m_DefaultRegionType;
    // Shared by every layout of the process: not set again whatever this test ends with.
    struct Unset
    {
        CStringParameter& parameter;
        ~Unset()
        {
            parameter.SetValue(CUniString());
            parameter.SetSet(false);
        }
    } unset{regionType};
    regionType.SetValue(CUniString("Table"));

    std::unique_ptr<CDocumentLayout> read(reader.ReadDocLayout(page.c_str()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(WrittenPage(read.get(), folder, "defaults.xml"), expected);

    // A region made in the editor does take them.
    read->AddRegion(true);
    CLayoutRegion* made = read->GetRegion(read->GetRegionCount() - 1);
    EXPECT_EQ(made->GetType(), CLayoutRegion::TYPE_TABLE);
    regionType.SetValue(CUniString());
    regionType.SetSet(false);
    read->AddRegion(true);
    made = read->GetRegion(read->GetRegionCount() - 1);
    ASSERT_EQ(made->GetType(), CLayoutRegion::TYPE_TEXT);
    const auto* direction =
        dynamic_cast<const CStringParameter*>(made->GetParameters()->GetParamForId(1003));
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->GetValue(), QStringLiteral("right-to-left"));
}
