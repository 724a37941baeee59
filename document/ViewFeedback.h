#pragma once
// What the shell asks of the view's feedback: caption, messages, progress, parameter bar and
// the view's stored settings. GUI thread only.

#include "foundation/UniString.h"

namespace Ostrel {

// How long a view message stays. A type of its own, so that it cannot change places with the
// alarm flag unnoticed.
struct CMessageSeconds
{
    explicit constexpr CMessageSeconds(int value) : seconds(value) {}
    int seconds;
};

enum class MessageAlarm { No, Yes };

class CViewFeedback
{
public:
    virtual ~CViewFeedback() = default;
    // The child frame's caption: the document title and image names, " *" while modified.
    virtual void UpdateFrameTitle() = 0;
    // Repaints the whole view, without erasing.
    virtual void Invalidate() = 0;
    // A temporary message in the view; an alarm is drawn on a red background.
    virtual void ShowMessage(const CUniString& text, CMessageSeconds duration,
                             MessageAlarm alarm) = 0;
    // The main frame's status text.
    virtual void SetStatusText(const CUniString& text) = 0;
    // The progress strip with its Cancel button, enabled only for a stoppable algorithm.
    virtual void ShowProgress(bool show) = 0;
    virtual void UpdateProgress() = 0;
    virtual void ShowParameterBar(bool show) = 0;
    // Whether the view's document window is the active one. The parameter bar floats outside
    // that window: the bar of a window left hides until the window is active again, so that its
    // Run does not change a page other than the one the user works in.
    virtual void SetFrameActive(bool active) = 0;
    // Floats an existing parameter bar at the main frame's left + 50, top + 150.
    virtual void ResetParameterBarPosition() = 0;
    virtual void BlinkParentHighlight() = 0;
    // Stores the parameter bar's and validation window's positions, the outline styles and the
    // type-labels flag as GUI parameters.
    virtual void SaveViewSettings() = 0;
};

} // namespace Ostrel
