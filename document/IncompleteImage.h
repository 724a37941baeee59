#pragma once
// A page image that holds only part of its file (a file cut short, the first page of several):
// the user is told when it is taken into a document, and a save over that file asks first.

#include <QString>

namespace Ostrel {

class COpenCvImage;
class CQuilloraDoc;

// What the image lacks of its file, a sentence that follows the file's name; empty when it holds
// the whole file.
QString IncompleteImageNote(const COpenCvImage& image);

// Logs and tells the user, without waiting for the box, that the image (borrowed) just taken into
// the document holds only part of its file; nothing for a whole image.
void TellIfImageIncomplete(CQuilloraDoc& document, const COpenCvImage& image);

} // namespace Ostrel
