#pragma once
// CTesseractPageAnalysisAndOcr: the OCR run. It starts the bridge program Ocrivane as a child
// process for the whole page or one layout object, waits for it, reads the PAGE file it wrote and
// merges that layout into the document's layout. The page analysis dialog builds it, clears what
// it replaces (ClearOcrTarget) and hands it to the document, which runs it on its worker thread
// and takes the result over.
//
// Every run has its own temporary base name, so that two runs (of two documents, of two editors
// sharing the temporary folder, or one after a failed one) never read each other's result.

#include "foundation/Algorithm.h"
#include "foundation/UniString.h"

#include <QStringList>

#include <map>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CEditorHost;
class CQuilloraDoc;
class CReadingOrderGroup;
class CReadingOrderRegionRef;
class CRegion;
class CRegionPointList;

// What the dialog chose for one run.
struct COcrRunSettings
{
    // The target's existing content is deleted before the run.
    bool replace = false;
    // Borrowed; null: the whole page.
    CRegion* targetObject = nullptr;
    // Only the target's text is set; no objects are added.
    bool textOnly = false;
    // The bridge is asked for a reading order, which replaces the target's.
    bool readingOrder = false;
    // The bridge's executable.
    CUniString programPath;
    // The engine's data folder ("-tessdata").
    CUniString dataFolder;
    // The image the bridge reads.
    CUniString imagePath;
    // Where the result and the clipping polygon go; a '/' is appended when missing.
    CUniString tempFolder;
    // "layout", "ocr-regions", "ocr-lines", "ocr-words" or "ocr-glyphs".
    CUniString mode;
    // One engine language code, for example "eng".
    CUniString language;
    // The base name of the run's temporary files (NewTempFileBase()).
    CUniString tempFileBase;
};

class CTesseractPageAnalysisAndOcr : public CAlgorithm
{
public:
    // How long the run waits for the bridge before it asks whether to go on waiting.
    static constexpr int WAIT_PERIOD_MS = 300000;
    // The exit code of a bridge that was ended because the user stopped waiting.
    static constexpr int CANCELLED_EXIT_CODE = 99999999;

    // document: borrowed, outlives the run; the target object and the clipping polygon (the
    // target's outline) belong to its layout.
    CTesseractPageAnalysisAndOcr(CQuilloraDoc& document, COcrRunSettings settings);

    // "ocrivane_", the time, the process id (editors started by one user share the temporary
    // folder) and a number new with every call.
    static CUniString NewTempFileBase();

    // Deletes, under the document lock, what the run will replace; nothing for a text-only run
    // or without replace.
    void ClearOcrTarget();

    // The failure message; empty after success.
    CUniString GetMessage() const;
    bool IsTextOnly() const { return m_Settings.textOnly; }
    CUniString GetResultPath() const;
    CUniString GetPolygonPath() const;
    // The bridge's arguments for this run.
    QStringList GetArguments() const;
    // For tests: a shorter wait before the question.
    void SetWaitPeriod(int milliseconds) { m_WaitPeriod = milliseconds; }

protected:
    void DoRun() override;

private:
    enum class ProcessEnd { Exited, NotStarted, Crashed, Cancelled };

    // exitCode: the bridge's exit code when it exited, the signal that ended it when it crashed.
    // errors: what the bridge wrote to its error stream, its last part when it is long.
    ProcessEnd RunProcessAndWait(int& exitCode, QString& errors);
    // Whether the user wants to go on waiting; without prompts: no.
    bool AskToGoOnWaiting();
    void StepProgress();
    void Fail(const CUniString& message);
    void Log(const CUniString& text);

    void Merge(CDocumentLayout* result);
    void MergePage(CDocumentLayout* result);
    void MergeIntoRegion(CDocumentLayout* result);
    void MergeIntoLine(CDocumentLayout* result);
    void MergeIntoWord(CDocumentLayout* result);
    void MergeIntoGlyph(CDocumentLayout* result);
    void CopyOcrReadingOrder(CDocumentLayout* result);
    void MakeOcrGroupIdsUnique(CReadingOrderGroup* group);
    // Gives the object and its children new ids where the target's register names another
    // object for theirs; a renamed region is remembered for the reading order.
    void MakeIdsUnique(CRegion* object);
    // The references of the reading order that name a renamed region.
    void CollectRenamedRefs(CReadingOrderGroup* group, std::vector<CReadingOrderRegionRef*>& refs);

    CQuilloraDoc& m_Document;
    CDocumentLayout* m_Layout;
    CEditorHost* m_Host;
    COcrRunSettings m_Settings;
    int m_WaitPeriod = WAIT_PERIOD_MS;
    CUniString m_Message;
    double m_Progress = 0;
    double m_ProgressStep = 1.0;
    // Region ids of the result that the merge changed: old to new.
    std::map<CUniString, CUniString> m_RenamedRegions;
};

} // namespace Ostrel
