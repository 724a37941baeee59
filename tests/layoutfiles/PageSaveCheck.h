#pragma once
// Test support: saves a layout as PAGE XML, checks the file with xmllint against the schema of
// the written version, and reads it back with the project's own reader.

#include "LayoutDump.h"

#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"

#include "foundation/PageXmlValidatorProvider.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace PageSaveCheck {

using namespace Ostrel;

// xmllint's complaint about the file, or empty when the file is valid PAGE XML. A file written
// in another host's namespace is checked, as the editor's validator checks it, on a copy in the
// namespace of the schema.
inline std::string XmllintErrors(const std::string& file)
{
    QFile written(QString::fromStdString(file));
    if (!written.open(QIODevice::ReadOnly))
        return "not read: " + file;
    QByteArray xml = written.readAll();
    const QRegularExpression foreign(
        QStringLiteral("https?://[^/\"]+/PAGE/gts/pagecontent/(?=2013-07-15)"));
    const QString ours = QString::fromUtf16(PAGE_NAMESPACE_BASE);
    xml = QString::fromUtf8(xml).replace(foreign, ours).toUtf8();
    const QString checked = QString::fromStdString(file) + QStringLiteral(".checked.xml");
    QFile copy(checked);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(xml) != xml.size())
        return "not copied: " + file;
    copy.close();
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                   QStringLiteral(OSTREL_PROGRAM_DIR "/schema/2013-07-15/pagecontent.xsd"),
                   checked});
    if (!xmllint.waitForFinished(60000))
        return "xmllint did not run: " + xmllint.errorString().toStdString();
    if (xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0)
        return std::string();
    return "xmllint: " + QString::fromUtf8(xmllint.readAllStandardError()).toStdString();
}

// Writes the layout to path with validation, expects xmllint to accept the file and returns the
// layout read back from it (null, with a failure, when it cannot be read). The reading gives the
// messages of messageIds.
inline std::unique_ptr<CDocumentLayout> SaveAndReadBack(CDocumentLayout* layout,
                                                        const std::string& path,
                                                        const std::string& messageIds = "")
{
    CMsXmlDocLayoutWriter writer(LayoutDump::Provider().GetLatestValidator());
    EXPECT_TRUE(writer.WriteDocLayout(layout, path.c_str(), true))
        << writer.GetErrorMsg().toStdString();
    EXPECT_EQ(XmllintErrors(path), "");
    CMsXmlDocLayoutReader reader(&LayoutDump::Provider());
    std::unique_ptr<CDocumentLayout> copy(reader.ReadDocLayout(path.c_str()));
    EXPECT_NE(copy, nullptr)
        << reader.GetMessages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
    EXPECT_EQ(LayoutDump::MessageIds(reader.GetMessages()), messageIds);
    return copy;
}

// The dump a layout saved to a file named "<name>.xml" reads back with: the writer names the page
// image after the file when the layout names none.
inline std::string SavedDump(CDocumentLayout* layout, const std::string& name)
{
    std::string dump = LayoutDump::Dump(layout);
    const std::string none = " image=(none)\n";
    const std::size_t at = dump.find(none);
    if (at != std::string::npos)
        dump.replace(at, none.size(), " image=" + name + ".tif\n");
    return dump;
}

} // namespace PageSaveCheck
