#pragma once
// CParameterSlider: the slider of one int or double row of the parameter bar. It writes each
// position into its parameter at once (a double as position / 1000) and shows the stored value
// in its value label. GUI thread only.

#include <QSlider>

class QLabel;

namespace Ostrel {

class CParameter;

class CParameterSlider : public QSlider
{
    Q_OBJECT
public:
    // parameter: an int or double parameter, borrowed from the algorithm; label: the row's value
    // label, a sibling in the same bar.
    CParameterSlider(CParameter* parameter, QLabel* label, QWidget* parent);

    CParameter* GetParameter() const { return m_Parameter; }

private:
    void OnMoved(int position);
    void ShowValue();

    CParameter* m_Parameter;
    QLabel* m_ValueLabel;
};

} // namespace Ostrel
