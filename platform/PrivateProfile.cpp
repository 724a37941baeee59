/*
 * Gives INI access by loading and parsing the whole file on each call; no parsed state is kept
 * between calls. The reading functions turn the bytes into sections with entries, look up the
 * first match and copy the result into the caller's buffer under one of two truncation rules, for
 * a value or for a list. The writer uses the same parse only to locate a line, then edits the raw
 * lines, so text the parser skips survives. One mutex covers the loading of a file and the
 * writer's whole read, change and replace sequence.
 */
#include "platform/PrivateProfile.h"

#include "platform/FileNameBytes.h"
#include "platform/FileReplacement.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {

namespace {

// Larger files are not settings files; they read as empty and are never rewritten.
constexpr qint64 MAX_FILE_SIZE = 64 * 1024 * 1024;

// Read-modify-write of a file is one step for every thread of the process.
std::mutex g_FileMutex;

// One line of a section that is neither blank nor a comment; line is its index in the list given
// to Parse, which lets the writer replace exactly that line.
struct Entry
{
    QString key;
    QString value;
    bool hasEquals = false;
    int line = 0;
};

struct Section
{
    QString name;
    std::vector<Entry> entries;
    int lastLine = 0; // the header or the last entry line
};

QString FromUtf16(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// With the system's calls, not a QFile: in a program without an application object the first
// QObject has Qt make the thread's data, and an allocation that fails in the making crashes in
// Qt's own cleanup instead of reaching the caller as std::bad_alloc.
bool ReadFile(const QString& fileName, QByteArray& data)
{
    // Closes the descriptor on each return path, including an exception thrown while data grows.
    struct Closing
    {
        int descriptor;
        ~Closing()
        {
            if (descriptor >= 0)
                ::close(descriptor);
        }
    };
    const Closing file{::open(FileNameToBytes(fileName).constData(), O_RDONLY | O_CLOEXEC)};
    struct stat status
    {
    };
    // The descriptor is tested first, so that fstat never gets a negative one.
    if (file.descriptor < 0 || ::fstat(file.descriptor, &status) != 0 || S_ISDIR(status.st_mode)
        || status.st_size > MAX_FILE_SIZE)
        return false;
    data.clear();
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(file.descriptor, chunk, sizeof chunk);
        if (got == 0)
            return true;
        // A read interrupted by a signal gives -1 with EINTR and is simply tried again.
        if (got < 0 && errno != EINTR)
            return false;
        if (got > 0) {
            // Checked again while reading, since the file can grow after fstat or report a size
            // smaller than what it delivers.
            if (data.size() + got > MAX_FILE_SIZE)
                return false;
            data.append(chunk, got);
        }
    }
}

// Strips one pair only: ""a"" becomes "a" with its inner quotes kept. The size check leaves a
// value that is a single quote character as it is.
QString Unquote(const QString& value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

std::vector<Section> Parse(const QList<QByteArray>& lines)
{
    std::vector<Section> sections;
    for (int i = 0; i < lines.size(); ++i) {
        QString text = QString::fromUtf8(lines[i]);
        if (i == 0 && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // Trimming also takes off the carriage return that a CRLF file leaves at the end of each
        // line.
        text = text.trimmed();
        if (text.isEmpty() || text.front() == u';')
            continue;
        if (text.front() == u'[') {
            // Text after the bracket is ignored: for "[ Main ] x" close is 7, the six characters
            // between give "Main". Without a closing bracket the rest of the line is the name.
            const qsizetype close = text.indexOf(u']');
            Section section;
            section.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
            section.lastLine = i;
            sections.push_back(std::move(section));
            continue;
        }
        // Lines before the first header belong to no section and are dropped; back() below needs a
        // section to exist.
        if (sections.empty())
            continue;
        Entry entry;
        // The first '=' splits the line, so "a = b = c" has the key "a" and the value "b = c".
        const qsizetype equals = text.indexOf(u'=');
        entry.hasEquals = equals >= 0;
        entry.key = entry.hasEquals ? text.left(equals).trimmed() : text;
        if (entry.hasEquals)
            entry.value = Unquote(text.mid(equals + 1).trimmed());
        entry.line = i;
        sections.back().entries.push_back(std::move(entry));
        sections.back().lastLine = i;
    }
    return sections;
}

std::vector<Section> ReadSections(const QString& fileName)
{
    QByteArray data;
    {
        // Held only for the load; parsing works on this call's own bytes.
        const std::lock_guard<std::mutex> lock(g_FileMutex);
        if (!ReadFile(fileName, data))
            return {};
    }
    return Parse(data.split('\n'));
}

// The pointer leads into the caller's vector and holds only while that vector is not changed. Of
// sections with equal names only the first is ever found.
Section* FindSection(std::vector<Section>& sections, const QString& name)
{
    const QString wanted = name.trimmed();
    for (Section& section : sections)
        if (section.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &section;
    return nullptr;
}

Entry* FindEntry(Section& section, const QString& key)
{
    const QString wanted = key.trimmed();
    for (Entry& entry : section.entries)
        if (entry.key.compare(wanted, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

// With size 4, "hello" is stored as "hel" and a NUL, and 3 is returned.
long CopyValue(const QString& text, char16_t* buffer, long size)
{
    if (!buffer || size <= 0)
        return 0;
    const long count = std::min<long>(static_cast<long>(text.size()), size - 1);
    std::memcpy(buffer, text.utf16(), static_cast<std::size_t>(count) * sizeof(char16_t));
    buffer[count] = u'\0';
    return count;
}

// With size 8, "abc" and "defg": the first entry and its NUL bring position to 4, the second needs
// 10, so room is 2, "de" is copied, NULs go to 6 and 7, and 6 is returned.
long CopyList(const std::vector<QString>& entries, char16_t* buffer, long size)
{
    if (!buffer || size <= 0)
        return 0;
    if (size < 2) {
        buffer[0] = u'\0';
        return 0;
    }
    long position = 0;
    for (const QString& entry : entries) {
        const long length = static_cast<long>(entry.size());
        // The 2 stands for the entry's own NUL and the one closing the list. An entry that passes
        // leaves position at most size - 1, so the closing NUL always fits.
        if (position + length + 2 > size) {
            const long room = std::max<long>(0, size - 2 - position);
            std::memcpy(buffer + position, entry.utf16(),
                        static_cast<std::size_t>(std::min(length, room)) * sizeof(char16_t));
            buffer[size - 2] = u'\0';
            buffer[size - 1] = u'\0';
            return size - 2;
        }
        std::memcpy(buffer + position, entry.utf16(),
                    static_cast<std::size_t>(length) * sizeof(char16_t));
        position += length;
        buffer[position++] = u'\0';
    }
    buffer[position] = u'\0';
    return position;
}

bool HasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

long GetPrivateProfileString(const char16_t* section, const char16_t* key,
                             const char16_t* defaultValue, char16_t* buffer, long size,
                             const char16_t* fileName)
{
    std::vector<Section> sections = ReadSections(FromUtf16(fileName));
    if (!section) {
        std::vector<QString> names;
        for (const Section& s : sections)
            names.push_back(s.name);
        return CopyList(names, buffer, size);
    }
    Section* found = FindSection(sections, FromUtf16(section));
    if (!key) {
        std::vector<QString> keys;
        if (found)
            for (const Entry& entry : found->entries)
                keys.push_back(entry.key);
        return CopyList(keys, buffer, size);
    }
    if (found)
        if (const Entry* entry = FindEntry(*found, FromUtf16(key)))
            return CopyValue(entry->value, buffer, size);
    // The default keeps its leading blanks and quotes, unlike a value read from the file.
    QString fallback = FromUtf16(defaultValue);
    while (!fallback.isEmpty() && fallback.back().isSpace())
        fallback.chop(1);
    return CopyValue(fallback, buffer, size);
}

long GetPrivateProfileSectionNames(char16_t* buffer, long size, const char16_t* fileName)
{
    return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, fileName);
}

long GetPrivateProfileSection(const char16_t* section, char16_t* buffer, long size,
                              const char16_t* fileName)
{
    std::vector<Section> sections = ReadSections(FromUtf16(fileName));
    std::vector<QString> lines;
    if (section)
        if (Section* found = FindSection(sections, FromUtf16(section)))
            for (const Entry& entry : found->entries)
                lines.push_back(entry.hasEquals ? entry.key + u'=' + entry.value : entry.key);
    return CopyList(lines, buffer, size);
}

long WritePrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                               const char16_t* fileName)
{
    if (!section || !key || !value || !fileName)
        return 0;
    const QString sectionName = FromUtf16(section).trimmed();
    const QString keyName = FromUtf16(key).trimmed();
    const QString text = FromUtf16(value);
    const QString path = FromUtf16(fileName);
    // Each refused character would make the line read back differently: '=' would end the key
    // early, ';' would make a comment, '[' a header, and ']' would end the section name early. The
    // emptiness tests come first because front() needs a character.
    if (sectionName.isEmpty() || keyName.isEmpty() || HasLineBreak(sectionName)
        || HasLineBreak(keyName) || HasLineBreak(text) || keyName.contains(u'=')
        || keyName.front() == u';' || keyName.front() == u'[' || sectionName.contains(u']'))
        return 0;

    // Held until the replacement is done; otherwise two threads could start from the same bytes
    // and the later write would drop the earlier one's change.
    const std::lock_guard<std::mutex> lock(g_FileMutex);
    QByteArray data;
    // A missing file counts as empty, but an existing one that cannot be read stops here, or it
    // would be replaced by the new entry alone.
    if (QFile::exists(path) && !ReadFile(path, data))
        return 0;

    QList<QByteArray> lines = data.split('\n');
    std::vector<Section> sections = Parse(lines);
    const bool crlf = data.contains("\r\n");
    const QByteArray newEntry = (keyName + u'=' + text).toUtf8();

    QByteArray result;
    Section* found = FindSection(sections, sectionName);
    if (found) {
        if (const Entry* entry = FindEntry(*found, keyName)) {
            // The key keeps the spelling found in the file and the line its own ending, while
            // blanks around '=' go: "Size = 3" set to 5 becomes "Size=5".
            const bool hadCr = lines[entry->line].endsWith('\r');
            lines[entry->line] = (entry->key + u'=' + text).toUtf8() + (hadCr ? "\r" : "");
        } else {
            // Goes directly after the section's last entry, ahead of any blank lines or comments
            // that separate it from the next header.
            lines.insert(found->lastLine + 1, crlf ? newEntry + "\r" : newEntry);
        }
        result = lines.join('\n');
    } else {
        const QByteArray eol = crlf ? "\r\n" : "\n";
        result = data;
        // Without this a last line lacking its line end would run into the new header.
        if (!result.isEmpty() && !result.endsWith('\n'))
            result += eol;
        result += "[" + sectionName.toUtf8() + "]" + eol + newEntry + eol;
    }

    return WriteFileReplacing(path, result) ? 1 : 0;
}

} // namespace Ostrel
