#pragma once
// The view's image tools and the border detection, which the ribbon starts. GUI thread only.

namespace Ostrel {

class CViewImageTools
{
public:
    virtual ~CViewImageTools() = default;
    virtual void OnEraseBorder() = 0;
    virtual void OnLoadColourImage() = 0;
    virtual void OnLoadBilevelImage() = 0;
    virtual void OnOtsuBinarization() = 0;
    virtual void OnRemoveComponents() = 0;
    virtual void OnSaveBilevelImage() = 0;
    virtual void OnDetectBorder() = 0;
};

} // namespace Ostrel
