#pragma once
// CMeasurementUnit: a coordinate unit of layout files and its number of units per inch. A
// layout in memory is in pixels once read; the readers convert other units.

#include "foundation/UniString.h"

namespace Ostrel {

class CMeasurementUnit
{
public:
    CMeasurementUnit(CUniString name, double valuesPerInch);

    CUniString GetName() const { return m_Name; }
    double GetDiscreteValuesPerInch() const { return m_DiscreteValuesPerInch; }

    // False for null; otherwise whether the names are equal (exact, case-sensitive).
    bool Equals(const CMeasurementUnit* other) const;

    // "pixel" has no fixed size (0 units per inch): converting it needs the image's resolution.
    static CMeasurementUnit PIXEL;
    static CMeasurementUnit MM_BY_10;
    static CMeasurementUnit INCH_BY_1200;

private:
    CUniString m_Name;
    double m_DiscreteValuesPerInch;
};

} // namespace Ostrel
