/*
 * Looks up one boolean user setting by id; a missing host, settings map or parameter, or one of
 * another type, gives false.
 */
#include "view/ToolSetting.h"

#include "document/EditorHost.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"

namespace Ostrel {

bool IsUserSettingTrue(const CEditorHost* host, int id)
{
    CParameterMap* settings = host ? host->GetUserSettings() : nullptr;
    const auto* parameter =
        settings ? dynamic_cast<const CBoolParameter*>(settings->GetParamForId(id)) : nullptr;
    return parameter && parameter->GetValue();
}

} // namespace Ostrel
