#pragma once
// Private-profile (INI file) access with buffer semantics of the classic Windows calls, over
// UTF-8 files.
//
// Reading: section and key names are compared without case; names and values are trimmed of
// blanks, and a value enclosed in one pair of equal quotes (" or ') loses them; lines starting
// with ';' are comments; blank lines are skipped; the first matching section and key count. A
// missing or unreadable file reads as if it were empty.
//
// Buffers hold UTF-16 code units. A list result is a sequence of NUL-terminated entries followed
// by one more NUL. The functions return the number of code units written, not counting the
// terminating NUL (of a list: counting every NUL but the last). A value that does not fit is
// cut to size - 1 code units (return size - 1); a list that does not fit is cut and ends with
// two NULs at size - 2 (return size - 2).

namespace Ostrel {

// With a key: its value, or defaultValue (null = empty; trailing blanks removed) when the file,
// section or key is missing. With a null key: the key names of the section as a list. With a
// null section: the names of all sections as a list.
long GetPrivateProfileString(const char16_t* section, const char16_t* key,
                             const char16_t* defaultValue, char16_t* buffer, long size,
                             const char16_t* fileName);

// The names of all sections as a list.
long GetPrivateProfileSectionNames(char16_t* buffer, long size, const char16_t* fileName);

// The section's entries as a list, each the key, '=' and the value as GetPrivateProfileString
// reads it (a line without '=' gives the key alone).
long GetPrivateProfileSection(const char16_t* section, char16_t* buffer, long size,
                              const char16_t* fileName);

// Writes key=value into the section, creating the file and the section when needed and keeping
// every other line of the file as it was. The file is replaced atomically. Returns non-zero on
// success. Returns 0 and leaves the file as it was when it cannot be read or written, when an
// argument is null, a name is empty, any text holds a line break (it would change other entries
// of the file), the key contains '=' or starts with ';' or '[', or the section contains ']'.
long WritePrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                               const char16_t* fileName);

} // namespace Ostrel
