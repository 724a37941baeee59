#pragma once
// CQuilloraDoc: one open page. It owns the page's layout, its colour and black-and-white
// images, the components of the black-and-white image and the layout reader and writer, brings
// the page in on a loading thread and holds the document lock for every change of the layout.
//
// One writer at a time: the loading thread writes the layout, images, paths and names while
// the loaded flag is clear and nothing on the GUI thread reads them; it publishes them by
// setting the loaded flag last. The GUI thread reads IsLoaded first and the parts after it.

#include "document/LayoutChangeRelay.h"
#include "document/ToolChangeListener.h"
#include "foundation/BorrowedPointer.h"
#include "foundation/SmartPtr.h"
#include "foundation/UniString.h"
#include "platform/CriticalSection.h"

#include <QStringList>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace Ostrel {

class CAlgorithm;
class CConnectedComponents;
class CDocumentChangeListener;
class CDocumentLayout;
class CEditorHost;
class CMsXmlDocLayoutReader;
class CMsXmlDocLayoutWriter;
class COpenCvBiLevelImage;
class COpenCvImage;
class COperation;
class COperationHistory;
class CQuilloraView;

// How a save ended: written, given up by the user (Save As cancelled, overwrite declined), or
// failed (nothing usable written; the previous file is as it was).
enum class SaveResult { Saved, Cancelled, Failed };

class CQuilloraDoc : public CToolChangeListener
{
public:
    // host: the program around the document (borrowed, outlives it); null for a document on
    // its own, which asks nothing, logs nothing and cannot load images.
    explicit CQuilloraDoc(CEditorHost* host = nullptr);
    // Waits for the loading thread, letting the GUI thread answer the questions it asks
    // meanwhile; frees what the document owns.
    ~CQuilloraDoc() override;
    CQuilloraDoc(const CQuilloraDoc&) = delete;
    CQuilloraDoc& operator=(const CQuilloraDoc&) = delete;

    // The document lock, re-entrant. Caller owns the returned lock; DeleteLock (or deleting it)
    // unlocks it.
    static CSingleLock* LockDocument(CQuilloraDoc* document);
    static void DeleteLock(CSingleLock* lock);
    // The document lock when it is free or held by this thread; null otherwise.
    static CSingleLock* TryLockDocument(CQuilloraDoc* document);

    // A document made from images: an empty layout with the user's defaults.
    bool OnNewDocument();

    CUniString GetPathToLoad() const { return m_FilePath; }
    void SetPathToLoad(const CUniString& path) { m_FilePath = path; }
    CUniString GetXmlFilePath() const { return m_FileName; }
    void SetXmlFileName(const CUniString& path);
    void SetColourImagePath(const CUniString& path) { m_ColourImagePath = path; }
    void SetBiLevelImagePath(const CUniString& path) { m_BiLevelImagePath = path; }
    // Where a save dialog for the page starts: the page's folder, or its image's while the page
    // has no file; empty when neither.
    QString GetSaveFolder() const;

    // Borrowed; null until loaded or when the page has none.
    CDocumentLayout* GetDocumentLayout() const { return m_Layout.get(); }
    COpenCvImage* GetColourImage() const { return m_ColourImage.get(); }
    COpenCvImage* GetBiLevelImage() const { return m_BiLevelImage.get(); }
    CConnectedComponents* GetConnectedComponents() const { return m_Components.get(); }
    // Take the image over, deleting the one it replaces.
    void SetColourImage(COpenCvImage* image);
    void SetBiLevelImage(COpenCvImage* image);
    void SetConnectedComponents(CConnectedComponents* components);
    bool HasConnectedComponents() const;
    // A clone of the black-and-white image for the pencil and eraser; null without one.
    COpenCvImage* GetEditImage();
    bool HasEditImage() const { return m_EditImage != nullptr; }
    // Whether the working copy holds pencil or eraser strokes not yet applied to the image.
    bool HasUnappliedImageEdits() const;
    // The image the page file names (the colour image when the layout names one, else the
    // black-and-white image): its stored name and the file it came from. A change of either
    // changes the page file at its next save.
    std::pair<QByteArray, QString> GetPageImage() const;
    // Marks the layout changed when the page image is no longer the one given.
    void MarkChangedPageImage(const std::pair<QByteArray, QString>& before);
    // Asks whether the working copy's strokes may go; true on Yes (false without a host).
    bool ConfirmDiscardingImageEdits() const;
    // Borrowed; null until the reader is built.
    CMsXmlDocLayoutReader* GetReader() const { return m_Reader.get(); }

