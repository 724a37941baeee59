/*
 * Holds the program's commands as constant tables and answers lookups in them. The command id ties
 * the tables together: COMMANDS gives a command its texts and its rule, KEYS its key combinations
 * and ICONS its icon name. Two functions hand out whole tables as spans, and two search for a
 * single id and answer null when no row matches. Nothing changes at run time, so results stay
 * valid for the whole program and need no lock. A new command needs a row in COMMANDS at its place
 * by id; rows in the other two tables are optional.
 */
#include "app/CommandTable.h"

#include <algorithm>
#include <iterator>

namespace Ostrel {

namespace {

// Sorted by id.
constexpr CCommandInfo COMMANDS[] = {
    {131, "Windows...", "Manage the open document windows.", CommandRule::WithDocumentWindow},
    {1053, "Quick Open", "Open a document of a folder quickly by its number or name.",
     CommandRule::ByApplication},
    {32775, "Document meta data", "Document meta data.", CommandRule::ByMainFrame},
    {32778, "Outline settings for layout objects", "Outline settings for layout objects.",
     CommandRule::ByApplication},
    {32779, "Zoom in", "Zoom in.", CommandRule::ByApplication},
    {32780, "Document validation...",
     "Validate the document against rules and guide lines (opens dialogue).",
     CommandRule::ByApplication},
    {32785, "User Guide", "Open the Quillora user guide (PDF viewer required).",
     CommandRule::ByMainFrame},
    {32787, "Adjust outlines on all levels", "Adjust outlines on all levels.",
     CommandRule::ByApplication},
    {32795, "Delete object(s)", "Delete selected object(s).", CommandRule::ByApplication},
    {32796, "Document border", "Document border.", CommandRule::ByApplication},
    {32797, "Layout regions (F6)", "Layout regions.", CommandRule::ByApplication},
    {32798, "Text lines (F7)", "Text lines.", CommandRule::ByApplication},
    {32799, "Words (F8)", "Words.", CommandRule::ByApplication},
    {32800, "Glyph objects (F9)", "Glyph objects.", CommandRule::ByApplication},
    {32801, "Document print space", "Document print space.", CommandRule::ByApplication},
    {32802, "Display colour image (TAB)", "Display colour image.", CommandRule::ByApplication},
    {32803, "Display black-and-white image (TAB)", "Display black-and-white image.",
     CommandRule::ByApplication},
    {32804, "Toggle component bounding boxes",
     "Show/hide the bounding boxes of connected components (black-and-white image required).",
     CommandRule::ByApplication},
    {32806, "Reading order dialogue", "Reading order dialogue.", CommandRule::ByMainFrame},
    {32807, "All regions...", "All regions.", CommandRule::ByMainFrame},
    {32808, "Layers...", "Layers.", CommandRule::ByMainFrame},
    {32809, "Highlight child objects", "Highlight child objects.", CommandRule::ByApplication},
    {32811, "Detect Border (experimental)", "Detect Border.", CommandRule::ByApplication},
    {32815, "Zoom out", "Zoom out.", CommandRule::ByApplication},
    {32816, "Reset zoom", "Reset zoom.", CommandRule::ByApplication},
    {32824, "Add initial text line (1)", "Add initial text line.", CommandRule::ByApplication},
    {32826, "Add initial word(s) (1)", "Add initial word(s).", CommandRule::ByApplication},
    {32829, "Select tool", "Select tool.", CommandRule::ByApplication},
    {32830, "Edit outlines", "Edit outlines.", CommandRule::ByApplication},
    {32831, "Find contour and create region (2)",
     "Find fine contour within a marked polygon and create new region (black-and-white image "
     "required).",
     CommandRule::ByApplication},
    {32832, "Isothetic polygonal region (I)", "Isothetic polygonal region.",
     CommandRule::ByApplication},
    {32833, "Polygonal region (P)", "Polygonal region.", CommandRule::ByApplication},
    {32834, "Rectangular region (R)", "Rectangular region.", CommandRule::ByApplication},
    {32835, "Find contour and create region (4)",
     "Find coarse contour within a marked polygon and create new region (black-and-white image "
     "required).",
     CommandRule::ByApplication},
    {32836, "Find contour and create region (3)",
     "Find coarse contour within a marked rectangle and create new region (black-and-white image "
     "required).",
     CommandRule::ByApplication},
    {32837, "Find contour and create region (1)",
     "Find fine contour within a marked rectangle and create new region (black-and-white image "
     "required).",
     CommandRule::ByApplication},
    {32839, "Split text line (sever connected components) (3)",
     "Split text line at a defined line. Connected components touched by the split line are "
     "severed. (black-and-white image required)",
     CommandRule::ByApplication},
    {32840, "Split word (sever connected components) (3)",
     "Split word at a defined line. Connected components touched by the split line are severed. "
     "(black-and-white image required)",
     CommandRule::ByApplication},
    {32848, "Create word from selection (C)", "Create word from selection.",
     CommandRule::ByApplication},
    {32849, "Create text line from selection (C)", "Create text line from selection.",
     CommandRule::ByApplication},
    {32860, "Split text line (preserve connected components) (2)",
     "Split text line at a defined line. Connected components touched by the split line are "
     "preserved. (black-and-white image required)",
     CommandRule::ByApplication},
    {32861, "Split word (preserve connected components) (2)",
     "Split word at a defined line. Connected components touched by the split line are preserved. "
     "(black-and-white image required)",
     CommandRule::ByApplication},
    {33000, "Document image (F3)", "Document image.", CommandRule::ByApplication},
    {33001, "Connected component selection (S)",
     "Select connected components (black-and-white image required).", CommandRule::ByApplication},
    {33002, "Add initial glyph(s) (1)", "Add initial glyph(s).", CommandRule::ByApplication},
    {33003, "Split glyph (sever connected components) (3)",
     "Split glyph at a defined line. Connected components touched by the split line are severed. "
     "(black-and-white image required)",
     CommandRule::ByApplication},
    {33004, "Create glyph from selection (C)", "Create glyph from selection.",
     CommandRule::ByApplication},
    {33100, "Object properties", "Object properties.", CommandRule::ByMainFrame},
    {33101, "Text content", "Text content.", CommandRule::ByMainFrame},
    {33113, "Polygonal text line (P)", "Polygonal text line.", CommandRule::ByApplication},
    {33114, "Polygonal word (P)", "Polygonal word.", CommandRule::ByApplication},
    {33115, "Polygonal glyph (P)", "Polygonal glyph.", CommandRule::ByApplication},
    {33116, "Split glyph (preserve connected components) (2)",
     "Split glyph at a defined line. Connected components touched by the split line are preserved. "
     "(black-and-white image required)",
     CommandRule::ByApplication},
    {33120, "Select next object", "Select next object.", CommandRule::ByApplication},
    {33121, "Select previous object", "Select previous object.", CommandRule::ByApplication},
    {33130, "Select all", "Select all.", CommandRule::ByApplication},
    {33140, "Reassign objects to new parent(s)", "Reassign objects to new parent.",
     CommandRule::ByApplication},
    {33141, "Convert outline to isothetic format", "Convert outline to isothetic format.",
     CommandRule::ByApplication},
    {33142, "Convert outline to box", "Convert outline to box.", CommandRule::ByApplication},
    {33150, "Create region from selection (C)", "Create region from selection.",
     CommandRule::ByApplication},
    {33180, "Settings dialogue", "Settings dialogue.", CommandRule::ByMainFrame},
    {33190, "Reset dialogue positions and states", "Reset dialogue positions and states.",
     CommandRule::ByMainFrame},
    {33210, "Create text region (B)", "Create text region.", CommandRule::ByApplication},
    {33211, "Adjust outline to text lines (A)", "Adjust outline to text lines.",
     CommandRule::ByApplication},
    {33212, "Create text line (B)", "Create text line.", CommandRule::ByApplication},
    {33213, "Create word (B)", "Create word.", CommandRule::ByApplication},
    {33214, "Adjust outline to words (A)", "Adjust outline to words.", CommandRule::ByApplication},
    {33215, "Adjust outline to glyphs (A)", "Adjust outline to glyphs.",
     CommandRule::ByApplication},
    {33220, "Highlight parent object(s)", "Highlight parent object.", CommandRule::ByApplication},
    {33230, "Zoom to full page", "Zoom to full page.", CommandRule::ByApplication},
    {33231, "Zoom to page width (. numpad)", "Zoom to page width.", CommandRule::ByApplication},
    {33235, "Split region (N)", "Split region.", CommandRule::ByApplication},
    {33236, "Merge regions... (M)", "Merge selected regions. Opens a dialogue with options.",
     CommandRule::ByApplication},
    {33237, "Merge text lines (M)", "Merge text lines.", CommandRule::ByApplication},
    {33238, "Merge words (M)", "Merge words.", CommandRule::ByApplication},
    {33239, "Merge glyphs (M)", "Merge glyphs.", CommandRule::ByApplication},
    {33240, "Zoom tool", "Zoom tool.", CommandRule::ByApplication},
    {33264, "Propagate text to all levels", "Propagate text to all levels.",
     CommandRule::ByApplication},
    {33265, "Document statistics", "Document statistics.", CommandRule::ByApplication},
    {33272, "Load colour image", "Load colour image.", CommandRule::ByApplication},
    {33273, "Load black-and-white image", "Load black-and-white image.",
     CommandRule::ByApplication},
    {33274, "Save black-and-white image", "Save black-and-white image.",
     CommandRule::ByApplication},
    {33276, "Manual binarisation", "Manual binarisation.", CommandRule::ByApplication},
    {33277, "Otsu auto binarisation", "Otsu auto binarisation.", CommandRule::ByApplication},
    {33278, "Sauvola auto binarisation", "Sauvola auto binarisation.", CommandRule::ByApplication},
    {33280, "Remove noise", "Remove noise.", CommandRule::ByApplication},
    {33281, "Remove components (Del)", "Remove components.", CommandRule::ByApplication},
    {33282, "Pencil tool (b/w)", "Pencil tool.", CommandRule::ByApplication},
    {33283, "Eraser tool (b/w)", "Eraser tool.", CommandRule::ByApplication},
    {33285, "Logging", "", CommandRule::Always},
    {33286, "Open Log Folder", "", CommandRule::Always},
    {33300, "Switch image", "", CommandRule::ByApplication},
    {33310, "Welcome window", "Welcome window.", CommandRule::ByMainFrame},
    {33320, "Find text", "", CommandRule::ByMainFrame},
    {33325, "Display type labels", "Display type labels.", CommandRule::ByApplication},
    {33326, "Display ID labels", "Display ID labels.", CommandRule::ByApplication},
    {33327, "Display labels", "Display labels.", CommandRule::ByApplication},
    {33330, "Hand tool", "Hand tool.", CommandRule::ByApplication},
    {33335, "Quillora introduction (PDF)", "Open introduction to Quillora (PDF viewer required).",
     CommandRule::ByMainFrame},
    {33355, "Check for updates", "Check for updates.", CommandRule::Always},
    {33360, "Show text overlay", "Show text overlay.", CommandRule::ByApplication},
    {33385, "Export text...",
     "Serialise and export the text content of this document (opens dialogue).",
     CommandRule::ByApplication},
    {33390, "Detect text lines (D)",
     "Automatically detect text lines for a selected region (experimental, black-and-white image "
     "required).",
     CommandRule::ByApplication},
    {33391, "Detect words (D)",
     "Automatically detect words for a selected region (experimental, black-and-white image "
     "required).",
     CommandRule::ByApplication},
    {33425, "Polygonal bounds (P)", "Polygonal bounds.", CommandRule::ByApplication},
    {33428, "Rectangular bounds (R)", "Rectangular bounds.", CommandRule::ByApplication},
    {33430, "Rectangular text line (R)", "Rectangular text line.", CommandRule::ByApplication},
    {33431, "Rectangular word (R)", "Rectangular word.", CommandRule::ByApplication},
    {33432, "Rectangular glyph (R)", "Rectangular glyph.", CommandRule::ByApplication},
    {33433, "Isothetic polygonal text line (I)", "Isothetic polygonal text line.",
     CommandRule::ByApplication},
    {33434, "Isothetic polygonal word (I)", "Isothetic polygonal word.",
     CommandRule::ByApplication},
    {33435, "Isothetic polygonal glyph (I)", "Isothetic polygonal glyph.",
     CommandRule::ByApplication},
    {33450, "Analyse with Tesseract (D)",
     "Analyse layout and text using Tesseract OCR Engine (opens dialogue with options).",
     CommandRule::ByApplication},
    {33451, "Run OCR on selected object",
     "Uses Tesseract OCR Engine to recognise the text of the selected object (opens dialogue with "
     "options).",
     CommandRule::ByApplication},
    {33460, "Zoom", "", CommandRule::Later},
    {33461, "Image", "", CommandRule::Later},
    {33462, "Fine Contour", "", CommandRule::Later},
    {33463, "Correction", "", CommandRule::Later},
    {33464, "Correction", "", CommandRule::Later},
    {33465, "Correction", "", CommandRule::Later},
    {33466, "Correction", "", CommandRule::Later},
    {33470, "Find contour and create object (4)",
     "Find fine contour within a marked rectangle and create new object (black-and-white image "
     "required).",
     CommandRule::ByApplication},
    {33471, "Find contour and create object (5)",
     "Find fine contour within a marked polygon and create new object (black-and-white image "
     "required).",
     CommandRule::ByApplication},
    {33475, "Edit baselines", "Edit baselines.", CommandRule::ByApplication},
    {33476, "Delete baselines", "Delete baselines.", CommandRule::ByApplication},
    {33477, "Show/hide baselines", "Show/hide baselines.", CommandRule::ByApplication},
    {33480, "Eraser border pixels", "Eraser border pixels.", CommandRule::ByApplication},
    {57600, "New", "Create a new document.", CommandRule::ByApplication},
    {57601, "Open", "Open an existing document.", CommandRule::ByApplication},
    {57602, "Close", "Close the active document.", CommandRule::WithDocumentWindow},
    {57603, "Save", "Save the active document.", CommandRule::ByMainFrame},
    {57604, "Save As", "Save the active document with a new name.", CommandRule::ByMainFrame},
    {57634, "Copy", "Copy the selection to the clipboard.", CommandRule::Later},
    {57635, "Cut", "Cut the selection to the clipboard.", CommandRule::Later},
    {57637, "Paste", "Insert the clipboard contents.", CommandRule::Later},
    {57643, "Undo", "Undo the last action.", CommandRule::ByMainFrame},
    {57644, "Redo", "Redo the previously undone action.", CommandRule::ByMainFrame},
    {57648, "&New Window", "Open another window for the active document.", CommandRule::Later},
    {57649, "Arrange Icons", "Arrange the minimised document windows.", CommandRule::Later},
    {57650, "Cascade Windows", "Arrange the document windows so that they overlap.",
     CommandRule::WithDocumentWindow},
    {57651, "Tile Windows", "Arrange the document windows side by side.",
     CommandRule::WithDocumentWindow},
    {57664, "About", "Display program information and version number.", CommandRule::Always},
    {57665, "Exit", "Quit Quillora; prompts to save documents.", CommandRule::Always},
};

// Each row gives a leading number, 128 or 130, then a command id and its key combination. A
// combination is unique only within one leading number: Ctrl+F1 stands for 57664 under 128 but for
// 32780 under 130, so a search by key has to match the number as well. A command may have several
// rows, as 57643 has with Ctrl+Z and Alt+Backspace. Key names in the titles of COMMANDS, such as
// (F6) for 32797, are plain text and not taken from here, so moving that key means changing both
// places.
constexpr CCommandKey KEYS[] = {
    {128, 57600, Qt::ControlModifier | Qt::Key_N},
    {128, 57601, Qt::ControlModifier | Qt::Key_O},
    {128, 57664, Qt::ControlModifier | Qt::Key_F1},
    {130, 57634, Qt::ControlModifier | Qt::Key_C},
    {130, 57634, Qt::ControlModifier | Qt::Key_Insert},
    {130, 57635, Qt::ControlModifier | Qt::Key_X},
    {130, 57635, Qt::ShiftModifier | Qt::Key_Delete},
    {130, 57637, Qt::ControlModifier | Qt::Key_V},
    {130, 57637, Qt::ShiftModifier | Qt::Key_Insert},
    {130, 57643, Qt::ControlModifier | Qt::Key_Z},
    {130, 57643, Qt::AltModifier | Qt::Key_Backspace},
    {130, 57644, Qt::ControlModifier | Qt::Key_Y},
    {130, 57600, Qt::ControlModifier | Qt::Key_N},
    {130, 57601, Qt::ControlModifier | Qt::Key_O},
    {130, 1053, Qt::ControlModifier | Qt::Key_Q},
    {130, 57603, Qt::ControlModifier | Qt::Key_S},
    {130, 33130, Qt::ControlModifier | Qt::Key_A},
    {130, 33142, Qt::ControlModifier | Qt::Key_B},
    {130, 33141, Qt::ControlModifier | Qt::Key_I},
    {130, 33320, Qt::ControlModifier | Qt::Key_F},
    {130, 33360, Qt::ControlModifier | Qt::Key_T},
    {130, 32780, Qt::ControlModifier | Qt::Key_F1},
    {130, 32795, QKeyCombination(Qt::Key_Delete)},
    {130, 33120, QKeyCombination(Qt::Key_PageDown)},
    {130, 33121, QKeyCombination(Qt::Key_PageUp)},
    {130, 32848, QKeyCombination(Qt::Key_X)},
    {130, 32779, Qt::KeypadModifier | Qt::Key_Plus},
    {130, 32815, Qt::KeypadModifier | Qt::Key_Minus},
    {130, 32816, Qt::KeypadModifier | Qt::Key_Asterisk},
    {130, 33230, Qt::KeypadModifier | Qt::Key_Slash},
    {130, 32829, QKeyCombination(Qt::Key_F1)},
    {130, 32830, QKeyCombination(Qt::Key_F2)},
    {130, 33000, QKeyCombination(Qt::Key_F3)},
    {130, 32796, QKeyCombination(Qt::Key_F4)},
    {130, 32801, QKeyCombination(Qt::Key_F5)},
    {130, 32797, QKeyCombination(Qt::Key_F6)},
    {130, 32798, QKeyCombination(Qt::Key_F7)},
    {130, 32799, QKeyCombination(Qt::Key_F8)},
    {130, 32800, QKeyCombination(Qt::Key_F9)},
    {130, 33100, QKeyCombination(Qt::Key_F10)},
    {130, 33101, QKeyCombination(Qt::Key_F11)},
    {130, 32806, QKeyCombination(Qt::Key_F12)},
    {130, 33300, QKeyCombination(Qt::Key_Tab)},
    {130, 33330, QKeyCombination(Qt::Key_Space)},
};

// Pairs a command with the name of its icon. A command without an icon simply has no such pair, so
// no row has to carry an empty name and a failed search is the one sign that there is no icon.
struct CIconName
{
    // Has to equal the id of the command's row in COMMANDS. Nothing checks this: a mistyped id
    // still compiles, and the command it was meant for is then reported as having no icon.
    int id;
    // Points to a string literal, so nobody frees it and it can be handed out as it is. The names
    // follow the freedesktop icon naming scheme, as edit-undo does; each is a name to look up in
    // an icon theme, not the path of an image file.
    const char* name;
};

// Covers only some of the commands. The rows are in order of id like those of COMMANDS, but here
// the order only helps the reader, because the search goes through them one by one. An id should
// occur once: with two rows for the same id the first would win and the second would never be
// reached.
constexpr CIconName ICONS[] = {
    {32779, "zoom-in"},
    {32785, "help-contents"},
    {32795, "edit-delete"},
    {32815, "zoom-out"},
    {32816, "zoom-original"},
    {33130, "edit-select-all"},
    {33180, "preferences-system"},
    {33230, "zoom-fit-best"},
    {33286, "folder-open"},
    {33355, "system-software-update"},
    {57600, "document-new"},
    {57601, "document-open"},
    {57602, "document-close"},
    {57603, "document-save"},
    {57604, "document-save-as"},
    {57634, "edit-copy"},
    {57635, "edit-cut"},
    {57637, "edit-paste"},
    {57643, "edit-undo"},
    {57644, "edit-redo"},
    {57664, "help-about"},
    {57665, "application-exit"},
};

} // namespace

// Gives callers the whole table for going through all commands, for instance to set up something
// for each of them. The rows come in ascending order of id, from 131 to 57665, and not in an order
// meant for display. Rows with the rule CommandRule::Later are included, so a caller that wants to
// treat those differently has to test the rule itself. For one known id FindCommand is the shorter
// way.
std::span<const CCommandInfo> GetCommandTable()
{
    // The array converts to a span that carries its length, so rows can be added without a count
    // to keep up to date. The span only refers to the array, which has static storage; a caller
    // may therefore keep it, or pointers to its rows, after this call.
    return COMMANDS;
}

// Gives callers all key rows, those for 128 and those for 130 together, so a caller that wants one
// group has to filter by that number. The keypad rows carry KeypadModifier as part of the
// combination: the row for 32779 matches plus on the keypad, while plus on the main keyboard,
// which comes without that modifier, is a different combination. Code that compares keys must
// therefore keep the modifier and not strip it first.
std::span<const CCommandKey> GetCommandKeys()
{
    // As with the command table, this is a view of static data and copies no rows. Their order
    // carries no meaning by id: 57644 is followed by 57600, so a binary search by command would
    // fail here, and finding all keys of one command means going through the whole span.
    return KEYS;
}

// Finds a command by binary search, which is why COMMANDS has to stay sorted. A row put in the
// wrong place still compiles, but searches may then miss it or its neighbours. The result points
// into the static table, so the caller neither frees it nor has to copy it. Any number may be
// passed in; an id without a row gives null, which the caller has to test before using the result.
const CCommandInfo* FindCommand(int id)
{
    // Yields the first row whose id is not less than the one sought, which need not be an exact
    // match. For 32779 it is the row of that id; for 32776, which has no row, it is the row of
    // 32778; for 60000, above the last id 57665, it is the end of the table. The comparison takes
    // a row on the left and a plain number on the right, so no dummy row has to be built for the
    // search.
    const auto* found =
        std::lower_bound(std::begin(COMMANDS), std::end(COMMANDS), id,
                         [](const CCommandInfo& info, int key) { return info.id < key; });
    // Both tests are needed, in this order. The first keeps the end position, which is no row,
    // from being read, as for 60000. The second turns down a mere neighbour: a search for 32776
    // stops at 32778, and without the comparison the caller would get the outline settings command
    // instead of null.
    return found != std::end(COMMANDS) && found->id == id ? found : nullptr;
}

// Answers from ICONS alone and does not look into COMMANDS. Null therefore covers two cases that
// the caller cannot tell apart here: a command that has no icon, such as 33000, and a number that
// is no command at all. For 57603 the answer is document-save. The caller has to test for null
// before making a string or an icon from the result.
const char* GetCommandIconName(int id)
{
    // A plain walk is enough for a table this short, and it spares the icons the sorting rule that
    // COMMANDS has to keep. It stops at the first match.
    for (const CIconName& icon : ICONS)
        if (icon.id == id)
            return icon.name;
    // Reached only after every row has been compared. A missing icon is an ordinary answer here
    // and not an error, so nothing is reported.
    return nullptr;
}

} // namespace Ostrel
