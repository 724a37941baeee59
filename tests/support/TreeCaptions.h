#pragma once
// Test support: a tree window's items as text, to compare what a window shows line by line.

#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

namespace TestSupport {

// The captions of the item's subtree, depth first, indented by two spaces a level.
inline QStringList TreeCaptions(QTreeWidgetItem* item, int depth = 0)
{
    QStringList lines;
    if (!item)
        return lines;
    lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
    for (int i = 0; i < item->childCount(); ++i)
        lines << TreeCaptions(item->child(i), depth + 1);
    return lines;
}

} // namespace TestSupport
