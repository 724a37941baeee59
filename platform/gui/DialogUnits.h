#pragma once
// CDialogUnits: places the controls of a dialog drawn in dialog units of the 8-point shell
// dialog font. At 96 pixels per inch that font's average character is 6 pixels wide and 13
// high; a horizontal unit is a quarter of the width, a vertical one an eighth of the height.
// Each edge is converted on its own and rounded to the nearest pixel, so that neighbouring
// controls keep touching. Qt scales these pixels for the display.

#include <QRect>
#include <QSize>

namespace Ostrel {

class CDialogUnits
{
public:
    CDialogUnits() = delete;

    static int ToPixelsX(int units);
    static int ToPixelsY(int units);
    // A control's rectangle: left, top, width and height in dialog units.
    static QRect ToPixels(int x, int y, int width, int height);
    // A dialog's client size.
    static QSize ToPixels(int width, int height);
};

} // namespace Ostrel
