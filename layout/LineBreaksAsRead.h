#pragma once
// CLineBreaksAsRead: the line breaks of a layout's texts as the file gave them. The model's texts
// hold CR LF; a file's text with line feeds in it is noted here with its owner (the object or the
// layout that holds it) and its element, so that a save writes a text that is still as read with
// the line breaks it had, each text its own. A text without a line feed needs no note: the model
// holds it as read.
//
// The owner is only a key, never followed: a text found by its content is the file's as long as
// no other text of the file had the same content with other line breaks; then the owner decides.

#include "foundation/UniString.h"

#include <QHash>

#include <vector>

namespace Ostrel {

class CLineBreaksAsRead
{
public:
    // Notes that owner's element (a name that lives as long as the program, such as a literal)
    // was read as asRead and is held as text (asRead with its line breaks as CR LF).
    void Note(const void* owner, const char16_t* element, const CUniString& text,
              const CUniString& asRead);
    // The text to write for the model's text of owner's element: the form it was read in, or
    // null when no file gave this text (it was typed or changed here).
    const CUniString* Find(const void* owner, const char16_t* element,
                           const CUniString& text) const;

private:
    struct Reading
    {
        const void* owner;
        const char16_t* element;
        CUniString asRead;
    };
    struct Readings
    {
        std::vector<Reading> readings;
        // The same text was read with different line breaks.
        bool ambiguous = false;
    };

    QHash<QString, Readings> m_ByText;
};

} // namespace Ostrel
