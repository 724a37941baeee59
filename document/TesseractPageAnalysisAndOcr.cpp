/*
 * Runs an external recognition program on a page image and merges the layout it writes into the
 * open document, either as new page regions or below one target object. DoRun leads the way: it
 * clears leftovers, writes the clipping polygon, starts the process and waits, reads the result
 * file and hands it to Merge, which picks a method by the target's type. The file names are
 * settled in the constructor, so the arguments and the later reading agree. Regions renamed during
 * the merge are noted in m_RenamedRegions, from which Merge corrects the copied reading order.
 * ClearOcrTarget is a separate step that DoRun does not call.
 */
#include "document/TesseractPageAnalysisAndOcr.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/RegionIterator.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "platform/AddressSpace.h"
#include "platform/SignalEnd.h"
#include "platform/gui/PromptService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <memory>

namespace Ostrel {

namespace {

// One wait for the process lasts this long, so it also sets how soon a stop signal is noticed and
// how fast the progress bar moves.
constexpr int PROGRESS_INTERVAL_MS = 50;
// The end of the bridge's error stream that a failure message quotes.
constexpr qsizetype MAX_ERROR_BYTES = 2000;

// What the user is told of a bridge that a signal ended, with what it said before. Where that
// was for want of memory the user learns so, as from a bridge that tells it itself.
CUniString CrashMessage(int signal, const QString& errors)
{
    QString message = QStringLiteral("Ocrivane process ended abnormally: it was ended by %1.")
                          .arg(SignalDescription(signal));
    if (SignalMeansMemoryRanOut(signal, AddressSpaceRoom().has_value()))
        message += QStringLiteral("\n\nThere is not enough memory to recognise the page.");
    if (!errors.isEmpty())
        message += QStringLiteral("\n\n") + errors;
    return CUniString(message);
}

// Gives null for a null object, for lines, words and glyphs, and for regions of another type, so
// callers can pass whatever they hold and test the answer.
CTextRegionInfo* TextInfoOf(CRegion* object)
{
    auto* region = dynamic_cast<CLayoutRegion*>(object);
    if (!region || region->GetType() != CLayoutRegion::TYPE_TEXT)
        return nullptr;
    return dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
}

// The first text region of the layout that holds a text line; temporary regions count.
CTextRegionInfo* FirstTextRegionWithLines(CDocumentLayout* layout)
{
    for (int i = 0; i < layout->GetRegionCount(); ++i)
        if (CTextRegionInfo* info = TextInfoOf(layout->GetRegion(i));
            info && info->GetTextLineCount() > 0)
            return info;
    return nullptr;
}

// Whether the object's id is taken in the page by anything else: another object, or an id
// registered without one (the page's own id, a relation's).
bool IdTakenByAnother(CDocumentLayout* layout, CRegion* object)
{
    CIdRegister<void*>* ids = layout->GetIdRegister();
    if (!ids->HasId(object->GetId()))
        return false;
    // The register keeps untyped pointers, and an object with several bases can have a different
    // address as a CRegion than as a whole. Both addresses are compared, so that the object's own
    // entry does not count as a clash. An id registered without an object matches neither and
    // counts as taken.
    const void* holder = ids->GetRegion(object->GetId());
    return holder != static_cast<const void*>(object)
           && holder != dynamic_cast<const void*>(object);
}

CUniString Text(const char* text)
{
    return CUniString(QString::fromUtf8(text));
}

} // namespace

CTesseractPageAnalysisAndOcr::CTesseractPageAnalysisAndOcr(CQuilloraDoc& document,
                                                           COcrRunSettings settings)
    : m_Document(document),
      m_Layout(document.GetDocumentLayout()),
      m_Host(document.GetHost()),
      m_Settings(std::move(settings))
{
    // The paths are built by plain joining: without the slash, "/tmp/ocr" and "page" would give
    // "/tmp/ocrpage.xml". An empty folder stays empty, which leaves the path relative; a slash
    // there would point to the root.
    if (!m_Settings.tempFolder.isEmpty() && !m_Settings.tempFolder.endsWith(QLatin1Char('/')))
        m_Settings.tempFolder.append(QLatin1Char('/'));
    // Chosen once per object, because GetResultPath and GetPolygonPath build their names anew at
    // each call and must come to the same files.
    if (m_Settings.tempFileBase.isEmpty())
        m_Settings.tempFileBase = NewTempFileBase();
}

// The time goes down to the second only, so the process id keeps two running programs apart and
// the counter keeps apart runs begun within one second. The second name made by process 4711 ends
// in "_4711_2". The counter is atomic, so runs made on different threads get different numbers.
CUniString CTesseractPageAnalysisAndOcr::NewTempFileBase()
{
    static std::atomic<int> runNumber{0};
    return CUniString(QStringLiteral("ocrivane_")
                      + QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy_HH-mm-ss"))
                      + QStringLiteral("_") + QString::number(QCoreApplication::applicationPid())
                      + QStringLiteral("_") + QString::number(++runNumber));
}

CUniString CTesseractPageAnalysisAndOcr::GetMessage() const
{
    return m_Message;
}

CUniString CTesseractPageAnalysisAndOcr::GetResultPath() const
{
    return CUniString(m_Settings.tempFolder + m_Settings.tempFileBase + QStringLiteral(".xml"));
}

CUniString CTesseractPageAnalysisAndOcr::GetPolygonPath() const
{
    return CUniString(m_Settings.tempFolder + m_Settings.tempFileBase + QStringLiteral(".txt"));
}

// Empties what the run is to fill anew, one level below the target, or the whole page when there
// is no target. With textOnly nothing goes, since the merge into a target then brings no new
// children to take the place of the old ones. The merge methods only add children, so this has to
// come before the merge where old content is to be replaced.
void CTesseractPageAnalysisAndOcr::ClearOcrTarget()
{
    if (!m_Settings.replace || m_Settings.textOnly || !m_Layout)
        return;
    // Held until the method returns, so the deletions happen under one lock.
    std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(&m_Document));
    CRegion* target = m_Settings.targetObject;
    if (!target) {
        // Counts down because each deletion moves the later regions forward: going up, deleting
        // number 0 would turn number 1 into number 0, and the loop would step over it. The loops
        // below count down for the same reason.
        for (int i = m_Layout->GetRegionCount() - 1; i >= 0; --i)
            m_Layout->DeleteRegion(i, false);
        return;
    }
    switch (target->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        // Only the text lines go; regions nested in the target stay, and a region that is not text
        // is left as it is.
        if (CTextRegionInfo* info = TextInfoOf(target))
            for (int i = info->GetTextLineCount() - 1; i >= 0; --i)
                info->DeleteTextLine(i, false);
        break;
    case CRegion::TYPE_TEXT_LINE: {
        auto* line = static_cast<CTextLine*>(target);
        for (int i = line->GetWordCount() - 1; i >= 0; --i)
            line->DeleteWord(i, false);
        break;
    }
    case CRegion::TYPE_WORD: {
        auto* word = static_cast<CWord*>(target);
        for (int i = word->GetGlyphCount() - 1; i >= 0; --i)
            word->DeleteGlyph(i);
        break;
    }
    // A glyph has nothing below it to delete; MergeIntoGlyph overwrites its text.
    default:
        break;
    }
}

