/*
 * Sets up a horizontal slider from an int or double parameter and carries each move back into it.
 * Slider positions are whole numbers, so a double is scaled by 1000 on the way in and divided
 * again on the way out. OnMoved stores the value first and ShowValue then reads it back from the
 * parameter.
 */
#include "view/ParameterSlider.h"

#include "foundation/Parameter.h"

#include <QLabel>

namespace Ostrel {

namespace {

constexpr double DOUBLE_SCALE = 1000.0;

} // namespace

CParameterSlider::CParameterSlider(CParameter* parameter, QLabel* label, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_Parameter(parameter), m_ValueLabel(label)
{
    if (const auto* number = dynamic_cast<const CIntParameter*>(parameter)) {
        // The range comes before the value because QSlider clamps a value to the range it has at
        // that moment.
        setRange(number->GetMin(), number->GetMax());
        setValue(number->GetValue());
    } else if (const auto* real = dynamic_cast<const CDoubleParameter*>(parameter)) {
        setRange(static_cast<int>(real->GetMin() * DOUBLE_SCALE),
                 static_cast<int>(real->GetMax() * DOUBLE_SCALE));
        // A value of 0.5 in a range of 0 to 2 becomes position 500 of 0 to 2000.
        setValue(static_cast<int>(real->GetValue() * DOUBLE_SCALE));
    }
    ShowValue();
    // Connected last, so setting the starting position does not write to the parameter.
    connect(this, &QSlider::valueChanged, this, &CParameterSlider::OnMoved);
}

void CParameterSlider::OnMoved(int position)
{
    if (auto* number = dynamic_cast<CIntParameter*>(m_Parameter))
        number->SetValue(position);
    else if (auto* real = dynamic_cast<CDoubleParameter*>(m_Parameter))
        real->SetValue(position / DOUBLE_SCALE);
    ShowValue();
}

void CParameterSlider::ShowValue()
{
    if (!m_ValueLabel)
        return;
    if (const auto* number = dynamic_cast<const CIntParameter*>(m_Parameter))
        m_ValueLabel->setText(QString::number(number->GetValue()));
    else if (const auto* real = dynamic_cast<const CDoubleParameter*>(m_Parameter))
        m_ValueLabel->setText(QString::asprintf("%.2f", real->GetValue()));
}

} // namespace Ostrel
