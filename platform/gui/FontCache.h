#pragma once
// CFontCache: every distinct font is made once and handed out for the rest of the program's life;
// the fonts belong to the cache (callers never delete them). It also knows whether the
// program's own UI face, "Quillora Sans", was added from its file. Any thread may ask; a
// QGuiApplication must exist.
//
// Every font it makes draws a character that its face lacks from a face made for medieval and
// early modern texts (WithTextFallbacks): the keyboard layouts' characters, and the texts typed
// with them, would otherwise show as empty boxes.

#include "foundation/UniString.h"

#include <QFont>
#include <QStringList>

namespace Ostrel {

class CFontCache
{
public:
    static constexpr const char* UI_FACE = "Quillora Sans";

    CFontCache() = delete;

    // The font of the face at a height given as a Windows font height: below 0 the character
    // (em) height, above 0 the cell height, 0 the default height (see HeightToPixelSize).
    static const QFont* GetFont(const CUniString& face, int height, bool bold);
    // The UI face at that size in pixels; 12.0 and 12.5 are different entries.
    static const QFont* GetGdiplusFont(double size);
    // Adds the font file to the program's fonts and records the UI face as its own. False when
    // the file could not be added; the UI face then falls back to a system face.
    static bool AddPrivateFontFile(const CUniString& path);
    static bool IsPrivateFace(const CUniString& face);
    // Takes a font file added by AddPrivateFontFile out of the process's fonts again.
    static void RemovePrivateFontFile(const CUniString& path);
    // Deletes every cached font.
    static void FreeAll();

    // The face followed by the faces tried, in order, for a character it lacks; a face that is
    // not installed is passed over for the face the system puts in its place.
    static QStringList WithTextFallbacks(const QString& face);

    // The one conversion of a Windows font height to a pixel size: the em height of a negative
    // height as it is; a cell height scaled by the UI face's em to cell ratio (2048 / 2384);
    // 0 gives 12 pixels.
    static int HeightToPixelSize(int height);
};

} // namespace Ostrel