QStringList CTesseractPageAnalysisAndOcr::GetArguments() const
{
    QStringList arguments{QStringLiteral("-inp-img"),  m_Settings.imagePath,
                          QStringLiteral("-out-xml"),  GetResultPath(),
                          QStringLiteral("-rec-mode"), m_Settings.mode,
                          QStringLiteral("-lang"),     m_Settings.language,
                          QStringLiteral("-tessdata"), m_Settings.dataFolder};
    if (CRegion* target = m_Settings.targetObject) {
        // DoRun writes the polygon file under this same condition. The two must stay in step, or
        // the program would be pointed to a file that this run did not write.
        if (target->GetCoords())
            arguments << QStringLiteral("-clippingPolygon") << GetPolygonPath();
        // Ordered like the type constants from layout region to glyph, which have to follow one
        // another without gaps: a word lies two after a layout region and so picks "SINGLE_WORD".
        // A type outside that range passes no segmentation mode.
        static const char* const segModes[] = {"SINGLE_BLOCK", "SINGLE_LINE", "SINGLE_WORD",
                                               "SINGLE_CHAR"};
        const int type = target->GetTypeId();
        if (type >= CRegion::TYPE_LAYOUT_REGION && type <= CRegion::TYPE_GLYPH)
            arguments << QStringLiteral("-tessPageSegMode")
                      << QString::fromLatin1(segModes[type - CRegion::TYPE_LAYOUT_REGION]);
    }
    if (m_Settings.readingOrder)
        arguments << QStringLiteral("-reading-order");
    return arguments;
}

