/*
 * Defines the shared units of layout coordinates and compares units by name alone, so two units
 * with the same name are equal even if their units per inch differ.
 */
#include "layout/MeasurementUnit.h"

#include <utility>

namespace Ostrel {

CMeasurementUnit CMeasurementUnit::PIXEL("pixel", 0.0);
CMeasurementUnit CMeasurementUnit::MM_BY_10("mm10", 254.0);
CMeasurementUnit CMeasurementUnit::INCH_BY_1200("inch1200", 1200.0);

CMeasurementUnit::CMeasurementUnit(CUniString name, double valuesPerInch)
    : m_Name(std::move(name)), m_DiscreteValuesPerInch(valuesPerInch)
{
}

bool CMeasurementUnit::Equals(const CMeasurementUnit* other) const
{
    return other != nullptr && QString::compare(m_Name, other->m_Name, Qt::CaseSensitive) == 0;
}

} // namespace Ostrel