    // Saving and closing. Save writes the layout to the file path (Save As without one); neither
    // writes while an algorithm runs. The commands show their outcome in the view.
    void OnFileSave();
    void OnFileSaveAs();
    SaveResult Save();
    SaveResult SaveAs();
    // Asks to save a changed layout and black-and-white image; false when the user cancels or a
    // save it asked for did not succeed (the document then stays as it was, still modified).
    bool SaveModified();
    // The close step of the document's window: its questions, then the view's settings. False
    // when the window must stay open.
    bool OnCloseDocument();
    // A document opened from a backup file: where it came from and the layout file it was the
    // backup of. It has no file path of its own, so Save asks where to save, proposing that
    // layout file, or a new name beside it when it is of a newer PAGE version; the backup goes
    // after the first successful save.
    void SetRecoveredFrom(const CUniString& backupPath, const CUniString& layoutPath,
                          bool layoutOfNewerVersion);
    CUniString GetRecoveredLayoutPath() const { return m_RecoveredLayoutPath; }
    // The file of a newer PAGE version the document was read from, which a save does not
    // replace; empty for any other document.
    CUniString GetNewerVersionPath() const { return m_NewerVersionPath; }
    // The layout file the document was read from, also when its saves go to another file (an
    // import, a newer PAGE version); for a recovered backup the file it was the backup of; empty
    // for a document made from images. Set by the loading: read it once IsLoaded().
    CUniString GetReadFilePath() const { return m_ReadFilePath; }
    bool IsBiLevelImageModified() const { return m_BiLevelImageModified; }
    // Also refreshes the view's title, which marks a changed image as it marks a changed layout.
    void SetBiLevelImageModified(bool modified);
    // The name Save As proposes for an image file name: the name without its image extension;
    // empty when it has none of them.
    static CUniString ProposeSaveName(const CUniString& imageName);
    // The path Save As proposes for a file of a newer PAGE version: the same folder and name
    // with the written version added ("page.xml" -> "page-2013-07-15.xml").
    static CUniString ProposeNewVersionName(const CUniString& path);

    // The tool windows were asked to show this document before it was ready: the view's ready
    // step refreshes them.
    bool IsToolWindowRefreshPending() const { return m_ToolWindowRefreshPending; }
    void SetToolWindowRefreshPending(bool pending) { m_ToolWindowRefreshPending = pending; }

    // The undo history; always there (a depth of 0 or less records nothing). Borrowed.
    COperationHistory* GetOperationHistory() const { return m_History.get(); }
    // The Undo and Redo commands, and their rule: a step to undo (or redo), no algorithm
    // running, no outline being drawn in the view, no unapplied values in the text, region
    // properties or meta data window, and no edit copy of the black-and-white image (a step may
    // replace the image that the copy and the drawing tool were made from).
    void OnEditUndo();
    void OnEditRedo();
    bool IsUndoAllowed() const;
    bool IsRedoAllowed() const;

    // The framework side: title (the layout's file name, or the image name of a new document),
    // the modified flag and the one view.
    CUniString GetTitle() const { return m_Title; }
    void SetTitle(const CUniString& title) { m_Title = title; }
    bool IsModified() const { return m_Modified; }
    void SetModifiedFlag(bool modified);
    CQuilloraView* GetView() const { return m_View; }
    // Borrowed; null for a document on its own.
    CEditorHost* GetHost() const { return m_Host; }
    void SetView(CQuilloraView* view) { m_View = view; }

