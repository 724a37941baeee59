/*
 * Turns the gap recorded in an image's file information into a log line and a warning box, both
 * going through the document's host.
 */
#include "document/IncompleteImage.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "imaging/OpenCvImage.h"
#include "platform/gui/PromptService.h"

namespace Ostrel {

QString IncompleteImageNote(const COpenCvImage& image)
{
    // Missing file information gives the same empty note as a whole image, so the caller stays
    // silent.
    const ImageFileInfo* info = image.GetImageInfo();
    return info ? QString::fromStdString(info->incomplete) : QString();
}

void TellIfImageIncomplete(CQuilloraDoc& document, const COpenCvImage& image)
{
    const QString note = IncompleteImageNote(image);
    CEditorHost* host = document.GetHost();
    // Without a host there is neither log nor box to use.
    if (note.isEmpty() || !host)
        return;
    host->Log(document.GetTitle(), CUniString(QStringLiteral("Image incomplete: ")
                                              + image.GetFilePath() + QLatin1Char(' ') + note));
    host->ShowMessageLater(
        {QStringLiteral("Image Incomplete"),
         QStringLiteral("The image file\n%1\n%2").arg(QString(image.GetFilePath()), note),
         PromptButtons::Ok, PromptIcon::Warning});
}

} // namespace Ostrel