void CTesseractPageAnalysisAndOcr::Log(const CUniString& text)
{
    if (m_Host)
        m_Host->Log(std::nullopt, text);
}

// Keeps the message for GetMessage and logs it too. It does not end the run: the caller has to
// return after it.
void CTesseractPageAnalysisAndOcr::Fail(const CUniString& message)
{
    m_Message = message;
    Log(message);
    SetSuccess(false);
}

void CTesseractPageAnalysisAndOcr::StepProgress()
{
    // Only shows that the run is alive: the bar creeps towards 99 and stops there.
    if (m_Progress >= 99)
        return;
    m_Progress += m_ProgressStep;
    SetProgress(static_cast<int>(m_Progress));
    // Each step is a hundredth of what is left to 100. From 5 the bar goes to 6, then by 0.94 to
    // 6.94, then by 0.9306, and so on; at one step each 50 ms it takes some 23 seconds to reach
    // 99.
    m_ProgressStep = 1 - m_Progress / 100;
}

void CTesseractPageAnalysisAndOcr::DoRun()
{
    m_ProgressStep = 1.0;
    m_Message.Clear();
    // Failure is the starting state, so each early return below leaves the run failed; success is
    // set at the very end.
    SetSuccess(false);
    m_Progress = 5.0;
    SetProgress(5);
    // Names noted by an earlier run of the same object would otherwise be applied to this run's
    // reading order.
    m_RenamedRegions.clear();

    const CUniString resultPath = GetResultPath();
    // A result left by an earlier run must never pass for this run's.
    if (QFileInfo::exists(resultPath) && !QFile::remove(resultPath)) {
        Fail(CUniString(QStringLiteral("Could not remove the old result file ") + resultPath));
        return;
    }
    // The file has to be complete before the process starts, because GetArguments passes its path.
    if (CRegion* target = m_Settings.targetObject; target && target->GetCoords()) {
        CUniString error;
        if (!target->GetCoords()->SaveToFile(GetPolygonPath(), &error)) {
            Fail(CUniString(QStringLiteral("Could not write the clipping polygon file: ") + error));
            return;
        }
    }

    Log(Text("Running external process: "));
    // Joined with spaces for the log alone; the process gets its arguments as a list, so a path
    // with spaces needs no quotes.
    Log(CUniString(m_Settings.programPath + QLatin1Char(' ')
                   + GetArguments().join(QLatin1Char(' '))));
    int exitCode = 0;
    QString errors;
    switch (RunProcessAndWait(exitCode, errors)) {
    case ProcessEnd::NotStarted:
        Fail(CUniString(QStringLiteral("Ocrivane process could not be started: ")
                        + m_Settings.programPath));
        return;
    // Here the number in exitCode is taken as that of the signal, not as a code the program
    // returned.
    case ProcessEnd::Crashed:
        Fail(CrashMessage(exitCode, errors));
        return;
    // Comes from a stop signal as well as from a wait that was given up.
    case ProcessEnd::Cancelled:
        Fail(Text("Timeout reached for Ocrivane process."));
        return;
    case ProcessEnd::Exited:
        break;
    }
    if (exitCode != 0) {
        // The bridge says why on its error stream (an unreadable image, a language without
        // data): the code alone leaves the user guessing.
        Fail(CUniString(QStringLiteral("Ocrivane process returned with error code ")
                        + QString::number(exitCode)
                        + (errors.isEmpty() ? QString() : QStringLiteral("\n\n") + errors)));
        return;
    }
    // The old file was removed above, so a file found here was written since then. An exit code of
    // 0 alone does not prove that there is one.
    if (!QFileInfo::exists(resultPath)) {
        Fail(Text("Ocrivane process did not return a result file"));
        return;
    }
    Log(Text("  Ocrivane finished "));
    CMsXmlDocLayoutReader reader(m_Host ? m_Host->GetValidatorProvider() : nullptr);
    CUniString narrowPath = resultPath;
    // Owned here and freed when DoRun returns, so Merge must clone whatever the page is to keep.
    std::unique_ptr<CDocumentLayout> result(reader.ReadDocLayout(narrowPath.ToC_Str()));
    if (!result) {
        Fail(Text("Could not read the result from Ocrivane process"));
        return;
    }
    m_Progress = 99;
    SetProgress(99);
    Log(Text("Copying result into target document layout"));
    Merge(result.get());
    // Success means that a result was read and handed to Merge. It does not tell whether the
    // result held anything that fitted the target.
    SetSuccess(true);
}