    bool IsLoaded() const;
    bool IsCloseRequested() const { return m_CloseRequested.load(); }
    // Whether a loading thread was started (a document is loaded at most once).
    bool IsLoadStarted() const { return m_LoadStarted; }
    // Marks the document for closing and starts the main frame's close timer. Any thread.
    void RequestClose();
    // Zoom anchor and scroll sizes of the view after the load; the view's ready step calls it.
    void RefreshViewsAfterLoad();

    // Start the loading thread: the image at the path to load, or the layout file at it with
    // the two image paths. GUI thread; once per document.
    void StartImageLoadThread();
    void StartXmlLoadThread();

    // The loading steps, run on the loading thread (public for tests that run them directly).
    bool LoadImageFile(const CUniString& path);
    bool LoadXml();

    // Algorithm runs, GUI thread. RunAlgorithm takes the algorithm over when none runs (the
    // document owns it from then on and frees it after the take-over) and starts it on its
    // worker thread; the GUI thread holds the document lock until the take-over. The pending
    // undo step (may be null) holds the state before the run: a successful run records it, a
    // failed or stopped segmentation or border detection undoes it. False, with the algorithm
    // left to the caller, when another one runs or there is none.
    // A run that gives back what it changed through its pending step when it fails does not
    // start when that step could not copy the state (out of memory).
    bool RunAlgorithm(SmartPtr<COperation> pendingOperation, CAlgorithm* algorithm);
    bool RunAlgorithmNoUndo(CAlgorithm* algorithm);
    // Whether pending (may be null) can give back what a command changes: false, after telling
    // the user that nothing was changed, when memory ran out while it copied the state. A
    // command that removes objects before its run asks this first.
    bool CanRollBack(const SmartPtr<COperation>& pending) const;
    // One step of the poll (every 100 ms while a run goes on): progress, repaint, and the
    // take-over once the algorithm has ended.
    void PollAlgorithm();
    // The running algorithm, borrowed; null when none runs.
    CAlgorithm* GetRunningAlgorithm() const { return m_RunningAlgorithm; }
    bool IsAlgorithmRunning() const { return m_RunningAlgorithm != nullptr; }
    // The algorithm of the current tool (owned), shown in the parameter bar; null for none.
    CAlgorithm* GetToolAlgorithm() const { return m_ToolAlgorithm; }
    // Sends the stop signal to a stoppable running algorithm (the progress strip's Cancel).
    void StopAlgorithm();
    // Sends the stop signal and waits, letting the GUI thread work meanwhile, until the worker
    // has left the algorithm: nothing of it touches the document afterwards.
    void StopAndWaitForAlgorithm();
    // The view's tool changed: the algorithm of the new tool replaces the old one (the drawing
    // tool's edit copy goes with a tool that does not paint) and the parameter bar shows it.
    void ToolChanged(int oldMode, int newMode) override;
    // The GUI thread's listeners of the layout (borrowed; they remove themselves before they
    // go): changes an algorithm's worker makes reach them on the GUI thread after the run, by
    // level and identifier. GUI thread, once the document is loaded.
    void AddLayoutListener(CDocumentChangeListener* listener);
    void RemoveLayoutListener(CDocumentChangeListener* listener);
    // Shared references to the layout and the black-and-white image for the algorithms that take
    // them so (the segmenters); they never own them. Null references without them; valid while
    // the document keeps that layout and image.
    SmartPtr<CDocumentLayout> GetSharedLayout();
    SmartPtr<COpenCvBiLevelImage> GetSharedBiLevelImage();
    // What the view paints: during a run the copies taken at its start of what the worker may
    // change, otherwise the live layout and image. Borrowed.
    CDocumentLayout* GetPaintLayout() const;
    COpenCvImage* GetPaintBiLevelImage() const;

private:
    bool IsHistoryMoveAllowed() const;
    bool LoadImages(const CUniString& colourPath, const CUniString& bilevelPath);
    void OnImagesLoaded(const CUniString& path);
    // Deletes the top-level regions whose outline has fewer than two points; returns the ids of
    // those that held text or other regions, which the user is told of.
    static QStringList RemoveRegionsWithoutOutline(CDocumentLayout* layout);
    void StartLoadThread(void (*body)(CQuilloraDoc*));
    void OnAlgorithmFinished();
    void TakePaintCopies(CAlgorithm* algorithm);
    // Points the tool algorithm at the document's current images and components: a step undone
    // or an image loaded since the tool was chosen may have replaced those it was made with.
    void RefetchToolAlgorithmInputs();
    // Stops the running algorithm and waits for its worker; the run's pending undo step is undone,
    // so the layout and image are those from before the run. The tool's algorithm stays.
    void StopRunAndRollBack();
    // Everything a successful save of the layout changes in the document.
    void OnSaved();
    void ReportFailedSaveOnClose();
    // The file path, the file name and the title in one step under the document lock.
    void SetFileNames(const CUniString& path, const CUniString& name, const CUniString& title);
    // Simplifies every outline changed since it was read or saved (isothetic with setting 102)
    // under the document lock, as the file gets them; true when one lost or gained points.
    bool PrepareOutlinesForSaving();
    // Every outline, baseline, border and print space counts as saved from here on.
    void ResetOutlineMarks();

