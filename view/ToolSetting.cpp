#include "view/ToolSetting.h"

#include "app/MainFrame.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"

namespace Ostrel {

bool IsUserSettingTrue(int id)
{
    CMainFrame* frame = CMainFrame::GetMainFrame();
    CParameterMap* settings = frame ? frame->GetUserSettings() : nullptr;
    const auto* parameter =
        settings ? dynamic_cast<const CBoolParameter*>(settings->GetParamForId(id)) : nullptr;
    return parameter && parameter->GetValue();
}

} // namespace Ostrel