// Blocks until the process has ended, in short waits between which it drains the error stream,
// moves the progress bar and looks for a stop signal. exitCode is set for each end but NotStarted;
// errors is filled only when the process ended without being cancelled.
CTesseractPageAnalysisAndOcr::ProcessEnd
CTesseractPageAnalysisAndOcr::RunProcessAndWait(int& exitCode, QString& errors)
{
    QProcess process;
    process.setProgram(m_Settings.programPath);
    process.setArguments(GetArguments());
    process.setStandardOutputFile(QProcess::nullDevice());
    // The error stream is read while waiting, and only its end is kept: a bridge that writes
    // much cannot fill the pipe or the memory.
    process.setReadChannel(QProcess::StandardError);
    QByteArray errorBytes;
    const auto keepErrors = [&process, &errorBytes] {
        errorBytes += process.readAllStandardError();
        // Drops the oldest bytes: 1900 kept and 300 new make 2200, so the first 200 go. The cut
        // counts bytes and may split a character, for which fromUtf8 then puts a replacement
        // character.
        if (errorBytes.size() > MAX_ERROR_BYTES)
            errorBytes.remove(0, errorBytes.size() - MAX_ERROR_BYTES);
    };
    process.start(QIODevice::ReadOnly);
    // With -1 there is no time limit; false means that the start itself failed.
    if (!process.waitForStarted(-1))
        return ProcessEnd::NotStarted;
    const auto cancel = [&process, &exitCode] {
        process.kill();
        // Waits for the killed process to be gone, so that no running process is left when the
        // local QProcess is destroyed.
        process.waitForFinished(-1);
        exitCode = CANCELLED_EXIT_CODE;
        return ProcessEnd::Cancelled;
    };
    QElapsedTimer period;
    period.start();
    // waitForFinished answers false when the time is up, but also when the process had already
    // ended before the call. The state tells the two apart; without it the loop could go on for a
    // process that is gone.
    while (!process.waitForFinished(PROGRESS_INTERVAL_MS)
           && process.state() != QProcess::NotRunning) {
        keepErrors();
        StepProgress();
        // The document closes: the run ends at once and nothing of it is used.
        if (HasStopSignal())
            return cancel();
        if (period.elapsed() >= m_WaitPeriod) {
            if (!AskToGoOnWaiting())
                return cancel();
            // Started afresh after the answer, so the time the question stood open does not count
            // towards the next period.
            period.restart();
        }
    }
    // Fetches what the process wrote between the last read in the loop and its end, which is often
    // the very reason for a failure.
    keepErrors();
    errors = QString::fromUtf8(errorBytes).trimmed();
    exitCode = process.exitCode();
    if (process.exitStatus() == QProcess::CrashExit)
        return ProcessEnd::Crashed;
    return ProcessEnd::Exited;
}

// Without a host there is nobody to ask, so the run is cancelled after the first period. An answer
// other than OK cancels as well.
bool CTesseractPageAnalysisAndOcr::AskToGoOnWaiting()
{
    if (!m_Host)
        return false;
    return m_Host->GetPrompts().ShowMessage(
               {QStringLiteral("Waiting for Operation to Finish"),
                QStringLiteral("Do you want to continue waiting (OK) or cancel the operation?"),
                PromptButtons::OkCancel, PromptIcon::Question})
           == PromptAnswer::Ok;
}