    CEditorHost* m_Host;
    CUniString m_FilePath;
    std::unique_ptr<CMsXmlDocLayoutReader> m_Reader;
    std::unique_ptr<CMsXmlDocLayoutWriter> m_Writer;
    std::unique_ptr<CDocumentLayout> m_Layout;
    // Declared after the layout, so that it leaves the layout before the layout goes.
    CLayoutChangeRelay m_LayoutRelay;
    std::unique_ptr<COpenCvImage> m_BiLevelImage;
    std::unique_ptr<COpenCvImage> m_EditImage;
    std::unique_ptr<COpenCvImage> m_ColourImage;
    std::unique_ptr<CConnectedComponents> m_Components;
    CUniString m_FileName;
    // What Save As proposes instead of a name derived from the image; empty when nothing.
    CUniString m_SaveAsProposal;
    CUniString m_Title;
    bool m_Loaded = false;
    mutable std::mutex m_LoadedFlagLock;
    std::atomic<bool> m_CloseRequested{false};
    CCriticalSection m_DocumentLock;
    bool m_Modified = false;
    bool m_BiLevelImageModified = false;
    bool m_ToolWindowRefreshPending = false;
    bool m_LoadStarted = false;
    CUniString m_ColourImagePath;
    CUniString m_BiLevelImagePath;
    CUniString m_RecoveredBackupPath;
    CUniString m_RecoveredLayoutPath;
    CUniString m_NewerVersionPath;
    CUniString m_ReadFilePath;
    // Why the last save failed (the writer's text naming the file and the system's reason);
    // empty after a save that succeeded or whose failure was told otherwise.
    CUniString m_SaveFailure;
    // Set while the close step saves: its own box tells a failure, with the reason.
    bool m_SavingToClose = false;
    CQuilloraView* m_View = nullptr;
    std::atomic<bool> m_LoadFinished{false};
    std::thread m_LoadThread;
    // Owned, freed with CAlgorithm::Delete. The running one is the tool's one or owned alone.
    CAlgorithm* m_ToolAlgorithm = nullptr;
    CAlgorithm* m_RunningAlgorithm = nullptr;
    std::unique_ptr<CSingleLock> m_RunLock;
    SmartPtr<COperation> m_PendingOperation;
    CCriticalSection m_PollLock;
    bool m_TakingOver = false;
    std::unique_ptr<CBorrowedPointer<CDocumentLayout>> m_SharedLayout;
    std::unique_ptr<CBorrowedPointer<COpenCvBiLevelImage>> m_SharedBiLevelImage;
    std::unique_ptr<CDocumentLayout> m_PaintLayout;
    std::unique_ptr<COpenCvImage> m_PaintBiLevelImage;
    // Timer 2 of the view: polls the running algorithm.
    QTimer m_PollTimer;
    std::unique_ptr<COperationHistory> m_History;
};

} // namespace Ostrel
