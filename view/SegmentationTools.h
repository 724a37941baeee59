#pragma once
// CSegmentationTools: the click tools that hand one text region to a segmenter: detect text
// lines (tool 13) and detect words (tool 17). Each segmenter's parameters come from its file in
// the program folder the first time that file is found and are kept for every later run in the
// view. GUI thread only.

#include <QPoint>

#include <memory>

namespace Ostrel {

class CParameterMap;
class CQuilloraDoc;
class CQuilloraView;

class CSegmentationTools
{
public:
    static constexpr int TOOL_DETECT_TEXT_LINES = 13;
    static constexpr int TOOL_DETECT_WORDS = 17;

    // view and document: borrowed, outlive the tools.
    CSegmentationTools(CQuilloraView& view, CQuilloraDoc& document);
    ~CSegmentationTools();

    // The release finishers with the page point of the release. Nothing outside a text region
    // that is not temporary, and nothing while an algorithm runs.
    void OnDetectTextLines(QPoint point);
    void OnDetectWords(QPoint point);

    // The cached parameter maps; null until their file was found.
    const CParameterMap* GetLineParameters() const { return m_LineParameters.get(); }
    const CParameterMap* GetWordParameters() const { return m_WordParameters.get(); }

private:
    struct CMapDeleter
    {
        void operator()(CParameterMap* map) const;
    };
    using MapPointer = std::unique_ptr<CParameterMap, CMapDeleter>;

    void Detect(QPoint point, bool words);

    CQuilloraView& m_View;
    CQuilloraDoc& m_Document;
    MapPointer m_LineParameters;
    MapPointer m_WordParameters;
};

} // namespace Ostrel