// Copies the result into the page below the target, or as new regions when there is none. The
// result itself is not kept, and its temporary objects are not copied.
void CTesseractPageAnalysisAndOcr::Merge(CDocumentLayout* result)
{
    if (!m_Layout)
        return;
    // The copied order still names regions by their ids in the result; the end of this method
    // corrects those that the merge renames.
    if (m_Settings.readingOrder)
        CopyOcrReadingOrder(result);
    CRegion* target = m_Settings.targetObject;
    // A missing target is treated as the unknown type, which stands for the whole page.
    switch (target ? target->GetTypeId() : CRegion::TYPE_UNKNOWN) {
    case CRegion::TYPE_UNKNOWN:
        MergePage(result);
        break;
    case CRegion::TYPE_LAYOUT_REGION:
        MergeIntoRegion(result);
        break;
    case CRegion::TYPE_TEXT_LINE:
        MergeIntoLine(result);
        break;
    case CRegion::TYPE_WORD:
        MergeIntoWord(result);
        break;
    case CRegion::TYPE_GLYPH:
        MergeIntoGlyph(result);
        break;
    default:
        break;
    }
    // Only a reading order copied from the result names the result's regions; the page's own
    // names the user's regions, whose ids did not change.
    if (!m_Settings.readingOrder || m_RenamedRegions.empty() || !m_Layout->GetReadingOrder())
        return;
    // Each reference is renamed once, by the id it had in the result: a later rename must not
    // catch a reference that an earlier one gave its new id.
    CReadingOrderGroup* root = m_Layout->GetReadingOrder()->GetRoot();
    std::vector<CReadingOrderRegionRef*> refs;
    CollectRenamedRefs(root, refs);
    std::set<CUniString>* ids = root->GetIdList();
    // The old ids are all taken out before a new one goes in. Suppose r1 became r2 and r2 became
    // r7: in a single loop the first reference would insert r2, and the second would erase it
    // again as its own old id.
    for (CReadingOrderRegionRef* ref : refs)
        if (ids)
            ids->erase(ref->GetIdRef());
    for (CReadingOrderRegionRef* ref : refs) {
        // The lookup cannot miss, since CollectRenamedRefs picked only references whose id has an
        // entry, and none of them has been changed before its turn.
        ref->SetIdRef(m_RenamedRegions.at(ref->GetIdRef()));
        if (ids)
            ids->insert(ref->GetIdRef());
    }
}

// Adds the regions behind those the page already has. The textOnly setting plays no part here, as
// there is no target whose text could be set.
void CTesseractPageAnalysisAndOcr::MergePage(CDocumentLayout* result)
{
    for (int i = 0; i < result->GetRegionCount(); ++i) {
        CLayoutRegion* region = result->GetRegion(i);
        if (region->IsTemporary())
            continue;
        CLayoutRegion* copy = region->Clone(m_Layout, true);
        m_Layout->AddRegion(copy);
        // Checked after the copy has joined the page, when the register may already hold the copy
        // itself; IdTakenByAnother does not take such an entry for a clash.
        MakeIdsUnique(copy);
    }
}

void CTesseractPageAnalysisAndOcr::MergeIntoRegion(CDocumentLayout* result)
{
    auto* target = static_cast<CLayoutRegion*>(m_Settings.targetObject);
    CTextRegionInfo* targetInfo = TextInfoOf(target);
    // A target that is not a text region has no place for lines or text, so it stays unchanged.
    if (!targetInfo)
        return;
    // The engine may find several paragraphs inside the target: all of them are its text, so
    // every one gives its lines and its text, in the result's order. A paragraph's text
    // usually ends with line breaks already; one is added only where it does not.
    QString text;
    bool found = false;
    for (int i = 0; i < result->GetRegionCount(); ++i) {
        CLayoutRegion* region = result->GetRegion(i);
        CTextRegionInfo* info = TextInfoOf(region);
        if (region->IsTemporary() || !info)
            continue;
        found = true;
        // Testing for the line feed covers both "\n" and "\r\n". "Title" followed by "Body\n"
        // becomes "Title\r\nBody\n", and no break is put before the first text.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QStringLiteral("\r\n");
        text += info->GetTextUnicode();
        if (m_Settings.textOnly)
            continue;
        for (int l = 0; l < info->GetTextLineCount(); ++l) {
            CTextLine* line = info->GetTextLine(l);
            if (line->IsTemporary())
                continue;
            CTextLine* copy = line->Clone(m_Layout, target);
            targetInfo->AddTextLine(copy);
            MakeIdsUnique(copy);
        }
    }
    // When the result has no text region, the target keeps its text. One that was found but is
    // empty does clear it.
    if (found)
        targetInfo->SetTextUnicode(CUniString(text));
}

