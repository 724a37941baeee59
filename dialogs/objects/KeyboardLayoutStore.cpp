// CKeyboardLayoutStore: loading, saving and naming of the keyboard layout files.

#include "dialogs/objects/KeyboardLayoutStore.h"

#include "dialogs/objects/CharacterCode.h"
#include "foundation/MsXmlParameterReader.h"
#include "foundation/MsXmlParameterWriter.h"
#include "foundation/MsXmlWriter.h"
#include "foundation/ParameterMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace Ostrel {

namespace {

CUniString g_ProgramFolder;
CUniString g_UserDataFolder;
CKeyboardLayoutStore* g_Store = nullptr;
constexpr qsizetype MAX_FILE_STEM_BYTES = 200;

void FreeLayout(CParameterMap* layout)
{
    layout->DeleteAll();
    delete layout;
}

// The windows show one button per key id: a key written by hand without an id, or with the id
// of a key before it (copied along with its line), takes the code its value gives when that is
// a character no other key has. The keys keep their order.
void IdentifyKeysByCode(CParameterMap& layout)
{
    std::vector<CParameter*> keys;
    std::set<int> taken;
    for (int i = 0; i < layout.GetSize(); ++i) {
        keys.push_back(layout.Get(i));
        taken.insert(keys.back()->GetId());
    }
    std::set<int> seen;
    bool changed = false;
    for (CParameter* key : keys) {
        if (key->GetId() != 0 && seen.insert(key->GetId()).second)
            continue;
        const auto* text = dynamic_cast<const CStringParameter*>(key);
        const unsigned code = text ? ParseHexCode(text->GetValue()) : 0;
        if (CharacterOfCode(code).isEmpty() || !taken.insert(static_cast<int>(code)).second)
            continue;
        key->SetId(static_cast<int>(code));
        seen.insert(key->GetId());
        changed = true;
    }
    if (!changed)
        return;
    // The map indexes its keys by id when they are added.
    layout.Clear();
    for (CParameter* key : keys)
        layout.Add(key);
}

// folder + name, with one '/' between them; empty when the folder is unknown.
CUniString JoinPath(const CUniString& folder, const char* name)
{
    if (folder.isEmpty())
        return {};
    CUniString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    path.append(QString::fromUtf8(name));
    return path;
}

} // namespace

void CKeyboardLayoutStore::SetFolders(const CUniString& programFolder,
                                      const CUniString& userDataFolder)
{
    g_ProgramFolder = programFolder;
    g_UserDataFolder = userDataFolder;
}

CKeyboardLayoutStore* CKeyboardLayoutStore::GetInstance()
{
    if (!g_Store)
        g_Store = new CKeyboardLayoutStore(g_ProgramFolder, g_UserDataFolder);
    return g_Store;
}

void CKeyboardLayoutStore::DeleteInstance()
{
    delete g_Store;
    g_Store = nullptr;
}

CKeyboardLayoutStore::CKeyboardLayoutStore(const CUniString& programFolder,
                                           const CUniString& userDataFolder)
    : m_ShippedFolder(JoinPath(programFolder, "data/keyboard_layouts")),
      m_UserFolder(JoinPath(userDataFolder, "keyboard_layouts"))
{
    if (!m_UserFolder.isEmpty() && !QFileInfo(m_UserFolder).isDir())
        QDir().mkdir(m_UserFolder);

    const CUniString defaultFile = JoinPath(programFolder, "data/special_characters.xml");
    if (defaultFile.isEmpty() || !QFileInfo(defaultFile).isFile())
        return;
    CMsXmlParameterReader reader;
    CParameterMap* layout = reader.ReadParameters(defaultFile.toUtf8().constData());
    // An unreadable default file leaves the store empty: every window copes with no layout, and
    // a shipped or user layout must not take index 0 in its place.
    if (!layout) {
        NoteUnreadable(defaultFile, reader.GetError());
        return;
    }
    layout->SetSchemaType(CUniString(MARK_STATIC));
    Append(layout, defaultFile, true);
    if (QFileInfo(m_ShippedFolder).isDir())
        LoadFolder(m_ShippedFolder, true);
    if (!m_UserFolder.isEmpty() && QFileInfo(m_UserFolder).isDir())
        LoadFolder(m_UserFolder, false);
}

CKeyboardLayoutStore::~CKeyboardLayoutStore()
{
    for (CParameterMap* layout : m_Layouts)
        FreeLayout(layout);
}

CParameterMap* CKeyboardLayoutStore::GetLayout(int index) const
{
    return index >= 0 && index < GetLayoutCount() ? m_Layouts[index] : nullptr;
}

int CKeyboardLayoutStore::IndexOf(const CParameterMap* layout) const
{
    for (int i = 0; i < GetLayoutCount(); ++i) {
        if (m_Layouts[i] == layout)
            return i;
    }
    return -1;
}

CUniString CKeyboardLayoutStore::GetFilePath(int index) const
{
    return index >= 0 && index < GetLayoutCount() ? m_FilePaths[index] : CUniString();
}

bool CKeyboardLayoutStore::IsShipped(int index) const
{
    return index >= 0 && index < GetLayoutCount() && m_Shipped[index];
}

CParameterMap* CKeyboardLayoutStore::AddNewLayout()
{
    auto* layout = new CParameterMap;
    layout->SetName(CUniString("New Layout"));
    layout->SetSorted(true);
    Append(layout, {}, false);
    return layout;
}

