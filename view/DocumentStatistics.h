#pragma once
// CDocumentStatistics: the counts of a layout's objects and characters that the statistics
// command shows. Regions nested in regions (table cells) count like the page's own; text lines,
// words and glyphs are counted in text regions only; the layout's temporary holders only while
// they hold something, as a save writes them. Characters are Unicode characters: one
// beyond the basic plane counts once, a combining mark on its own.

#include <QString>

namespace Ostrel {

class CDocumentLayout;
class CLayoutRegion;

class CDocumentStatistics
{
public:
    // Counts over every layout region of the layout (borrowed), in list order, each followed by
    // the regions nested in it.
    explicit CDocumentStatistics(const CDocumentLayout& layout);

    // The dialog's text: the caption ("Document Statistics for " + title), then the counts.
    QString GetText(const QString& title) const;

    int regions = 0;
    int textRegions = 0;
    // Of the text regions' whole texts.
    int characters = 0;
    int spacesAndTabs = 0;
    int lineBreaks = 0;
    int textLines = 0;
    int lineCharacters = 0;
    int words = 0;
    int wordCharacters = 0;
    int glyphs = 0;
    int glyphCharacters = 0;

private:
    void Count(const CLayoutRegion& region);
};

} // namespace Ostrel