// A line takes its text and words from one line of the result, the first that is not temporary;
// further lines are left out. If there is none, the target keeps its text.
void CTesseractPageAnalysisAndOcr::MergeIntoLine(CDocumentLayout* result)
{
    auto* target = static_cast<CTextLine*>(m_Settings.targetObject);
    CTextRegionInfo* info = FirstTextRegionWithLines(result);
    if (!info)
        return;
    for (int l = 0; l < info->GetTextLineCount(); ++l) {
        CTextLine* line = info->GetTextLine(l);
        if (line->IsTemporary())
            continue;
        target->SetTextUnicode(line->GetTextUnicode());
        if (m_Settings.textOnly)
            return;
        for (int w = 0; w < line->GetWordCount(); ++w) {
            CWord* word = line->GetWord(w);
            if (word->IsTemporary())
                continue;
            CWord* copy = word->Clone(m_Layout, target);
            target->AddWord(copy);
            MakeIdsUnique(copy);
        }
        // Ends after the first usable line; going on would overwrite the text with that of the
        // next line.
        return;
    }
}

void CTesseractPageAnalysisAndOcr::MergeIntoWord(CDocumentLayout* result)
{
    auto* target = static_cast<CWord*>(m_Settings.targetObject);
    CTextRegionInfo* info = FirstTextRegionWithLines(result);
    if (!info)
        return;
    CTextLine* line = nullptr;
    // Looks for the first line that has words at all. Temporary lines and words count here;
    // temporary words are passed over below.
    for (int l = 0; l < info->GetTextLineCount() && !line; ++l)
        if (info->GetTextLine(l)->GetWordCount() > 0)
            line = info->GetTextLine(l);
    if (!line)
        return;
    // The engine may read the target as several words (a gap inside it, letter-spaced print):
    // every one gives its glyphs and its text, in the line's order, apart by a space.
    QStringList texts;
    for (int w = 0; w < line->GetWordCount(); ++w) {
        CWord* word = line->GetWord(w);
        if (word->IsTemporary())
            continue;
        texts << word->GetTextUnicode();
        if (m_Settings.textOnly)
            continue;
        for (int g = 0; g < word->GetGlyphCount(); ++g) {
            CGlyph* glyph = word->GetGlyph(g);
            if (glyph->IsTemporary())
                continue;
            CGlyph* copy = glyph->Clone(m_Layout, target);
            target->AddGlyph(copy);
            MakeIdsUnique(copy);
        }
    }
    // Words read as "12" and "345" give the text "12 345". If the line held nothing but temporary
    // words, the old text stays.
    if (!texts.isEmpty())
        target->SetTextUnicode(CUniString(texts.join(QLatin1Char(' '))));
}

// Takes only the text of the first glyph that is not temporary. The target keeps its outline, so
// textOnly makes no difference here.
void CTesseractPageAnalysisAndOcr::MergeIntoGlyph(CDocumentLayout* result)
{
    auto* target = static_cast<CGlyph*>(m_Settings.targetObject);
    CGlyphIterator glyphs(result, nullptr);
    while (glyphs.HasNext()) {
        CRegion* glyph = glyphs.Next();
        if (glyph && !glyph->IsTemporary()) {
            target->SetTextUnicode(static_cast<CGlyph*>(glyph)->GetTextUnicode());
            return;
        }
    }
}

