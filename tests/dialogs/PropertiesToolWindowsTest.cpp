// The program's factory makes the three property windows, each behind the interface the main
// frame asks for, owned by the given parent.

#include "PropertiesFixture.h"
#include "dialogs/objects/ObjectToolWindowFactory.h"
#include "dialogs/objects/PropertiesDialog.h"
#include "dialogs/objects/SettingsDialog.h"

using namespace Ostrel;

TEST_F(PropertiesFixture, TheFactoryMakesThePropertyWindows)
{
    CObjectToolWindowFactory factory(m_Host);
    QWidget parent;
    for (ToolWindowKind kind :
         {ToolWindowKind::Properties, ToolWindowKind::MetaData, ToolWindowKind::Settings}) {
        ASSERT_TRUE(factory.CanCreate(kind));
        CToolWindow* window = factory.Create(kind, &parent, m_ObjectHost);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetWindow()->parentWidget(), &parent);
        EXPECT_FALSE(window->GetWindow()->isVisible());
        if (kind == ToolWindowKind::Settings)
            EXPECT_NE(dynamic_cast<CSettingsDialog*>(window), nullptr);
        else
            EXPECT_NE(dynamic_cast<CPropertiesDialog*>(window), nullptr);
    }
}
