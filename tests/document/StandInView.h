/*
 * Lets code that drives a document view run in a test without the real one. Calls worth checking
 * are counted or appended to public fields, which a test reads directly. Queries answer from such
 * fields, which a test may preset, or with a constant, and the other overrides do nothing. Modes,
 * the dialog and components are held as bare pointers, so what they point to must outlive their
 * use here. Counts are not reset between calls, so a test that wants a difference notes the
 * earlier count first.
 */
#pragma once
// A recording stand-in for the document view: a plain widget that keeps its display level and
// counts the calls the shell makes.

#include "document/QuilloraView.h"

#include <QSize>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class StandInView : public QWidget, public Ostrel::CQuilloraView
{
public:
    // Keeps the address of the mode, not a copy, so the argument must outlive the view; a
    // temporary would leave m_Mode dangling.
    explicit StandInView(const Ostrel::CDisplayMode& mode = Ostrel::CDisplayMode::DEFAULT)
        : m_Mode(&mode)
    {
        setObjectName(QStringLiteral("view"));
        setFocusPolicy(Qt::StrongFocus);
    }

    // GetDisplayMode dereferences this unchecked, so a test that assigns it must not store null.
    const Ostrel::CDisplayMode* m_Mode;
    // In call order with repeats; the mode given to the constructor is not among them.
    std::vector<const Ostrel::CDisplayMode*> displayModesSet;
    std::vector<QSize> margins;
    Ostrel::CValidationDialog* validationDialog = nullptr;
    int pageWidthZooms = 0;
    int viewSettingsSaved = 0;
    int invalidations = 0;
    bool outlineBeingDrawn = false;
    bool showingColour = true;

    void OnViewReady() override {}
    void OnDocumentLoaded() override {}
    bool IsReady() const override { return true; }
    void ZoomToPageWidth() override { ++pageWidthZooms; }
    void ZoomToFullPage() override {}
    void ZoomIn() override {}
    void ZoomOut() override {}
    void OnZoom100() override {}
    bool CanZoomIn() const override { return false; }
    bool CanZoomOut() const override { return false; }
    void SetZoomAnchorToCentre() override {}
    void UpdateZoomAnchor() override {}
    void UpdateScrollSizes() override {}
    void SetMargins(int cx, int cy) override { margins.emplace_back(cx, cy); }
    void SetDisplayMode(const Ostrel::CDisplayMode& mode) override
    {
        m_Mode = &mode;
        displayModesSet.push_back(&mode);
    }
    const Ostrel::CDisplayMode& GetDisplayMode() const override { return *m_Mode; }
    void SetToolMode(int, bool) override {}
    void NotifyToolChanged(int, int) override {}
    void OnValidate() override {}
    Ostrel::CValidationDialog* GetValidationDialog() const override { return validationDialog; }
    void OnShowColourImage() override {}
    void OnShowBilevelImage() override {}
    bool IsShowingColourImage() const override { return showingColour; }
    void SelectAll(bool) override {}
    // Selects nothing: it only notes the pair, so (2, true) followed by (2, false) leaves two
    // entries.
    void SelectAllAtLevel(int level, bool select) override
    {
        levelSelections.emplace_back(level, select);
    }
    void SelectObjectById(const Ostrel::CUniString&, bool, bool) override {}
    void SetObjectSelected(Ostrel::CRegion*, bool) override {}
    // Null, not an empty list, so a caller has to test the pointer before using it.
    std::unique_ptr<std::vector<Ostrel::CRegion*>> GetSelectedRegions() override { return nullptr; }
    void SetCurrentLayer(Ostrel::CLayer*) override {}
    void UpdateFrameTitle() override {}
    void Invalidate() override { ++invalidations; }
    void ShowMessage(const Ostrel::CUniString&, Ostrel::CMessageSeconds,
                     Ostrel::MessageAlarm) override
    {
    }
    void SetStatusText(const Ostrel::CUniString&) override {}
    void ShowProgress(bool) override {}
    void UpdateProgress() override {}
    void ShowParameterBar(bool) override {}
    void SetFrameActive(bool) override {}
    void ResetParameterBarPosition() override {}
    void BlinkParentHighlight() override {}
    void SaveViewSettings() override { ++viewSettingsSaved; }
    void OnEraseBorder() override {}
    void OnLoadColourImage() override {}
    void OnLoadBilevelImage() override {}
    void OnOtsuBinarization() override {}
    void OnRemoveComponents() override {}
    void OnSaveBilevelImage() override {}
    void OnDetectBorder() override {}
    int GetToolMode() const override { return 0; }
    int GetDefaultToolMode() const override { return 0; }
    // Hands out the field itself, so a test can fill it beforehand and sees whatever the caller
    // does to it.
    std::vector<Ostrel::CConnectedComponent*>& GetSelectedComponents() override
    {
        return selectedComponents;
    }
    void ForgetEditPoints() override {}
    bool HasOutlineBeingDrawn() const override { return outlineBeingDrawn; }
    void OnParameterBarHidden() override {}
    void SetShowRegionIds(bool) override {}
    Ostrel::CLayer* GetCurrentLayer() const override { return nullptr; }
    // Records the question; the scripted answer, or a closed dialog without one.
    bool AskGlyphProperties(Ostrel::CGlyphProperties& properties) override
    {
        // Copied before the answer overwrites properties, so the entry shows the values the
        // question was asked with.
        glyphQuestions.push_back(properties);
        if (!glyphAnswer)
            return false;
        // The answer stays set and serves later questions too; without one, properties is left as
        // it came in.
        properties = *glyphAnswer;
        return true;
    }

    std::vector<Ostrel::CConnectedComponent*> selectedComponents;
    std::vector<std::pair<int, bool>> levelSelections;
    std::vector<Ostrel::CGlyphProperties> glyphQuestions;
    std::optional<Ostrel::CGlyphProperties> glyphAnswer;
};
