#pragma once
// Test support: a layout as the PAGE file a save writes, without the time of writing, one
// element a line, so that a difference shows where it is.

#include "layout/DocumentLayout.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "support/TempFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Written as a file of that name in folder. A copy is written: writing simplifies outlines in
// place.
inline std::string WrittenPage(Ostrel::CDocumentLayout* layout,
                               const TestSupport::TempFolder& folder, const std::string& name)
{
    std::unique_ptr<Ostrel::CDocumentLayout> copy(layout->Clone());
    // A layout not read from a file has no creation time: the writer would give each copy the
    // time of its writing.
    if (copy->GetCreated() == -1)
        copy->SetCreated(0);
    Ostrel::CMsXmlDocLayoutWriter writer;
    EXPECT_TRUE(writer.WriteDocLayout(copy.get(), folder.Path(name).c_str(), false))
        << writer.GetErrorMsg().toStdString();
    QString xml = QString::fromUtf8(folder.Read(name));
    xml.replace(QRegularExpression(QStringLiteral("<LastChange>[^<]*</LastChange>")), QString());
    xml.replace(QStringLiteral("><"), QStringLiteral(">\n<"));
    return xml.toStdString();
}
