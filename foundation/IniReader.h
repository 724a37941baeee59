#pragma once
// CIniReader: reads and writes the keys of a UTF-8 INI file through the private-profile
// functions (section and key names without case). Used for the start-up file, the attribute
// sort order file and the algorithms' option files.
//
// The lists handed out belong to the reader and are refilled by the next call of the same
// operation. Copies of a reader have lists of their own.

#include "foundation/UniString.h"

#include <list>

class CIniReader
{
public:
    CIniReader() = default;
    explicit CIniReader(const Ostrel::CUniString& fileName);

    void setINIFileName(const Ostrel::CUniString& fileName);

    // The value, at most 254 characters (longer values are cut); empty when the key, the
    // section or the file is missing.
    Ostrel::CUniString getKeyValue(const Ostrel::CUniString& key,
                                   const Ostrel::CUniString& section);
    // Writes the key, creating the file and the section when needed; non-zero on success.
    long setKey(const Ostrel::CUniString& value, const Ostrel::CUniString& key,
                const Ostrel::CUniString& section);
    // True when the section holds at least one key.
    bool sectionExists(const Ostrel::CUniString& section);
    // The reader's own list, refilled with the names of all sections.
    std::list<Ostrel::CUniString>* getSectionNames();
    // The reader's own list, refilled with the section's lines, each key=value.
    std::list<Ostrel::CUniString>* getSectionData(const Ostrel::CUniString& section);

private:
    std::list<Ostrel::CUniString> m_SectionData;
    std::list<Ostrel::CUniString> m_SectionNames;
    Ostrel::CUniString m_FileName;
};
