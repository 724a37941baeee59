#pragma once
// CKeyboardLayoutStore: the one process-wide holder of the virtual keyboard layouts: the default
// layout (the program folder's data/special_characters.xml, always index 0 when there is any
// layout), the shipped layouts (data/keyboard_layouts/*.xml of the program folder) and the
// user's layouts (keyboard_layouts/*.xml of the settings folder), each group in name order.
//
// A layout is a parameter map named after the layout whose string parameters are its keys: id
// the character code, value the code in hexadecimal, description the tooltip, sort index the
// place. The map's schema type, never written to the file, marks its state: "static" (shipped,
// read-only outside developer mode), "to_save" (changed since last written) or empty.
//
// The store owns its layouts and their keys. GUI thread only.

#include "foundation/UniString.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace Ostrel {

class CParameter;
class CParameterMap;

class CKeyboardLayoutStore
{
public:
    static constexpr char16_t MARK_STATIC[] = u"static";
    static constexpr char16_t MARK_TO_SAVE[] = u"to_save";

    // The folders the process-wide store is made for (each with a trailing '/'); the program
    // sets them once, before the first GetInstance. Unset folders give an empty store.
    static void SetFolders(const CUniString& programFolder, const CUniString& userDataFolder);
    // The process-wide store, made and loaded on the first call.
    static CKeyboardLayoutStore* GetInstance();
    // Frees the process-wide store (the main frame does so when it goes); the next GetInstance
    // loads a new one.
    static void DeleteInstance();

    // Loads the layouts of these folders (see above), creating the user-layouts folder (one
    // level) when it is missing. Without the special characters file the store stays empty.
    CKeyboardLayoutStore(const CUniString& programFolder, const CUniString& userDataFolder);
    ~CKeyboardLayoutStore();
    CKeyboardLayoutStore(const CKeyboardLayoutStore&) = delete;
    CKeyboardLayoutStore& operator=(const CKeyboardLayoutStore&) = delete;

    int GetLayoutCount() const { return static_cast<int>(m_Layouts.size()); }
    // Borrowed; null outside the store.
    CParameterMap* GetLayout(int index) const;
    // The index of the layout, or -1.
    int IndexOf(const CParameterMap* layout) const;
    // The layout's file; empty for a layout never written or outside the store.
    CUniString GetFilePath(int index) const;
    // Whether the layout came from the program folder (the default or a shipped layout): it
    // keeps its name and file, whatever its mark.
    bool IsShipped(int index) const;
    CUniString GetUserLayoutFolder() const { return m_UserFolder; }
    CUniString GetShippedLayoutFolder() const { return m_ShippedFolder; }

    // Appends an empty, unmarked layout named "New Layout" (sorted by sort index) without a
    // file and returns it (borrowed).
    CParameterMap* AddNewLayout();
    // Frees the layout and its keys and deletes its file at once when it has one (a file that
    // cannot be deleted does not keep the layout). An index outside the store does nothing.
    void DeleteLayout(int index);
    // Writes every layout marked "to_save" (a layout without a file gets MakeFileName of its
    // name) and clears its mark; a shipped layout is written back to its own file and is
    // "static" again. Nothing is written while the user-layouts folder is missing. The paths
    // that could not be written are returned (while the folder is missing, those of every
    // marked layout), each with the message that names the file and why; their layouts keep
    // the mark and the old files stay whole.
    struct SaveFailure
    {
        CUniString path;
        CUniString message;
    };
    std::vector<SaveFailure> SaveLayouts();
    // A path in the user-layouts folder for a new layout file: the name without the characters
    // < > : \ " / | ? * and its leading dots (a name left empty becomes "layout"), cut to 200
    // bytes of UTF-8, + ".xml", or with 1, 2, ... before ".xml" when that file exists or another
    // layout of the store has that path.
    CUniString MakeFileName(const CUniString& name) const;
    // Appends the layout files of the folder in name order (shipped ones marked "static");
    // files that yield no layout are skipped and noted for the load report.
    void LoadFolder(const CUniString& folder, bool shipped);
    // The files read so far that gave no layout, each with its path and why, as a text to show
    // the user; empty when there were none. Each file is reported once.
    QString TakeLoadReport();

    static bool IsStatic(const CParameterMap& layout);
    static bool IsToSave(const CParameterMap& layout);
    static void MarkToSave(CParameterMap& layout);
    // The character a key stands for (its value read as a hexadecimal code, CharacterOfCode);
    // empty for a key that is not a string parameter or whose code XML cannot hold.
    static QString GetKeyCharacter(const CParameter* key);

private:
    void Append(CParameterMap* layout, const CUniString& path, bool shipped);
    void NoteUnreadable(const CUniString& path, const CUniString& reason);

    CUniString m_ShippedFolder;
    CUniString m_UserFolder;
    std::vector<CParameterMap*> m_Layouts;
    std::vector<CUniString> m_FilePaths;
    std::vector<bool> m_Shipped;
    QStringList m_Unreadable;
};

} // namespace Ostrel
