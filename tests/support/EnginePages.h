#pragma once
// Test support: an OCR engine's XML page of many characters, large enough to run a reader out of
// memory under a bounded address space.

#include <string>

namespace TestSupport {

// One text block of one line holding `count` characters, each with its box.
inline std::string EnginePageOfCharacters(int count)
{
    std::string characters;
    for (int i = 0; i < count; ++i)
        characters += "<charParams l='" + std::to_string(i % 900) + "' t='10' r='"
                      + std::to_string(i % 900 + 5) + "' b='40'>a</charParams>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document xmlns=\"http://ocr.example.org/"
           "FineReader_xml/FineReader10-schema-v1.xml\" version=\"1.0\" producer=\"Engine 10\">\n"
           "<page width='1000' height='1000'><block blockType='Text'><region><rect l='0' t='0' "
           "r='1000' b='1000'/></region><text><par><line baseline='40' l='0' t='10' r='1000' "
           "b='40'><formatting lang='English'>"
           + characters + "</formatting></line></par></text></block></page></document>\n";
}

} // namespace TestSupport
