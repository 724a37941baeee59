#pragma once
// CMsXmlDocLayoutReader: reads XML layout files. It loads the file, takes the schema version
// from the root element's namespace, validates the document with the provider's validator of
// that version, chooses the format handler by the root element and lets it build the layouts.
// A layout read from PAGE keeps the host of the file's namespace (CDocumentLayout::
// GetNamespaceHost), whatever the version, so that a save writes the namespace other tools
// know the file by.
// PAGE files of a version newer than the newest the provider knows are read by the newest
// known rules, unvalidated, with a warning that names the version and what a save leaves out
// (ID_NEWER_VERSION); a file of a known version that holds elements the editor does not keep
// gets a warning that lists them, and the attributes it does not keep (ID_CONTENT_LEFT_OUT). A
// PAGE file of a version the provider does not list is read, unvalidated, by the oldest rules,
// with a warning that lists what those rules do not read (ID_UNKNOWN_VERSION).
//
// A reader is used by one thread at a time; it keeps the messages, validator and version of the
// last file until the next read.

#include "layoutfiles/DocLayoutReader.h"

#include "foundation/UniString.h"

#include <QByteArray>

#include <memory>
#include <utility>
#include <vector>

namespace Ostrel {

class CMsXmlNode;
class CPointList;
class CValidator;
class CXmlHandler;
class CXmlValidatorProvider;

class CMsXmlDocLayoutReader : public CDocLayoutReader
{
public:
    // provider: not owned, may be null (then nothing is validated and PAGE files are read by
    // the newest rules).
    explicit CMsXmlDocLayoutReader(CXmlValidatorProvider* provider);
    ~CMsXmlDocLayoutReader() override;
    CMsXmlDocLayoutReader(const CMsXmlDocLayoutReader&) = delete;
    CMsXmlDocLayoutReader& operator=(const CMsXmlDocLayoutReader&) = delete;

    // No exception leaves a read: whatever fails (memory included) ends as the error message
    // "Document not read" and no layout.
    // With more than one layout in the file the others are deleted and a warning says so.
    CDocumentLayout* ReadDocLayout(const char* file) override;
    std::vector<CDocumentLayout*> ReadDocLayouts(const char* file) override;
    CMessages& GetMessages() override { return m_Messages; }
    // Whether the last read gave no layout for want of memory.
    bool RanOutOfMemory() const { return m_OutOfMemory; }
    // Scales every outline and baseline of a layout that is not in pixels, and the page size,
    // to pixels; the unit is pixel afterwards. Nothing for null or a pixel layout.
    void PostProcessLayout(CDocumentLayout* layout, double resolutionX,
                           double resolutionY) override;
    // The text that lists the objects lying outside the page, or null when all lie inside.
    std::unique_ptr<CUniString> CheckPolygons(CDocumentLayout* layout, const CUniString& fileName);

protected:
    // The handler for the document's root element, or null when no handler takes it. The
    // handler appends its messages to GetMessages().
    virtual std::unique_ptr<CXmlHandler> CreateHandler(CMsXmlNode* root,
                                                       const CUniString& fileName);

private:
    // Loads, validates and hands the document to its handler; appends what it makes to
    // layouts, which the caller frees when this throws.
    // path: the file's name as the system's bytes.
    void ReadLayouts(const CUniString& fileName, const QByteArray& path,
                     std::vector<CDocumentLayout*>& layouts);
    // The error "Document not read", for the reason given.
    void AddNotRead(const CUniString& reason, const CUniString& fileName);
    static CUniString ExtractSchemaVersion(CMsXmlNode* root);
    // Adds the warning that tells what a save of the document leaves out; for a newer or an
    // unknown version also that Save asks for a new file.
    void ReportLeftOut(const std::vector<std::pair<CUniString, int>>& leftOut,
                       const CUniString& fileName, bool newerVersion, bool unknownVersion);
    // Whether version names a PAGE schema newer than every one the provider lists.
    bool IsNewerPageVersion(CMsXmlNode* root, const CUniString& version);
    // The factors from the file's unit to pixels, the page's size in the file's unit (below 0
    // when not known) and that size in pixels.
    struct ScaledPage
    {
        double factorX = 0;
        double factorY = 0;
        int width = -1;
        int height = -1;
        int scaledWidth = -1;
        int scaledHeight = -1;
    };
    static void ScalePolygon(CPointList* outline, const ScaledPage& page);

    CValidator* m_Validator = nullptr;
    CXmlValidatorProvider* m_ValidatorProvider;
    CMessages m_Messages;
    bool m_OutOfMemory = false;
    CUniString m_SchemaVersion;
    int m_VersionNumber = 0;
};

} // namespace Ostrel