// Gives a copied object a fresh id where its own is taken, then does the same for what it holds.
// The children are checked even if the parent kept its id, since each may clash by itself.
void CTesseractPageAnalysisAndOcr::MakeIdsUnique(CRegion* object)
{
    if (IdTakenByAnother(m_Layout, object)) {
        // Copied before SetId changes it, because the renaming of references is looked up by the
        // old id.
        const CUniString oldId = object->GetId();
        const CUniString newId = m_Layout->GetIdRegister()->GetValidId();
        object->SetId(newId, false);
        // Only regions are noted, nested ones included, since the reading order refers to regions
        // and not to lines, words or glyphs.
        if (object->GetTypeId() == CRegion::TYPE_LAYOUT_REGION)
            m_RenamedRegions.emplace(oldId, newId);
    }
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION: {
        if (CTextRegionInfo* info = TextInfoOf(object))
            for (int i = 0; i < info->GetTextLineCount(); ++i)
                MakeIdsUnique(info->GetTextLine(i));
        // A region of the result may hold regions, which came over with it.
        auto* region = static_cast<CLayoutRegion*>(object);
        for (int i = 0; i < region->GetRegionCount(); ++i)
            MakeIdsUnique(region->GetRegion(i));
        break;
    }
    case CRegion::TYPE_TEXT_LINE:
        for (int i = 0; i < static_cast<CTextLine*>(object)->GetWordCount(); ++i)
            MakeIdsUnique(static_cast<CTextLine*>(object)->GetWord(i));
        break;
    case CRegion::TYPE_WORD:
        for (int i = 0; i < static_cast<CWord*>(object)->GetGlyphCount(); ++i)
            MakeIdsUnique(static_cast<CWord*>(object)->GetGlyph(i));
        break;
    default:
        break;
    }
}

void CTesseractPageAnalysisAndOcr::CopyOcrReadingOrder(CDocumentLayout* result)
{
    if (!result->GetReadingOrder())
        return;
    // The clone is made against the page's id register, and its groups are then checked against
    // the ids in use there.
    m_Layout->SetReadingOrder(result->GetReadingOrder()->Clone(m_Layout->GetIdRegister()));
    MakeOcrGroupIdsUnique(m_Layout->GetReadingOrder()->GetRoot());
}

// Renames clashing groups at each depth below the given one; the group passed in is not checked
// itself, so the root keeps its id. References to regions are skipped here, as Merge corrects them
// once the regions have been copied.
void CTesseractPageAnalysisAndOcr::MakeOcrGroupIdsUnique(CReadingOrderGroup* group)
{
    for (int i = 0; i < group->GetSize(); ++i) {
        auto* child = dynamic_cast<CReadingOrderGroup*>(group->GetElement(i));
        if (!child)
            continue;
        if (IdTakenByAnother(m_Layout, child)) {
            const CUniString oldId = child->GetId();
            child->SetId(m_Layout->GetIdRegister()->GetValidId(), false);
            // The list of ids is kept apart from the group, so the old id has to be swapped for
            // the new one by hand.
            if (std::set<CUniString>* ids = child->GetIdList()) {
                ids->erase(oldId);
                ids->insert(child->GetId());
            }
        }
        MakeOcrGroupIdsUnique(child);
    }
}

// Gathers the references at each depth without changing any, so that Merge can rename them
// afterwards by the ids they had in the result. The pointers are borrowed from the reading order,
// which must stay in place while they are used.
void CTesseractPageAnalysisAndOcr::CollectRenamedRefs(CReadingOrderGroup* group,
                                                      std::vector<CReadingOrderRegionRef*>& refs)
{
    for (int i = 0; i < group->GetSize(); ++i) {
        CReadingOrderElement* element = group->GetElement(i);
        if (auto* child = dynamic_cast<CReadingOrderGroup*>(element))
            CollectRenamedRefs(child, refs);
        else if (auto* ref = dynamic_cast<CReadingOrderRegionRef*>(element);
                 ref && m_RenamedRegions.count(ref->GetIdRef()) > 0)
            refs.push_back(ref);
    }
}

} // namespace Ostrel
