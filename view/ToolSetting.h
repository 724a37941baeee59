#pragma once
// The boolean user settings that decide whether a drawing, split or add-initial tool stays
// selected after it acted.

namespace Ostrel {

class CEditorHost;

constexpr int SETTING_KEEP_DRAWING_TOOL = 13002;
constexpr int SETTING_KEEP_INITIAL_OBJECT_TOOL = 13008;

// The setting's value in the host's user settings; false when it or the host is missing.
bool IsUserSettingTrue(const CEditorHost* host, int id);

} // namespace Ostrel
