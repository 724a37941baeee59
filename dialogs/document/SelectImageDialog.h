#pragma once
// CSelectImageDialog: loads a document's page images after its layout was read. It decides
// which image is the colour and which the black-and-white one, looks for the missing partner by
// file-name markers, lets the user use, pick or skip files where something is missing or
// unsuitable, checks the pair's size, stores the image names and resolution in the layout,
// converts the layout to pixels and brings the page size in line with the images.
//
// Runs on the document's loading thread; every question goes through the main frame's prompt
// service (which hops to the GUI thread). One object serves one LoadImages call.

#include "document/ImageSelection.h"

#include <QStringList>

namespace Ostrel {

class COpenCvImage;

class CSelectImageDialog : public CImageSelection
{
public:
    static constexpr int MODE_FIRST_FAILED = 0;
    static constexpr int MODE_BILEVEL_WANTED = 1;
    static constexpr int MODE_COLOUR_WANTED = 2;

    CSelectImageDialog() = default;
    // Clears the main frame's image folder, which served this document only.
    ~CSelectImageDialog() override;

    // document: borrowed. An empty first path takes the second. False when the user cancelled
    // or no image could be loaded.
    bool LoadImages(CQuilloraDoc* document, const CUniString& colourPath,
                    const CUniString& bilevelPath) override;

    // The partner-name search: true, and path replaced by the partner found in its folder
    // (letter case ignored, the file's real name kept), when one exists.
    static bool FindBlackAndWhitePartner(CUniString& path);
    static bool FindColourPartner(CUniString& path);

private:
    // Caller owns the image; null when the user cancelled.
    COpenCvImage* LoadSingleImage(CUniString& path);
    // firstError: the message of the first showing instead of the prompt (empty: the prompt).
    COpenCvImage* ChoosePartnerImage(CUniString& path, const COpenCvImage* other,
                                     const CUniString& firstError);
    // Null on a failure, with the message set; caller owns.
    COpenCvImage* LoadFile(const CUniString& path);
    // Tells the user that memory is short and gives up loading the document's images.
    void ReportOutOfMemory(const CUniString& text);
    // Null when the image is not of the wanted kind or size, with the message set; takes the
    // image over.
    COpenCvImage* CheckPartner(COpenCvImage* image, const CUniString& path,
                               const COpenCvImage* other);
    // Shows the question of the current mode; sets cancelled, the chosen path or continue.
    void ShowDialog();
    void SetCaptionAfterFirstImage(COpenCvImage* image);
    void Finish();
    static bool FindPartner(CUniString& path, const char* const (*markers)[2], int count);

    CQuilloraDoc* m_Document = nullptr;
    bool m_ColourLoaded = false;
    bool m_BiLevelLoaded = false;
    bool m_Cancelled = false;
    bool m_ContinueWithoutPartner = false;
    bool m_OutOfMemory = false;
    CUniString m_ChosenPath;
    CUniString m_Candidate;
    CUniString m_Message;
    int m_Mode = MODE_FIRST_FAILED;
    QString m_Caption = QStringLiteral("Document Images");
};

} // namespace Ostrel
