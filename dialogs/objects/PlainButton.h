#pragma once
// A push button of a tool window or dialog that never becomes the default button: Enter in a
// field must not press it.

#include <QPushButton>

namespace Ostrel {

inline QPushButton* MakePlainButton(QWidget* parent, const char* name, const QString& text,
                                    const QString& tip = QString())
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

} // namespace Ostrel
