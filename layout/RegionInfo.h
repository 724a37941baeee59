#pragma once
// Region-type attributes: the attributes that a layout region has because of its type (chart,
// graphic, image, ...), as parameters owned by a region info. A region info enters its
// parameters into its region's attributes map, names the map after the PAGE schema type and
// offers typed get / set / is-set accessors. The layout region owns its region info and replaces
// it when its type changes; the text type's region info is a class of its own.
//
// Constructing a region info rebuilds the region's attributes map, so a new region info is made
// before the previous one is deleted. Destroying a region info takes its parameters out of the
// map when they are still in it, so the map never points at freed parameters; a region info is
// therefore deleted before its region.

#include "layout/AttributeTable.h"

namespace Ostrel {

class CRegion;

class CRegionInfo
{
public:
    explicit CRegionInfo(CRegion* region) : m_Region(region) {}
    virtual ~CRegionInfo() = default;

    // A new region info of the same class for newRegion, with the same attribute values; it
    // rebuilds newRegion's attributes map. The caller owns the result. The bool is for the text
    // type (whether its lines are copied too); the other types ignore it.
    virtual CRegionInfo* Clone(CRegion* newRegion, bool deep) = 0;

    // The region whose attributes these are; not owned.
    CRegion* GetRegion() const { return m_Region; }

private:
    CRegion* m_Region;
};

// The tables: id, PAGE attribute name, accessor stem, parameter class, initial value, in the
// order of the attributes map. Where that order differs from the ids (maths, advert, chemistry,
// music), orientation comes before bgColour.

#define OSTREL_CHART_REGION_ATTRIBUTES(ROW)                                                        \
    ROW(1101, "embText", EmbeddedText, CBoolParameter, false)                                      \
    ROW(1102, "orientation", Orientation, CDoubleParameter, 0.0)                                   \
    ROW(1103, "numColours", NumberOfColours, CIntParameter, 0)                                     \
    ROW(1104, "type", Type, CStringParameter, "")                                                  \
    ROW(1105, "bgColour", BgColour, CStringParameter, "white")

#define OSTREL_GRAPHIC_REGION_ATTRIBUTES(ROW)                                                      \
    ROW(1401, "type", Type, CStringParameter, "")                                                  \
    ROW(1402, "embText", EmbeddedText, CBoolParameter, false)                                      \
    ROW(1403, "orientation", Orientation, CDoubleParameter, 0.0)                                   \
    ROW(1404, "numColours", NumberOfColours, CIntParameter, 0)

#define OSTREL_IMAGE_REGION_ATTRIBUTES(ROW)                                                        \
    ROW(1501, "colourDepth", ColourDepth, CStringParameter, "")                                    \
    ROW(1502, "orientation", Orientation, CDoubleParameter, 0.0)                                   \
    ROW(1503, "embText", EmbeddedText, CBoolParameter, false)                                      \
    ROW(1504, "bgColour", BgColour, CStringParameter, "")

#define OSTREL_LINE_DRAWING_REGION_ATTRIBUTES(ROW)                                                 \
    ROW(1601, "embText", EmbeddedText, CBoolParameter, false)                                      \
    ROW(1602, "orientation", Orientation, CDoubleParameter, 0.0)                                   \
    ROW(1603, "penColour", PenColour, CStringParameter, "black")                                   \
    ROW(1604, "bgColour", BgColour, CStringParameter, "white")

#define OSTREL_MATHS_REGION_ATTRIBUTES(ROW)                                                        \
    ROW(1702, "orientation", Orientation, CDoubleParameter, 0.0)                                   \
    ROW(1701, "bgColour", BgColour, CStringParameter, "white")

#define OSTREL_SEPARATOR_REGION_ATTRIBUTES(ROW)                                                    \
    ROW(1801, "orientation", Orientation, CDoubleParameter, 0.0)                                   \
    ROW(1802, "colour", Colour, CStringParameter, "black")

#define OSTREL_TABLE_REGION_ATTRIBUTES(ROW)                                                        \
    ROW(1901, "rows", Rows, CIntParameter, 0)                                                      \
    ROW(1902, "columns", Columns, CIntParameter, 0)                                                \
    ROW(1903, "lineColour", LineColour, CStringParameter, "")                                      \
    ROW(1904, "orientation", Orientation, CDoubleParameter, 0.0)                                   \
    ROW(1905, "lineSeparators", LineSeparators, CBoolParameter, false)                             \
    ROW(1906, "bgColour", BgColour, CStringParameter, "white")                                     \
    ROW(1907, "embText", EmbeddedText, CBoolParameter, false)

#define OSTREL_ADVERT_REGION_ATTRIBUTES(ROW)                                                       \
    ROW(2002, "orientation", Orientation, CDoubleParameter, 0.0)                                   \
    ROW(2001, "bgColour", BgColour, CStringParameter, "white")

#define OSTREL_CHEM_REGION_ATTRIBUTES(ROW)                                                         \
    ROW(2102, "orientation", Orientation, CDoubleParameter, 0.0)                                   \
    ROW(2101, "bgColour", BgColour, CStringParameter, "white")

#define OSTREL_MUSIC_REGION_ATTRIBUTES(ROW)                                                        \
    ROW(2202, "orientation", Orientation, CDoubleParameter, 0.0)                                   \
    ROW(2201, "bgColour", BgColour, CStringParameter, "white")

// The region infos with attributes. The constructor clears the region's attributes map, adds the
// parameters in table order, sets the map's schema type and name, gives the parameters their
// descriptions and sort indexes from the attribute catalogue and, with useDefaults and a default
// values map present, copies the values of the parameters with the same ids from it.
#define OSTREL_REGION_INFO_BODY_(Class, TABLE)                                                     \
public:                                                                                            \
    Class(CRegion* region, bool useDefaults);                                                      \
    ~Class() override;                                                                             \
    CRegionInfo* Clone(CRegion* newRegion, bool deep) override;                                    \
    OSTREL_ATTRIBUTE_ACCESSORS(TABLE)                                                              \
    OSTREL_ATTRIBUTE_VISITORS(TABLE, ForEachAttribute)                                             \
                                                                                                   \
private:                                                                                           \
    OSTREL_ATTRIBUTE_MEMBERS(TABLE)

class CChartRegionInfo : public CRegionInfo
{
    OSTREL_REGION_INFO_BODY_(CChartRegionInfo, OSTREL_CHART_REGION_ATTRIBUTES)
};

class CGraphicRegionInfo : public CRegionInfo
{
    OSTREL_REGION_INFO_BODY_(CGraphicRegionInfo, OSTREL_GRAPHIC_REGION_ATTRIBUTES)
};

class CImageRegionInfo : public CRegionInfo
{
    OSTREL_REGION_INFO_BODY_(CImageRegionInfo, OSTREL_IMAGE_REGION_ATTRIBUTES)
};

class CLineDrawingRegionInfo : public CRegionInfo
{
    OSTREL_REGION_INFO_BODY_(CLineDrawingRegionInfo, OSTREL_LINE_DRAWING_REGION_ATTRIBUTES)
};

class CMathsRegionInfo : public CRegionInfo
{
    OSTREL_REGION_INFO_BODY_(CMathsRegionInfo, OSTREL_MATHS_REGION_ATTRIBUTES)
};

class CSeparatorRegionInfo : public CRegionInfo
{
    OSTREL_REGION_INFO_BODY_(CSeparatorRegionInfo, OSTREL_SEPARATOR_REGION_ATTRIBUTES)
};

class CTableRegionInfo : public CRegionInfo
{
    OSTREL_REGION_INFO_BODY_(CTableRegionInfo, OSTREL_TABLE_REGION_ATTRIBUTES)
};

class CAdvertRegionInfo : public CRegionInfo
{
    OSTREL_REGION_INFO_BODY_(CAdvertRegionInfo, OSTREL_ADVERT_REGION_ATTRIBUTES)
};

class CChemRegionInfo : public CRegionInfo
{
    OSTREL_REGION_INFO_BODY_(CChemRegionInfo, OSTREL_CHEM_REGION_ATTRIBUTES)
};

class CMusicRegionInfo : public CRegionInfo
{
    OSTREL_REGION_INFO_BODY_(CMusicRegionInfo, OSTREL_MUSIC_REGION_ATTRIBUTES)
};

// Noise regions have no attributes: the constructor clears the region's attributes map and sets
// its schema type and name to "NoiseRegionType".
class CNoiseRegionInfo : public CRegionInfo
{
public:
    explicit CNoiseRegionInfo(CRegion* region);
    CRegionInfo* Clone(CRegion* newRegion, bool deep) override;
};

// Unknown regions have no attributes: the constructor clears the region's attributes map and
// names it "UnknownRegionType"; the map's schema type is left as it was.
class CUnknownRegionInfo : public CRegionInfo
{
public:
    explicit CUnknownRegionInfo(CRegion* region);
    CRegionInfo* Clone(CRegion* newRegion, bool deep) override;
};

} // namespace Ostrel

#undef OSTREL_REGION_INFO_BODY_
