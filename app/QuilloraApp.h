#pragma once
// CQuilloraApp: the editor's application object. It makes documents with their child frames and
// views, opens layout files and images (the one road by which files become documents), handles
// the file named on the command line and carries the New and Open commands and the view's
// commands. GUI thread only.

#include "dialogs/document/QuickOpenDialog.h"
#include "dialogs/objects/ViewDialogService.h"
#include "document/BackupSource.h"
#include "foundation/UniString.h"
#include "view/ViewCommandRules.h"

#include <QObject>

#include <optional>

namespace Ostrel {

class CChildFrame;
class CDisplayMode;
class CDocumentView;
class CMainFrame;
class CQuilloraDoc;

class CQuilloraApp : public QObject, public CQuickOpenHost
{
    Q_OBJECT
public:
    // frame: borrowed, outlives the object; its window must exist.
    explicit CQuilloraApp(CMainFrame& frame);
    ~CQuilloraApp() override;

    // A new document with its child frame and view, shown and active. Borrowed (the view owns
    // the document).
    CQuilloraDoc* CreateDocumentWindow(const CUniString& title);
    // Opens a layout file; false when it is open already (then only activated) or cannot be read.
    // A backup file of the frame's backup folder opens as a recovered document (with the images
    // of its source record, when no others are given).
    bool OpenLayoutDocument(const CUniString& path) override;
    bool OpenLayoutDocumentWithImages(const CUniString& path, const CUniString& colourPath,
                                      const CUniString& bilevelPath);
    // A new document from an image file, loading on its own thread.
    CQuilloraDoc* OpenImageDocument(const CUniString& path);
    // The file of the command line: a layout file, an image, or the "not supported" box.
    void OpenCommandLineFile(const CUniString& path);

    void OnFileNew();
    void OnFileOpen();
    // The quick open of the active document's folder.
    void OnQuickOpen();
    void SetImageFolder(const CUniString& folder) override;
    void CloseDocument(CQuilloraDoc* document) override;
    bool IsDocumentOpen(const CUniString& path, const CQuilloraDoc* except) const override;

    // The document window whose document is the file at path, or null; the window of except
    // (borrowed, may be null) does not count.
    CChildFrame* FindDocumentWindow(const CUniString& path,
                                    const CQuilloraDoc* except = nullptr) const;

private:
    void ConnectCommands();
    // The source record of a file of the backup folder, empty when it has none; none for any
    // other file.
    std::optional<CBackupSource> BackupSourceOf(const CUniString& path) const;
    // False when the page the backup stands for changed after the backup was written and the
    // user chooses not to open the backup.
    bool MayOpenBackupOf(const CUniString& backupPath, const CBackupSource& source) const;
    CDocumentView* GetActiveDocumentView() const;
    // The rules of the active view with the visibility of the frame's tool windows.
    CViewCommandState GetCommandState() const;
    // The enabling rule of a command the application object carries, in that state.
    static bool IsViewCommandEnabled(const CViewCommandState& state, int id);

    CMainFrame& m_Frame;
    // The dialogs of the document views.
    CViewDialogService m_ViewDialogs;
};

} // namespace Ostrel