void CKeyboardLayoutStore::DeleteLayout(int index)
{
    if (index < 0 || index >= GetLayoutCount())
        return;
    FreeLayout(m_Layouts[index]);
    const CUniString path = m_FilePaths[index];
    m_Layouts.erase(m_Layouts.begin() + index);
    m_FilePaths.erase(m_FilePaths.begin() + index);
    m_Shipped.erase(m_Shipped.begin() + index);
    if (!path.isEmpty())
        QFile::remove(path);
}

std::vector<CKeyboardLayoutStore::SaveFailure> CKeyboardLayoutStore::SaveLayouts()
{
    std::vector<SaveFailure> failed;
    if (m_UserFolder.isEmpty() || !QFileInfo(m_UserFolder).isDir()) {
        // Nothing is written, and the caller must not take the changes for saved.
        for (int i = 0; i < GetLayoutCount(); ++i)
            if (IsToSave(*m_Layouts[i])) {
                const CUniString path = m_FilePaths[i].isEmpty()
                                            ? MakeFileName(m_Layouts[i]->GetName())
                                            : m_FilePaths[i];
                failed.push_back(
                    {path,
                     FileNotWrittenMessage(
                         path, QStringLiteral("the folder %1 is missing").arg(m_UserFolder))});
            }
        return failed;
    }
    CMsXmlParameterWriter writer;
    for (int i = 0; i < GetLayoutCount(); ++i) {
        CParameterMap* layout = m_Layouts[i];
        if (!IsToSave(*layout))
            continue;
        if (m_FilePaths[i].isEmpty())
            m_FilePaths[i] = MakeFileName(layout->GetName());
        if (writer.WriteParameters(layout, m_FilePaths[i].toUtf8().constData()))
            // A shipped layout changed in developer mode must stay read-only for the others.
            layout->SetSchemaType(m_Shipped[i] ? CUniString(MARK_STATIC) : CUniString());
        else
            failed.push_back({m_FilePaths[i], writer.GetErrorMsg()});
    }
    return failed;
}

CUniString CKeyboardLayoutStore::MakeFileName(const CUniString& name) const
{
    QString base;
    for (const QChar c : name) {
        if (!QStringView(u"<>:\\\"/|?*").contains(c))
            base.append(c);
    }
    // The folder listing skips hidden files: a file named with a leading dot would never be
    // read again, and neither would a bare ".xml".
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("layout");
    // A file name holds at most 255 bytes: a longer one could never be written. Room is left for
    // a number and ".xml"; a character of two code units goes as a whole.
    while (base.toUtf8().size() > MAX_FILE_STEM_BYTES)
        base.chop(base.size() > 1 && base.back().isLowSurrogate() ? 2 : 1);
    const QString stem = m_UserFolder + QLatin1Char('/') + base;
    // A path another layout holds is taken although its file is missing (its first write failed
    // or the file was removed meanwhile): both layouts would be written into one file.
    const auto taken = [this](const QString& path) {
        return QFileInfo::exists(path)
               || std::find(m_FilePaths.begin(), m_FilePaths.end(), CUniString(path))
                      != m_FilePaths.end();
    };
    QString candidate = stem + QStringLiteral(".xml");
    for (int number = 1; taken(candidate); ++number)
        candidate = stem + QString::number(number) + QStringLiteral(".xml");
    return CUniString(candidate);
}

void CKeyboardLayoutStore::LoadFolder(const CUniString& folder, bool shipped)
{
    const QDir dir(folder);
    // Files without the right to read them are listed too, so that the user hears of them.
    const QStringList names = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    CMsXmlParameterReader reader;
    for (const QString& name : names) {
        const CUniString path(dir.filePath(name));
        CParameterMap* layout = reader.ReadParameters(path.toUtf8().constData());
        if (!layout) {
            NoteUnreadable(path, reader.GetError());
            continue;
        }
        layout->SetSchemaType(shipped ? CUniString(MARK_STATIC) : CUniString());
        Append(layout, path, shipped);
    }
}

QString CKeyboardLayoutStore::TakeLoadReport()
{
    if (m_Unreadable.isEmpty())
        return {};
    const QString report =
        QStringLiteral("These keyboard layout files could not be read; they are left as they "
                       "are and their layouts are not offered:\n\n")
        + m_Unreadable.join(QStringLiteral("\n\n"));
    m_Unreadable.clear();
    return report;
}

void CKeyboardLayoutStore::NoteUnreadable(const CUniString& path, const CUniString& reason)
{
    m_Unreadable << path + QLatin1Char('\n') + reason;
}

bool CKeyboardLayoutStore::IsStatic(const CParameterMap& layout)
{
    return layout.GetSchemaType(0) == QStringView(MARK_STATIC);
}

bool CKeyboardLayoutStore::IsToSave(const CParameterMap& layout)
{
    return layout.GetSchemaType(0) == QStringView(MARK_TO_SAVE);
}

void CKeyboardLayoutStore::MarkToSave(CParameterMap& layout)
{
    layout.SetSchemaType(CUniString(MARK_TO_SAVE));
}

QString CKeyboardLayoutStore::GetKeyCharacter(const CParameter* key)
{
    const auto* text = dynamic_cast<const CStringParameter*>(key);
    return text ? CharacterOfHexText(text->GetValue()) : QString();
}

void CKeyboardLayoutStore::Append(CParameterMap* layout, const CUniString& path, bool shipped)
{
    IdentifyKeysByCode(*layout);
    // Keys show in sort-index order.
    layout->SetSorted(true);
    m_Layouts.push_back(layout);
    m_FilePaths.push_back(path);
    m_Shipped.push_back(shipped);
}

} // namespace Ostrel
