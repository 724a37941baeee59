#pragma once
// The GUI parameters the view reads at its start and writes back with its settings.

namespace Ostrel::ViewSettingIds {

inline constexpr int PARAM_PARAMETER_BAR_LEFT = 11001;
inline constexpr int PARAM_PARAMETER_BAR_TOP = 11002;
// The outline styles follow as 11101-11136, one per (level, object type) of STYLE_TYPES.
inline constexpr int PARAM_FIRST_OUTLINE_STYLE = 11100;
inline constexpr int PARAM_TYPE_LABELS = 12010;
inline constexpr int STYLE_TYPES[] = {1, 2, 3, 4, 7, 8};

} // namespace Ostrel::ViewSettingIds
