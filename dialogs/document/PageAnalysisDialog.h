#pragma once
// CPageAnalysisDialog: the modal dialog "Page Analysis and OCR" in which the user configures an
// OCR run for the whole page or one layout object: how deep the analysis goes, the language,
// which image the engine reads, whether existing objects are replaced and whether a reading order
// is made. Run records the undo snapshot, clears the target and starts the run through the
// document. GUI thread only.

#include "foundation/UniString.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QRadioButton;

namespace Ostrel {

class CParameterMap;
class CQuilloraDoc;
class CQuilloraView;
class CRegion;

class CPageAnalysisDialog : public QDialog
{
public:
    // view (its display level and image), document and target (none: the whole page): borrowed.
    CPageAnalysisDialog(CQuilloraView& view, CQuilloraDoc& document, CRegion* target, bool textOnly,
                        QWidget* parent = nullptr);

    // The program's language list from "languages.xml" in the OCR data folder, read once per
    // folder; null while that file is missing or does not read (a later call tries again).
    static const CParameterMap* LoadOcrLanguages(const CUniString& ocrDataFolder);

private:
    void FillDepthList();
    void FillLanguages();
    void PreselectLanguage();
    void OnDepthSelChange();
    void OnRun();
    // The image the engine reads; writes the black-and-white image to the run's temporary file
    // when it has unsaved changes, and links an image whose name is no UTF-8 there. Empty, after
    // telling the user, when that file or link cannot be made.
    CUniString GetInputImagePath(const CUniString& tempFileBase);

    CQuilloraView& m_View;
    CQuilloraDoc& m_Document;
    CRegion* m_Target;
    bool m_TextOnly;
    const CParameterMap* m_Languages = nullptr;
    QLabel* m_DepthLabel;
    QListWidget* m_Depth;
    QListWidget* m_Language;
    QRadioButton* m_Colour;
    QRadioButton* m_BiLevel;
    QCheckBox* m_Replace;
    QCheckBox* m_ReadingOrder;
};

} // namespace Ostrel
