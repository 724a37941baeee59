/*
 * Turns each request into one private-profile call on the stored file name and converts the UTF-16
 * buffer it fills into strings or lists. Nothing read is kept for later look-ups, so each call
 * asks the profile functions again. The two list operations share SplitEntries but fill separate
 * member lists, so one does not disturb the other's result.
 */
#include "foundation/IniReader.h"

#include "platform/PrivateProfile.h"

#include <vector>

using Ostrel::CUniString;

namespace {

// Buffer sizes in UTF-16 code units; they bound what one call can return.
constexpr long VALUE_BUFFER_SIZE = 255;
constexpr long KEY_NAMES_BUFFER_SIZE = 90;
constexpr long LIST_BUFFER_SIZE = 2000;

const char16_t* Text(const CUniString& text)
{
    // The pointer is good only while text lives unchanged, which holds for the length of each
    // profile call.
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// Each NUL within the first count code units ends an entry; empty entries are dropped.
void SplitEntries(const std::vector<char16_t>& buffer, long count, std::list<CUniString>& entries)
{
    entries.clear();
    QString entry;
    // With "a=1", NUL, "b=2", NUL and a count of 8, the entries are a=1 and b=2. Text not closed
    // by a NUL within count is dropped.
    for (long i = 0; i < count; ++i) {
        if (buffer[static_cast<std::size_t>(i)] != u'\0') {
            entry.append(QChar(buffer[static_cast<std::size_t>(i)]));
        } else {
            if (!entry.isEmpty())
                entries.emplace_back(entry);
            entry.clear();
        }
    }
}

} // namespace

CIniReader::CIniReader(const CUniString& fileName) : m_FileName(fileName) {}

void CIniReader::setINIFileName(const CUniString& fileName)
{
    m_FileName = fileName;
}

CUniString CIniReader::getKeyValue(const CUniString& key, const CUniString& section)
{
    std::vector<char16_t> buffer(VALUE_BUFFER_SIZE);
    // The empty default makes a missing key come back as a count of 0, hence an empty string.
    // Exactly count units are converted, not the whole buffer.
    const long count = Ostrel::GetPrivateProfileString(Text(section), Text(key), u"", buffer.data(),
                                                       VALUE_BUFFER_SIZE, Text(m_FileName));
    return CUniString(QString::fromUtf16(buffer.data(), count));
}

long CIniReader::setKey(const CUniString& value, const CUniString& key, const CUniString& section)
{
    return Ostrel::WritePrivateProfileString(Text(section), Text(key), Text(value),
                                             Text(m_FileName));
}

bool CIniReader::sectionExists(const CUniString& section)
{
    std::vector<char16_t> buffer(KEY_NAMES_BUFFER_SIZE);
    // A null key asks for the section's key names instead of a value. Only whether there are any
    // matters, so a list cut to the buffer gives the same answer.
    return Ostrel::GetPrivateProfileString(Text(section), nullptr, u"", buffer.data(),
                                           KEY_NAMES_BUFFER_SIZE, Text(m_FileName))
           > 0;
}

std::list<CUniString>* CIniReader::getSectionNames()
{
    std::vector<char16_t> buffer(LIST_BUFFER_SIZE);
    const long count =
        Ostrel::GetPrivateProfileSectionNames(buffer.data(), LIST_BUFFER_SIZE, Text(m_FileName));
    // The list is cleared and refilled in place: the returned pointer stays the same, but
    // iterators from an earlier call become invalid.
    SplitEntries(buffer, count, m_SectionNames);
    return &m_SectionNames;
}

std::list<CUniString>* CIniReader::getSectionData(const CUniString& section)
{
    std::vector<char16_t> buffer(LIST_BUFFER_SIZE);
    const long count = Ostrel::GetPrivateProfileSection(Text(section), buffer.data(),
                                                        LIST_BUFFER_SIZE, Text(m_FileName));
    SplitEntries(buffer, count, m_SectionData);
    return &m_SectionData;
}
