/*
 * Loads the one or two images of a page, one in colour and one black-and-white, and asks the user
 * whenever a file is absent, unreadable or does not fit. LoadImages drives it: LoadSingleImage
 * brings in the first image, whose kind decides which partner is still wanted, then the partner
 * comes from the given path or from ChoosePartnerImage, and Finish fits the layout to the result.
 * The steps talk through members: ShowDialog reads the mode, message and candidate and leaves its
 * answer in the chosen path, the cancel flag and the continue flag. Running out of memory sets its
 * own flag, which ends the loops without another question.
 */
#include "dialogs/document/SelectImageDialog.h"

#include "document/EditorHost.h"
#include "document/IncompleteImage.h"
#include "document/PageMemory.h"
#include "document/QuilloraDoc.h"
#include "foundation/ReadableFile.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/ConversionResolution.h"
#include "layoutfiles/ImageReference.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "platform/FileNameBytes.h"
#include "platform/FilePaths.h"
#include "platform/gui/PromptService.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

namespace Ostrel {

namespace {

// Pairs of old and new text before the extension, tried from left to right, so the order is a
// preference. For "0001c.tif" the names tried are "0001bw.tif", "0001cb.tif", "0001b.tif" and
// "0001c_b.tif"; the first one in the folder wins.
const char* const BILEVEL_MARKERS[][2] = {
    {"swc.", "swcb."}, {"sw.", "swb."}, {"c.", "bw."}, {".", "b."},
    {"c.", "b."},      {".", "_b."},    {"g.", "b."},
};
// The way back, from a black-and-white name to a colour one: "0001b.tif" tries "0001c.tif", then
// "0001.tif", then "0001g.tif".
const char* const COLOUR_MARKERS[][2] = {
    {"bw.", "c."}, {".swb.", ".sw."}, {"b.", "c."}, {"b.", "."}, {"b.", "g."},
};
// The partner keeps the extension of the known image: "0001c.tif" does not find "0001bw.png". A
// ".tiff" name already matches at "tif", since the marker is searched for anywhere in the name:
// "0001.tiff" becomes "0001b.tiff".
const char* const EXTENSIONS[] = {"tif", "tiff", "png", "jpg", "jpeg"};

// Only a path that names nothing is "not found": a pipe, a device or a loop of symbolic links is
// there, and loading it tells why it is no image.
bool IsMissing(const QString& path)
{
    return CheckReadableFile(FileNameToBytes(path)) == FileAccess::Missing;
}

CUniString NamePart(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text.
    return CUniString(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

// The kind is read from the object's class, not from its file name or pixels; null counts as not
// black-and-white.
bool IsBiLevel(const COpenCvImage* image)
{
    return dynamic_cast<const COpenCvBiLevelImage*>(image) != nullptr;
}

CEditorHost* HostOf(const CQuilloraDoc* document)
{
    return document ? document->GetHost() : nullptr;
}

// Null without a document or a host. Callers must test it, as there is then nobody to ask.
CPromptService* Prompts(const CQuilloraDoc* document)
{
    CEditorHost* host = HostOf(document);
    return host ? &host->GetPrompts() : nullptr;
}

} // namespace

// Still reaches the host through the document, so the document has to outlive this object.
CSelectImageDialog::~CSelectImageDialog()
{
    if (CEditorHost* host = HostOf(m_Document))
        host->ForgetImageFolderLater();
}

// Derives a partner's name from path and looks for it among the files of the same folder. On
// success path is overwritten with the file found; on failure it is left as it was. Extensions are
// the outer loop and markers the inner one, so within an extension the earlier marker pair wins.
bool CSelectImageDialog::FindPartner(CUniString& path, const char* const (*markers)[2], int count)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1).toLower();
    const QStringList entries = FolderEntries(folder, FileKind::File);
    for (const char* extension : EXTENSIONS) {
        for (int i = 0; i < count; ++i) {
            const QString oldMarker = QLatin1String(markers[i][0]) + QLatin1String(extension);
            if (!name.contains(oldMarker))
                continue;
            // Works on a copy, because replace changes its string in place and the next markers
            // need the unchanged name.
            const QString newName = QString(name).replace(
                oldMarker, QLatin1String(markers[i][1]) + QLatin1String(extension));
            for (const QString& entry : entries) {
                // The derived name is in lower case, so "0001C.TIF" yields "0001bw.tif" and still
                // finds "0001BW.TIF". The path takes the entry's own spelling, which a
                // case-sensitive file system needs.
                if (entry.compare(newName, Qt::CaseInsensitive) == 0) {
                    path = CUniString(folder + entry);
                    return true;
                }
            }
        }
    }
    return false;
}

bool CSelectImageDialog::FindBlackAndWhitePartner(CUniString& path)
{
    return FindPartner(path, BILEVEL_MARKERS, static_cast<int>(std::size(BILEVEL_MARKERS)));
}

bool CSelectImageDialog::FindColourPartner(CUniString& path)
{
    return FindPartner(path, COLOUR_MARKERS, static_cast<int>(std::size(COLOUR_MARKERS)));
}

// Asks one question and stores the answer in members. Callers clear m_ChosenPath beforehand: if it
// is still empty afterwards, without a cancel or a continue, the user left the file selection
// without a file.
void CSelectImageDialog::ShowDialog()
{
    CPromptService* prompts = Prompts(m_Document);
    if (!prompts) {
        // With nobody to ask, this counts as a cancel; otherwise the calling loops would repeat
        // the same question forever.
        m_Cancelled = true;
        return;
    }
    enum Action { Use, Continue, Select, Cancel };
    QStringList choices;
    // Runs parallel to choices: the answer is an index into both, and which entries exist depends
    // on the mode and the candidate. Each push to one list needs its push to the other.
    std::vector<Action> actions;
    // While the first image is still missing there is nothing to continue with, so only selecting
    // a file or cancelling is offered.
    if (m_Mode != MODE_FIRST_FAILED) {
        if (!m_Candidate.isEmpty()) {
            choices << QStringLiteral("Use  ") + NamePart(m_Candidate);
            actions.push_back(Use);
        }
        choices << (m_Mode == MODE_COLOUR_WANTED
                        ? QStringLiteral("Continue without colour image")
                        : QStringLiteral("Continue without black-and-white image"));
        actions.push_back(Continue);
    }
    choices << QStringLiteral("Select an image file") << QStringLiteral("Cancel");
    actions.push_back(Select);
    actions.push_back(Cancel);
    // The dialog's picture shows what the mode asks for.
    const int picture = m_Mode == MODE_BILEVEL_WANTED  ? CImageQuestion::PICTURE_BILEVEL_WANTED
                        : m_Mode == MODE_COLOUR_WANTED ? CImageQuestion::PICTURE_COLOUR_WANTED
                                                       : CImageQuestion::PICTURE_IMAGE_FAILED;
    const int choice = prompts->AskImageChoice({m_Caption, m_Message, picture, choices});
    // An index outside the list, such as -1, is taken as Cancel before it can be used as a
    // subscript.
    switch (choice < 0 || choice >= static_cast<int>(actions.size())
                ? Cancel
                : actions[std::size_t(choice)]) {
    case Use:
        m_ChosenPath = m_Candidate;
        break;
    case Continue:
        m_ContinueWithoutPartner = true;
        break;
    case Select: {
        // The images of a layout usually lie next to it.
        const QString layoutPath = m_Document ? m_Document->GetPathToLoad() : QString();
        const QStringList files = prompts->AskOpenFiles(
            QStringLiteral("Open"),
            QStringLiteral("Document Image Files (*.tif *.tiff *.png *.jpg *.jpeg)"), false,
            FolderOfFileName(AbsoluteFileName(layoutPath)));
        if (!files.isEmpty())
            m_ChosenPath = CUniString(files.front());
        break;
    }
    case Cancel:
        m_Cancelled = true;
        break;
    }
}

// Sets the cancel flag as well, so that loops testing either flag stop.
void CSelectImageDialog::ReportOutOfMemory(const CUniString& text)
{
    if (CPromptService* prompts = Prompts(m_Document))
        prompts->ShowMessage(
            {QStringLiteral("Out of Memory"), text, PromptButtons::Ok, PromptIcon::Error});
    m_OutOfMemory = true;
    m_Cancelled = true;
}

// Returns null in two distinct cases: with m_OutOfMemory set the user has already been told and
// the caller must give up; otherwise m_Message holds the reason for the caller to show in its next
// question.
COpenCvImage* CSelectImageDialog::LoadFile(const CUniString& path)
{
    if (CEditorHost* host = HostOf(m_Document))
        host->Log(m_Document->GetTitle(), CUniString(QStringLiteral("Load image ") + path));
    // A page that would leave the toolkit no room to draw is not opened: the message can still
    // be drawn now.
    if (const CUniString shortage = PageMemoryShortage(path); !shortage.isEmpty()) {
        ReportOutOfMemory(shortage);
        return nullptr;
    }
    std::string reason;
    try {
        if (COpenCvImage* image = LoadOpenCvImage(path, 1, &reason))
            return image;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(CUniString(QStringLiteral(
            "There is not enough memory to load the image. To solve this problem close open "
            "documents and try again.")));
        return nullptr;
    } catch (const cv::Exception& error) {
        // OpenCV reports a failed allocation through its own exception type, so the code tells it
        // apart; other OpenCV errors pass on to the caller.
        if (error.code != cv::Error::StsNoMem)
            throw;
        ReportOutOfMemory(CUniString(QStringLiteral(
            "There is not enough memory to load the image. To solve this problem close open "
            "documents and try again.")));
        return nullptr;
    }
    m_Message = CUniString(QStringLiteral("Could not open file ") + path + QStringLiteral("\n(")
                           + QString::fromStdString(reason) + QLatin1Char(')'));
    return nullptr;
}

// Repeats until an image is loaded, the user cancels or memory runs out. The path is in and out:
// it ends as the file really loaded, which may come from the image folder or from the user, and
// callers derive partner names and layout references from it.
COpenCvImage* CSelectImageDialog::LoadSingleImage(CUniString& path)
{
    m_ChosenPath.clear();
    bool imageFolderTried = false;
    COpenCvImage* image = nullptr;
    do {
        m_Cancelled = false;
        if (path.isEmpty()) {
            m_Message = CUniString(QStringLiteral("The file name is invalid ") + path);
        } else if (IsMissing(path)) {
            CEditorHost* host = HostOf(m_Document);
            const CUniString folder = host ? host->GetImageFolder() : CUniString();
            // The image folder gets one attempt per call, so a file missing there too leads to the
            // question instead of another lookup. For "D:\scans\0001.tif" the last slash is at -1
            // and the last backslash at 8, so mid(9) gives "0001.tif".
            if (!imageFolderTried && !folder.isEmpty()) {
                // The file name alone, also of a path written with backslashes between folders.
                const QString name = path.mid(std::max(path.lastIndexOf(QLatin1Char('/')),
                                                       path.lastIndexOf(QLatin1Char('\\')))
                                              + 1);
                path = CUniString(ResolveImageReference(folder, name));
                imageFolderTried = true;
                // In a do-while loop this jumps to the condition, which holds here because the
                // cancel flag was just cleared and no image is loaded; the new path is then tested
                // from the top.
                continue;
            }
            m_Message = CUniString(QStringLiteral("File not found ") + path);
        } else {
            image = LoadFile(path);
            if (image || m_OutOfMemory)
                break;
        }
        m_Mode = MODE_FIRST_FAILED;
        m_ChosenPath.clear();
        ShowDialog();
        if (m_Cancelled)
            break;
        // If no file was picked the old path stays and is tried again, which helps when the file
        // has appeared meanwhile.
        if (!m_ChosenPath.isEmpty())
            path = m_ChosenPath;
    } while (!m_Cancelled && !image);
    if (image)
        SetCaptionAfterFirstImage(image);
    return image;
}

// Runs before the new image is handed to the document. For the first image of a fresh document the
// name therefore comes from the image itself; when a given partner has been loaded, it comes from
// the layout's entry for the first image.
void CSelectImageDialog::SetCaptionAfterFirstImage(COpenCvImage* image)
{
    CDocumentLayout* layout = m_Document->GetDocumentLayout();
    QString name;
    if (m_Document->GetColourImage() && layout && layout->GetImageFileNameCol())
        name = QString::fromUtf8(layout->GetImageFileNameCol());
    else if (!m_Document->GetBiLevelImage())
        name =
            image->GetFileName().isEmpty() ? NamePart(image->GetFilePath()) : image->GetFileName();
    else if (layout && layout->GetImageFileNameBW())
        name = QString::fromUtf8(layout->GetImageFileNameBW());
    m_Caption = QStringLiteral("Document Images for ") + m_Document->GetTitle();
    if (!name.isEmpty())
        m_Caption += QStringLiteral(" (") + NamePart(name) + QStringLiteral(")");
}

// Takes ownership of loaded: a rejected image is deleted on return, with the reason in m_Message,
// and an accepted one goes back to the caller. The image compared with is only read.
COpenCvImage* CSelectImageDialog::CheckPartner(COpenCvImage* loaded, const CUniString& path,
                                               const COpenCvImage* other)
{
    std::unique_ptr<COpenCvImage> image(loaded);
    if (m_Mode == MODE_COLOUR_WANTED && IsBiLevel(image.get())) {
        m_Message = CUniString(QStringLiteral("The selected image is no colour image! ") + path);
        return nullptr;
    }
    if (m_Mode == MODE_BILEVEL_WANTED && !IsBiLevel(image.get())) {
        m_Message =
            CUniString(QStringLiteral("The selected image is no black-and-white image! ") + path);
        return nullptr;
    }
    if (image->GetWidth() != other->GetWidth() || image->GetHeight() != other->GetHeight()) {
        m_Message = CUniString(
            QStringLiteral("Colour and black-and-white image don't have the same dimensions!"));
        return nullptr;
    }
    return image.release();
}

// Keeps asking until a partner passes CheckPartner. Null means cancelled, out of memory or going
// on without a partner; m_ContinueWithoutPartner tells the last case from the others.
COpenCvImage* CSelectImageDialog::ChoosePartnerImage(CUniString& path, const COpenCvImage* other,
                                                     const CUniString& firstError)
{
    const CUniString prompt(m_Mode == MODE_BILEVEL_WANTED
                                ? QStringLiteral("Select black-and-white image")
                                : QStringLiteral("Select colour image"));
    // A copy, because LoadImages may pass m_Message, which the loop overwrites.
    CUniString error = firstError;
    for (;;) {
        m_ChosenPath.clear();
        m_Cancelled = false;
        m_Message = error.isEmpty() ? prompt : error;
        ShowDialog();
        if (m_Cancelled)
            return nullptr;
        if (m_ContinueWithoutPartner)
            return nullptr;
        if (m_ChosenPath.isEmpty()) {
            // Closing the file selection returns to the choices with the plain prompt, not with an
            // error already shown.
            error.clear();
            continue;
        }
        path = m_ChosenPath;
        if (IsMissing(path)) {
            error = CUniString(QStringLiteral("File not found ") + path);
            continue;
        }
        COpenCvImage* image = LoadFile(path);
        if (m_OutOfMemory)
            return nullptr;
        if (!image) {
            error = m_Message;
            continue;
        }
        if (COpenCvImage* partner = CheckPartner(image, path, other))
            return partner;
        error = m_Message;
    }
}

// True once the document has its images, with or without a partner. If the partner step is
// cancelled the result is false, although the first image has already been set in the document.
bool CSelectImageDialog::LoadImages(CQuilloraDoc* document, const CUniString& colourPath,
                                    const CUniString& bilevelPath)
{
    m_Document = document;
    CUniString first = colourPath;
    CUniString second = bilevelPath;
    // A page with just a black-and-white path starts with that one, so first is empty only if both
    // are.
    if (first.isEmpty() && !second.isEmpty())
        std::swap(first, second);
    CDocumentLayout* layout = document->GetDocumentLayout();

    COpenCvImage* image = LoadSingleImage(first);
    if (!image)
        return false;
    const bool firstIsBiLevel = IsBiLevel(image);
    // The layout keeps the reference its file gave the image, folder included.
    const QString layoutPath = layout ? QString(layout->GetDocumentFileLocation()) : QString();
    // Has to be read before the setters below replace the layout's entry.
    const QString readReference = layout && layout->GetImageFileNameCol()
                                      ? QString::fromUtf8(layout->GetImageFileNameCol())
                                      : QString();
    const QByteArray firstName = ImageReference(first, layoutPath, readReference).toUtf8();
    // The loaded image decides, not the parameter its path came from. The other name is cleared,
    // so a page continued without a partner does not keep a reference to one.
    if (firstIsBiLevel) {
        document->SetBiLevelImage(image);
        m_BiLevelLoaded = true;
        if (layout) {
            layout->SetImageFileNameBW(firstName.constData());
            layout->SetImageFileNameCol(nullptr);
        }
    } else {
        document->SetColourImage(image);
        m_ColourLoaded = true;
        if (layout) {
            layout->SetImageFileNameCol(firstName.constData());
            layout->SetImageFileNameBW(nullptr);
        }
    }
    if (const ImageFileInfo* info = image->GetImageInfo();
        info && layout && info->xResolution > 0) {
        // Rounded: a resolution stored per centimetre or metre comes back a hair below the
        // dots per inch it was written from (300 dpi as 299.9994).
        layout->SetDpiX(qRound(info->xResolution));
        layout->SetDpiY(qRound(info->yResolution));
    }

    m_Candidate.clear();
    COpenCvImage* partner = nullptr;
    CUniString partnerPath;
    m_Mode = firstIsBiLevel ? MODE_COLOUR_WANTED : MODE_BILEVEL_WANTED;
    if (!second.isEmpty()) {
        // A given partner is checked like a chosen one: a wrong kind or size would break the
        // pair that every image tool relies on.
        partnerPath = second;
        if (COpenCvImage* loaded = LoadSingleImage(partnerPath)) {
            partner = CheckPartner(loaded, partnerPath, image);
            if (!partner) {
                m_Candidate.clear();
                partner = ChoosePartnerImage(partnerPath, image, m_Message);
            }
        }
    } else {
        // Starts from the path really loaded, so the search runs in the folder of a file the user
        // picked. A partner found this way is merely offered as a choice; it is not loaded
        // unasked.
        CUniString candidate = first;
        if (firstIsBiLevel ? FindColourPartner(candidate) : FindBlackAndWhitePartner(candidate))
            m_Candidate = candidate;
        partner = ChoosePartnerImage(partnerPath, image, CUniString());
    }
    if (partner) {
        const QByteArray partnerName = ImageReference(partnerPath, layoutPath, QString()).toUtf8();
        if (firstIsBiLevel) {
            document->SetColourImage(partner);
            m_ColourLoaded = true;
            if (layout)
                layout->SetImageFileNameCol(partnerName.constData());
        } else {
            document->SetBiLevelImage(partner);
            m_BiLevelLoaded = true;
            if (layout)
                layout->SetImageFileNameBW(partnerName.constData());
        }
    } else if (!m_ContinueWithoutPartner) {
        m_Cancelled = true;
        return false;
    }
    // Finish takes the images from the document, so both must have been set by now.
    Finish();
    for (const COpenCvImage* taken : {document->GetColourImage(), document->GetBiLevelImage()})
        if (taken)
            TellIfImageIncomplete(*document, *taken);
    return true;
}

// Lets the reader finish the layout with a resolution, then gives the layout the size of the
// images. The stored size is read after the reader's step and before the loop overwrites it, since
// both the comparison and the message need the old values.
void CSelectImageDialog::Finish()
{
    CDocumentLayout* layout = m_Document->GetDocumentLayout();
    if (!layout)
        return;
    COpenCvImage* reference =
        m_Document->GetColourImage() ? m_Document->GetColourImage() : m_Document->GetBiLevelImage();
    const ImageFileInfo* info = reference ? reference->GetImageInfo() : nullptr;
    const ConversionResolution resolution = ResolutionForConversion(
        *layout, reference ? reference->GetWidth() : 0, reference ? reference->GetHeight() : 0,
        info ? info->xResolution : 0.0, info ? info->yResolution : 0.0);
    if (CMsXmlDocLayoutReader* reader = m_Document->GetReader())
        reader->PostProcessLayout(layout, resolution.x, resolution.y);
    const int storedWidth = layout->GetWidth();
    const int storedHeight = layout->GetHeight();
    bool disagree = false;
    COpenCvImage* last = nullptr;
    // The colour image comes second, so its size is the one that stays in the layout and appears
    // in the message when both exist.
    for (COpenCvImage* image : {m_Document->GetBiLevelImage(), m_Document->GetColourImage()}) {
        if (!image)
            continue;
        // A negative stored size counts as not given: with -1 x -1 and an image of 2480 x 3508 the
        // layout takes the image's size without a message. A stored 0 does count as a difference.
        if ((storedWidth >= 0 && storedWidth != image->GetWidth())
            || (storedHeight >= 0 && storedHeight != image->GetHeight()))
            disagree = true;
        layout->SetHeight(image->GetHeight());
        layout->SetWidth(image->GetWidth());
        last = image;
    }
    CPromptService* prompts = Prompts(m_Document);
    if (!disagree || !last || !prompts)
        return;
    prompts->ShowMessage({QStringLiteral("Wrong Image Dimensions"),
                          QStringLiteral("The document dimensions specified within the XML file do "
                                         "not equal the dimensions of the "
                                         "loaded image.\n\n    XML: %1 x %2 pixel\n  Image: %3 x "
                                         "%4 pixel\n\nThe document dimensions "
                                         "will be changed to match the image dimensions.")
                              .arg(storedWidth)
                              .arg(storedHeight)
                              .arg(last->GetWidth())
                              .arg(last->GetHeight()),
                          PromptButtons::Ok, PromptIcon::Warning});
    if (CMsXmlDocLayoutReader* reader = m_Document->GetReader()) {
        // Runs after the layout has its new size, and just for pages whose size differed. A null
        // result means there is nothing to tell.
        if (std::unique_ptr<CUniString> text =
                reader->CheckPolygons(layout, m_Document->GetPathToLoad()))
            prompts->ShowMessage(
                {QStringLiteral("Warning"), *text, PromptButtons::Ok, PromptIcon::Warning});
    }
}

} // namespace Ostrel
