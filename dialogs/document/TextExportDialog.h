#pragma once
// CTextExportDialog: the modal "Text Exporter": the user picks text types, the reading-order
// filter, the level and the separator, reorders or removes regions, edits the preview and copies
// it or saves it as a UTF-8 ".txt" file with a byte order mark. The document is not changed.
// GUI thread only.

#include "dialogs/document/TextCollector.h"

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace Ostrel {

class CQuilloraDoc;
class CQuilloraView;
class CValidator;

class CTextExportDialog : public QDialog
{
    Q_OBJECT
public:
    // document (with a layout) and view borrowed, outlive the dialog; schemaValidator may be
    // null.
    CTextExportDialog(CQuilloraDoc& document, CValidator* schemaValidator, CQuilloraView& view,
                      QWidget* parent);

    CTextCollector& GetCollector() { return m_Collector; }
    // "Region " + id + " (" + type + ") ", blanks up to 18 characters of id and type (two per
    // character), then at most 30 characters of the text with "\r\n" as blanks, no character
    // beyond the basic plane cut in half.
    static QString RegionEntry(const CUniString& id, const CUniString& type,
                               const CUniString& text);
    // The name proposed for the file: the layout file's name before ".xml", else the image's
    // before ".tiff" or ".tif"; empty otherwise.
    static QString ProposedFileName(const CUniString& layoutFileName,
                                    const CUniString& imageFileName);
    // Writes the BOM and text to path (".txt" appended unless it ends so) through a temporary
    // file; false, with the reason, when it failed, and then no file was made or changed.
    static bool SaveText(const QString& path, const QString& text, QString* error);

private:
    void FullRefresh();
    void ApplyTypeSelection();
    void UpdateButtons();
    void RebuildPreview();
    void RegionListToCollector();
    void OnRegionSelected();
    void MoveSelected(int step);
    void OnSave();
    // What the preview shows, lines separated by "\n", every character as it is.
    QString PreviewText() const;
    // What is saved and copied, lines separated by "\n": the text built while the preview shows
    // it unedited (the preview turns a paragraph separator, a lone CR and the like into line
    // breaks), the preview's text once the user changed it.
    QString ExportText() const;

    CQuilloraDoc& m_Document;
    CQuilloraView& m_View;
    CTextCollector m_Collector;
    int m_Level = CTextCollector::LEVEL_REGIONS;
    QListWidget* m_Types;
    QListWidget* m_Regions;
    QCheckBox* m_ReadingOrderOnly;
    QCheckBox* m_ExtraLineBreak;
    QPushButton* m_MoveUp;
    QPushButton* m_MoveDown;
    QPushButton* m_Remove;
    QPlainTextEdit* m_Preview;
    QString m_BuiltText;
    // The preview's text as RebuildPreview left it.
    QString m_ShownText;
};

} // namespace Ostrel
