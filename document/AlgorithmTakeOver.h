#pragma once
// CAlgorithmTakeOver: what the document does with an algorithm that has ended, by the
// algorithm's exact class: it takes the images, components and objects the algorithm made over
// or frees them, reports to the user, marks the document and picks the tool that stays. GUI
// thread, with the document lock held by the run.

namespace Ostrel {

class CAlgorithm;
class CBilevelImageModifier;
class CDocLayoutValidator;
class CGlyph;
class CQuilloraDoc;
class CQuilloraView;
class CTesseractPageAnalysisAndOcr;

class CAlgorithmTakeOver
{
public:
    // document and its view (may be null): borrowed.
    explicit CAlgorithmTakeOver(CQuilloraDoc& document);

    // Applies the result of the ended algorithm (borrowed). True when the algorithm is to be
    // kept (its tool stays with it); otherwise the caller frees it. success: the algorithm's; a
    // segmentation that was stopped counts as failed.
    bool Apply(CAlgorithm* algorithm, bool& success);
    // Whether Apply marked the document modified: the run changed the layout, also when it
    // failed part way (the outline generators, the adjuster).
    bool ChangedLayout() const { return m_ChangedLayout; }

    // Whether a successful run of the algorithm's class records its pending undo step. False
    // for the noise filter's "Select only", which changes nothing.
    static bool RecordsUndo(CAlgorithm* algorithm);
    // Whether a failed run of the algorithm's class undoes its pending step: the segmenters and
    // the border detection removed the old lines, words or border before they ran; the in-place
    // image tools (noise removal, component and border erasers, pencil and eraser) may have
    // changed the image.
    static bool UndoesOnFailure(CAlgorithm* algorithm);
    // Frees what an ended algorithm made that is not the document's: for a run whose document
    // closes before the take-over.
    static void DiscardResults(CAlgorithm* algorithm, const CQuilloraDoc& document);

private:
    bool ApplyImageTool(CBilevelImageModifier* modifier, bool success);
    void ApplyComponentAnalysis(CAlgorithm* algorithm, bool success);
    void ApplyLoadNewImage(CAlgorithm* algorithm, bool success);
    void ApplyReassign(CAlgorithm* algorithm);
    void ApplyAdjuster(CAlgorithm* algorithm, bool success);
    void ApplyMerger(CAlgorithm* algorithm, bool success);
    // Writes the user's confirmed answer into a merged glyph; a closed dialog changes nothing.
    void AskGlyphProperties(CGlyph* glyph);
    bool ApplyOutlineGenerator(CAlgorithm* algorithm, bool success);
    void ApplySegmenter(bool success);
    void ApplyTextRegionSplitter(CAlgorithm* algorithm, bool success);
    bool ApplyLayoutRegionSplitter(CAlgorithm* algorithm, bool success);
    void ApplyBorderDetection(bool success);
    // The result goes to the view's validation window when it shows.
    void ApplyValidator(CDocLayoutValidator* validator);
    // A new black-and-white image: the validation window offers the components rule.
    void OfferComponentsCheck();
    // Reports the OCR run; the document undoes what a failed run cleared.
    void ApplyOcr(CTesseractPageAnalysisAndOcr* run, bool success);

    void ToDefaultTool();
    void Invalidate();
    void Modified();

    CQuilloraDoc& m_Document;
    CQuilloraView* m_View;
    bool m_ChangedLayout = false;
};

} // namespace Ostrel
