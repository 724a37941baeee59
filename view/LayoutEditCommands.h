#pragma once
// CLayoutEditCommands: the view's commands that change many objects at once (border detection,
// outline adjustment, reassignment, outline conversion, parents made from children, merging,
// text propagation) and the read-only document statistics. Most hand an algorithm to the
// document, which runs it and takes its result over; conversion and propagation work at once
// under the document lock. GUI thread only.

namespace Ostrel {

class CQuilloraDoc;
class CQuilloraView;
class CViewDialogs;

class CLayoutEditCommands
{
public:
    // The command ids.
    static constexpr int DETECT_BORDER = 32811;
    static constexpr int ADJUST_ALL_LEVELS = 32787;
    static constexpr int REASSIGN = 33140;
    static constexpr int CONVERT_TO_ISOTHETIC = 33141;
    static constexpr int CONVERT_TO_BOX = 33142;
    static constexpr int CREATE_TEXT_REGION = 33210;
    static constexpr int ADJUST_TO_LINES = 33211;
    static constexpr int CREATE_TEXT_LINE = 33212;
    static constexpr int CREATE_WORD = 33213;
    static constexpr int ADJUST_TO_WORDS = 33214;
    static constexpr int ADJUST_TO_GLYPHS = 33215;
    static constexpr int MERGE_REGIONS = 33236;
    static constexpr int MERGE_TEXT_LINES = 33237;
    static constexpr int MERGE_WORDS = 33238;
    static constexpr int MERGE_GLYPHS = 33239;
    static constexpr int PROPAGATE_TEXT = 33264;
    static constexpr int STATISTICS = 33265;

    // view, document and dialogs: borrowed, outlive the commands; without dialogs the commands
    // that ask in a dialog do nothing.
    CLayoutEditCommands(CQuilloraView& view, CQuilloraDoc& document,
                        CViewDialogs* dialogs = nullptr);

    // Whether the id is one of these commands.
    static bool Handles(int id);
    // Runs the command; nothing while the document runs an algorithm or has no layout.
    void OnCommand(int id);
    // The enabling rule of the command.
    bool IsEnabled(int id) const;

    void OnDetectBorder();
    void OnAdjust(int id);
    void OnReassign();
    void OnConvert(bool toBox);
    void OnCreateParent(int id);
    void OnMergeRegions();
    void OnMerge(int id);
    void OnPropagateText();
    void OnStatistics();

private:
    int Level() const;

    CQuilloraView& m_View;
    CQuilloraDoc& m_Document;
    CViewDialogs* m_Dialogs;
};

} // namespace Ostrel
