#pragma once
// CDocLayoutReader: the interface of layout readers, which turn one layout file into document
// layouts and keep the messages of the last read.

#include "layoutfiles/Message.h"

#include <vector>

namespace Ostrel {

class CDocumentLayout;

class CDocLayoutReader
{
public:
    virtual ~CDocLayoutReader() = default;

    // file: the file name in UTF-8. The first layout of the file, which the caller owns, or null.
    virtual CDocumentLayout* ReadDocLayout(const char* file) = 0;
    // Every layout of the file, owned by the caller; empty on failure, with the reason in the
    // messages.
    virtual std::vector<CDocumentLayout*> ReadDocLayouts(const char* file) = 0;
    // The messages of the last read.
    virtual CMessages& GetMessages() = 0;
    // Converts a layout read in a physical unit to pixels with the page image's resolution
    // (dots per inch); nothing here.
    virtual void PostProcessLayout(CDocumentLayout*, double, double) {}

    bool HasWarnings() { return GetMessages().HasMessagesOfType(CMessage::TYPE_WARNING); }
    bool HasErrors() { return GetMessages().HasMessagesOfType(CMessage::TYPE_ERROR); }
};

} // namespace Ostrel
