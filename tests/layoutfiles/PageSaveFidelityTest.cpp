// Open and save without an edit, then compare the saved file with the original XML itself: every
// text equals the original's main (lowest-indexed) text with its line breaks, every outline the
// original's points, every attribute that the written version's schema holds (the
// image reference among them) the original's value; for what the saved file lacks, the reader's
// warning names each element with its count. Fixtures: files in the shape of other tools' files of
// each PAGE version, with prefixed and foreign-host namespaces.

#include "LayoutDump.h"

#include "geometry/RegionPointList.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"

#include "support/TempFolder.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

using XmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// A file that cannot be opened gives zero bytes, from which libxml2 makes no document, so the
// result is null just as for XML that does not parse. The deleter travels with the pointer and
// frees the whole tree, so node pointers must not outlive it.
XmlDoc Load(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return XmlDoc(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET),
                  &xmlFreeDoc);
}

// libxml2 keeps the prefix apart from the name, so an element written with a namespace prefix
// compares equal to one without. That lets files with prefixed namespaces be compared with saved
// ones.
std::string Name(xmlNodePtr node)
{
    return reinterpret_cast<const char*>(node->name);
}

// The attribute without namespace, or null when absent.
const char* Attribute(xmlNodePtr node, const char* name)
{
    // The cast works because attributes and nodes in libxml2 begin with the same fields.
    // Attributes with a prefix, such as the schema location, are passed over. The result points
    // into the tree and is valid as long as the document is.
    for (xmlAttrPtr a = node->properties; a; a = a->next)
        if (!a->ns && Name(reinterpret_cast<xmlNodePtr>(a)) == name && a->children)
            return reinterpret_cast<const char*>(a->children->content);
    return nullptr;
}

// Leaves out the white space and comments between elements, so indentation does not affect a
// comparison. The order is that of the document, and the node must not be null.
std::vector<xmlNodePtr> Children(xmlNodePtr node)
{
    std::vector<xmlNodePtr> children;
    for (xmlNodePtr child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            children.push_back(child);
    return children;
}

// Looks one level down and gives the first match, or null when there is none.
xmlNodePtr Child(xmlNodePtr node, const std::string& name)
{
    for (xmlNodePtr child : Children(node))
        if (Name(child) == name)
            return child;
    return nullptr;
}

// A null node gives an empty text, so callers can pass on the result of Child unchecked; a missing
// element then compares equal to an empty one.
std::string Text(xmlNodePtr node)
{
    if (!node)
        return "";
    // libxml2 joins the text and CDATA of the node and its descendants in a new buffer, which the
    // caller must release with xmlFree once it is copied.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// The attributes each element may carry under the written version's schema, read from the
// schema itself: element name -> type -> its attributes and those of its base types.
class SchemaAttributes
{
public:
    // The maps are filled once here with copies of the names, and Of only reads them.
    explicit SchemaAttributes(const std::string& xsd) : m_Doc(Load(xsd))
    {
        Collect(xmlDocGetRootElement(m_Doc.get()));
    }

    // Follows the chain of base types and joins their attributes: for an element of type A that
    // extends B, first those of A and then those of B. An element the schema does not declare with
    // a named type gives an empty set, and Compare then checks none of its attributes.
    std::set<std::string> Of(const std::string& element) const
    {
        std::set<std::string> names;
        auto type = m_ElementTypes.find(element);
        for (std::string t = type == m_ElementTypes.end() ? "" : type->second; !t.empty();) {
            auto found = m_Types.find(t);
            // The chain ends here at a type for which neither attributes nor a base were
            // collected, such as a built-in type of XML Schema.
            if (found == m_Types.end())
                break;
            names.insert(found->second.attributes.begin(), found->second.attributes.end());
            t = found->second.base;
        }
        return names;
    }

private:
    // An empty base ends the walk in Of.
    struct Type
    {
        std::set<std::string> attributes;
        std::string base;
    };

    // Drops a namespace prefix: in "pc:PageType" the colon is at 2, so the text from 3 on is
    // "PageType". Without a colon find gives npos, and npos + 1 wraps to 0, which keeps the whole
    // text. Null gives an empty text.
    static std::string Local(const char* qualified)
    {
        const std::string text = qualified ? qualified : "";
        return text.substr(text.find(':') + 1);
    }

    // Walks the schema tree from top to bottom. The second argument is the named complex type that
    // encloses the node, and is empty outside of one.
    void Collect(xmlNodePtr node, const std::string& type = "")
    {
        for (xmlNodePtr child : Children(node)) {
            const std::string name = Name(child);
            // Starts as the enclosing type, so attributes inside sequences, extensions or an
            // unnamed complex type count for the nearest named type around them.
            std::string inner = type;
            // Of several element declarations with the same name the first one sets the type,
            // since emplace does not replace an entry. An attribute declared outside a named
            // complex type is left out.
            if (name == "complexType" && Attribute(child, "name"))
                inner = Attribute(child, "name");
            else if (name == "element" && Attribute(child, "name") && Attribute(child, "type"))
                m_ElementTypes.emplace(Attribute(child, "name"), Local(Attribute(child, "type")));
            else if (name == "attribute" && !type.empty() && Attribute(child, "name"))
                m_Types[type].attributes.insert(Attribute(child, "name"));
            else if (name == "extension" && !type.empty())
                m_Types[type].base = Local(Attribute(child, "base"));
            // The new type applies from the next level on, which is where the attributes of a
            // complex type are.
            Collect(child, inner);
        }
    }

    XmlDoc m_Doc;
    // The types are stored without their prefix, as Local gives them, so that they match the plain
    // names that key m_Types.
    std::map<std::string, std::string> m_ElementTypes;
    std::map<std::string, Type> m_Types;
};

// Values compare by meaning: numbers by value, booleans in either spelling.
bool SameValue(const std::string& original, const std::string& saved)
{
    // Needed for pairs such as "1" and "true": the second is no number, so the test of numbers
    // below does not apply, and both become "true" here.
    const auto normal = [](const std::string& value) {
        return value == "1" ? std::string("true") : value == "0" ? std::string("false") : value;
    };
    bool okOriginal = false;
    bool okSaved = false;
    const double a = QString::fromStdString(original).toDouble(&okOriginal);
    const double b = QString::fromStdString(saved).toDouble(&okSaved);
    // The tolerance accepts another spelling of a number, such as "0.50000" for "0.5". A
    // difference below a millionth passes here; PageSaveRealNumbers compares without tolerance.
    if (okOriginal && okSaved)
        return std::abs(a - b) < 1e-6;
    return normal(original) == normal(saved);
}

// The outline of a "Coords" or "Baseline" element of any version, point by point: a save writes
// back the points it read.
std::string Outline(xmlNodePtr coords)
{
    // Both ways of writing an outline go into one list, a "points" attribute or "Point" child
    // elements, so outlines of different versions can be compared as the same text.
    CRegionPointList list;
    if (const char* points = Attribute(coords, "points")) {
        // For "1,1 90,1" the split at the blank gives two pairs, and the sections before and after
        // each comma give the points (1,1) and (90,1).
        for (const QString& pair : QString::fromUtf8(points).split(QLatin1Char(' ')))
            list.AddPoint(pair.section(QLatin1Char(','), 0, 0).toInt(),
                          pair.section(QLatin1Char(','), 1, 1).toInt());
    }
    for (xmlNodePtr point : Children(coords))
        if (Name(point) == "Point")
            list.AddPoint(std::stoi(Attribute(point, "x")), std::stoi(Attribute(point, "y")));
    return LayoutDump::Points(&list);
}

// The "TextEquiv" child with the lowest index; without indices the first.
xmlNodePtr MainTextEquiv(xmlNodePtr node)
{
    // Stays null when the node has no "TextEquiv", which CompareTexts takes as nothing to compare.
    xmlNodePtr main = nullptr;
    long long best = 0;
    for (xmlNodePtr child : Children(node)) {
        if (Name(child) != "TextEquiv")
            continue;
        const char* index = Attribute(child, "index");
        // A missing index ranks as 2 to the power of 62, behind practical indices. With the
        // indices 2, 0 and none the second child is chosen.
        const long long rank = index ? std::stoll(index) : (1LL << 62);
        // The first child is taken whatever its rank, and the strict comparison then keeps the
        // earlier of two equal ranks. Without indices that is the first child.
        if (!main || rank < best) {
            main = child;
            best = rank;
        }
    }
    return main;
}

// Walks the original and the saved tree together. A value that changed fails a check at once,
// while an element with no counterpart is only counted, because a save may leave elements out as
// long as the reader's warning names them.
class Comparison
{
public:
    // Holds a reference, so the schema object must outlive the comparison.
    explicit Comparison(const SchemaAttributes& schema) : m_Schema(schema) {}

    // Compares the element pair and their subtrees; counts what the saved element lacks.
    void Compare(xmlNodePtr original, xmlNodePtr saved, const std::string& where)
    {
        const std::string name = Name(original);
        // The set comes from the schema of the written version, not from that of the original. An
        // attribute which that schema lacks is passed over below and does not count as missing.
        const std::set<std::string> known = m_Schema.Of(name);
        for (xmlAttrPtr a = original->properties; a; a = a->next) {
            const std::string attribute = Name(reinterpret_cast<xmlNodePtr>(a));
            // Indices are renumbered from 0 in the same order.
            if (a->ns || !known.count(attribute) || attribute == "index")
                continue;
            // Null when the save lost the attribute. The check below tests the pointer first, so
            // SameValue never gets a null.
            const char* savedValue = Attribute(saved, attribute.c_str());
            EXPECT_TRUE(savedValue && SameValue(Attribute(original, attribute.c_str()), savedValue))
                << where << " @" << attribute << ": " << Attribute(original, attribute.c_str())
                << " became " << (savedValue ? savedValue : "(none)");
        }
        // Only elements without child elements have their text compared here, since Text joins
        // what is below a node and would repeat the same difference at each level above it. The
        // last change is left out because a save sets it anew.
        if (Children(original).empty() && name != "LastChange") {
            EXPECT_EQ(Text(saved), Text(original)) << where;
        }

        // Outlines are compared as points and not as attributes or children, because the original
        // may use "Point" elements where the saved file has a "points" attribute.
        for (const char* outline : {"Coords", "Baseline"})
            if (xmlNodePtr coords = Child(original, outline)) {
                // A lost outline becomes "none" and fails the check against the original's points.
                xmlNodePtr savedCoords = Child(saved, outline);
                EXPECT_EQ(savedCoords ? Outline(savedCoords) : "none", Outline(coords))
                    << where << "/" << outline;
            }
        // Texts have their own comparison, and CompareChildren skips them, so that alternatives
        // are counted once and not paired by position.
        CompareTexts(original, saved, where);
        CompareChildren(original, saved, where);
    }

    const std::map<std::string, int>& Missing() const { return m_Missing; }

private:
    // Compares the main text of the original with the first "TextEquiv" of the saved element, and
    // counts the other texts of the original as left out.
    void CompareTexts(xmlNodePtr original, xmlNodePtr saved, const std::string& where)
    {
        xmlNodePtr main = MainTextEquiv(original);
        if (!main)
            return;
        xmlNodePtr savedEquiv = Child(saved, "TextEquiv");
        // Text takes the null of a missing part as an empty text, so a part that neither file has
        // compares equal.
        for (const char* part : {"Unicode", "PlainText"})
            EXPECT_EQ(Text(savedEquiv ? Child(savedEquiv, part) : nullptr), Text(Child(main, part)))
                << where << "/TextEquiv/" << part;
        // A confidence is required in the saved file only where the main text of the original has
        // one.
        if (const char* conf = Attribute(main, "conf")) {
            const char* savedConf = savedEquiv ? Attribute(savedEquiv, "conf") : nullptr;
            EXPECT_TRUE(savedConf && SameValue(conf, savedConf)) << where << " conf";
        }
        // Starts at -1 to leave out the main text: with three "TextEquiv" children the sum is 2.
        int alternatives = -1;
        for (xmlNodePtr child : Children(original))
            alternatives += Name(child) == "TextEquiv";
        // The condition keeps an entry with a count of 0 out of the map, which would make it
        // differ from the list in the warning.
        if (alternatives > 0)
            m_Missing["TextEquiv"] += alternatives;
    }

    // The key that pairs a child with its saved counterpart among those of the same name.
    static std::string Key(xmlNodePtr child, int position)
    {
        // The child of the reading order is paired by its place, so it is found and compared even
        // if the save gave it another id.
        if (Name(child->parent) == "ReadingOrder")
            return "#" + std::to_string(position);
        // The id comes first, then the region a reference points to, and the position if there is
        // neither. An XML id cannot begin with "#", so a position such as "#0" does not clash with
        // one.
        for (const char* name : {"id", "regionRef"})
            if (const char* value = Attribute(child, name))
                return value;
        return "#" + std::to_string(position);
    }

    static std::string MappedName(xmlNodePtr child)
    {
        // The two ends of a relation have the one name "RegionRef" in the written version. Mapping
        // both names lets them be paired with the saved elements and share one count of positions.
        const std::string name = Name(child);
        return name == "SourceRegionRef" || name == "TargetRegionRef" ? "RegionRef" : name;
    }

    void CompareChildren(xmlNodePtr original, xmlNodePtr saved, const std::string& where)
    {
        // The saved children by mapped name and then by key. Searching by key means that a changed
        // order of elements does not fail the comparison, except for those paired by position.
        std::map<std::string, std::map<std::string, xmlNodePtr>> savedByName;
        std::map<std::string, int> positions;
        for (xmlNodePtr child : Children(saved)) {
            const std::string name = MappedName(child);
            // The position advances for each child of the name, also for one keyed by its id, so
            // "#2" means the third child of that name in both files. Of two children with the same
            // key the later one stays.
            savedByName[name][Key(child, positions[name]++)] = child;
        }
        // The original's children have to be counted from 0 again, or their positions would not
        // match the saved ones.
        positions.clear();
        for (xmlNodePtr child : Children(original)) {
            const std::string name = MappedName(child);
            // Compare has already dealt with texts and outlines, and Outline reads the "Point"
            // elements.
            if (name == "TextEquiv" || name == "Coords" || name == "Baseline" || name == "Point")
                continue;
            const std::string key = Key(child, positions[name]++);
            // For a name that the saved file lacks, this makes an empty map, in which the search
            // finds nothing.
            auto found = savedByName[name].find(key);
            if (found == savedByName[name].end()) {
                // Counted under the name in the original and not the mapped one. The walk does not
                // go into the lost element, so what it contained adds nothing to the counts.
                ++m_Missing[Name(child)];
                continue;
            }
            // The path grows with each level for the failure messages: from "PcGts" to
            // "PcGts/Page[#0]" and then to "PcGts/Page[#0]/TextRegion[r1]".
            Compare(child, found->second, where + "/" + name + "[" + key + "]");
        }
    }

    const SchemaAttributes& m_Schema;
    // Holds just the names with at least one loss, so that it can be compared directly with the
    // map made from the warning.
    std::map<std::string, int> m_Missing;
};

// The "  <name> (<count>)" lines of the reader's warning about what a save leaves out.
std::map<std::string, int> ListedInWarning(CMessages& messages)
{
    // A line "  TextEquiv (3)" becomes the entry TextEquiv with 3. The multiline option lets ^ and
    // $ match at each line of the description; without it they would match only at its ends.
    std::map<std::string, int> listed;
    static const QRegularExpression line(QStringLiteral("^  (\\S+) \\((\\d+)\\)$"),
                                         QRegularExpression::MultilineOption);
    for (int i = 0; i < messages.GetSize(); ++i) {
        CMessage* message = messages.GetMessage(i);
        // Of the reader's messages these two kinds carry the list; lines of other messages must
        // not get into the comparison.
        if (message->m_Id != CMessage::ID_NEWER_VERSION
            && message->m_Id != CMessage::ID_CONTENT_LEFT_OUT)
            continue;
        auto matches = line.globalMatch(message->GetDescription());
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            listed[match.captured(1).toStdString()] = match.captured(2).toInt();
        }
    }
    return listed;
}

// One run of the test: the fixture with what the reader and the writer are expected to report
// about it.
struct Fixture
{
    const char* file;
    // The reader's message ids.
    const char* messages;
    // The references the save leaves out because they name no object.
    std::size_t omissions;
};

class PageSaveFidelityTest : public ::testing::TestWithParam<Fixture>
{
};

} // namespace

TEST_P(PageSaveFidelityTest, SavedFileKeepsWhatWasReadAndTheWarningListsTheRest)
{
    const std::string original =
        std::string(OSTREL_TEST_DATA_DIR) + "/layoutfiles/fidelity/" + GetParam().file;
    CMsXmlDocLayoutReader reader(&LayoutDump::Provider());
    std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(original.c_str()));
    ASSERT_NE(layout, nullptr)
        << reader.GetMessages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
    // The ids come as one text, so an empty expectation means that the reader gave no message.
    EXPECT_EQ(LayoutDump::MessageIds(reader.GetMessages()), GetParam().messages);

    TestSupport::TempFolder files;
    const std::string saved = files.Path("saved.xml");
    CMsXmlDocLayoutWriter writer(LayoutDump::Provider().GetLatestValidator());
    ASSERT_TRUE(writer.WriteDocLayout(layout.get(), saved.c_str(), true))
        << writer.GetErrorMsg().toStdString();
    EXPECT_EQ(writer.GetOmissions().size(), GetParam().omissions);

    // Both files are parsed here with libxml2 and not with the project's reader. An error in the
    // reader that the writer happens to undo, or the reverse, thus cannot hide behind a comparison
    // of two layouts.
    XmlDoc before = Load(original);
    XmlDoc after = Load(saved);
    ASSERT_TRUE(before && after);
    // The schema of the written version serves for each fixture, and is declared before the
    // comparison that refers to it.
    const SchemaAttributes schema(OSTREL_PROGRAM_DIR "/schema/2013-07-15/pagecontent.xsd");
    Comparison comparison(schema);
    comparison.Compare(xmlDocGetRootElement(before.get()), xmlDocGetRootElement(after.get()),
                       "PcGts");
    // This has to follow Compare, which fills the map. Equal maps mean that the warning names each
    // lost element with the right count and none that was kept.
    EXPECT_EQ(ListedInWarning(reader.GetMessages()), comparison.Missing());
}

INSTANTIATE_TEST_SUITE_P(EveryVersion, PageSaveFidelityTest,
                         ::testing::Values(Fixture{"page-2010-03-19.xml", "10001", 0},
                                           Fixture{"page-2013-07-15.xml", "", 0},
                                           Fixture{"page-2017-07-15.xml", "10021", 0},
                                           Fixture{"page-2018-07-15.xml", "10021", 0},
                                           Fixture{"page-2019-07-15.xml", "10021", 1}),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             // GoogleTest allows only letters, digits and underscores in such a
                             // name, so "page-2010-03-19.xml" becomes "page_2010_03_19_xml".
                             std::string name = info.param.file;
                             for (char& c : name)
                                 if (c == '-' || c == '.')
                                     c = '_';
                             return name;
                         });

// Texts hold CR LF in the model; the file gets back LF, or CR LF where the file had written it.
TEST(PageSaveLineBreaks, TheFileGetsBackTheLineBreaksItHad)
{
    TestSupport::TempFolder files;
    // A carriage return must be written as "&#13;", because an XML parser turns a literal CR LF
    // into a line feed alone before the reader sees it.
    for (const std::string& written : {std::string("one\ntwo"), std::string("one&#13;\ntwo")}) {
        const std::string original = files.Write(
            "breaks.xml",
            "<PcGts xmlns=\"http://schema.example.org/PAGE/gts/pagecontent/2013-07-15\">"
            "<Metadata><Creator/><Created>2020-01-01T00:00:00</Created>"
            "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>"
            "<Page imageFilename=\"a.tif\" imageWidth=\"100\" imageHeight=\"100\">"
            "<TextRegion id=\"r\"><Coords points=\"1,1 90,1 90,90 1,90\"/><TextEquiv><Unicode>"
                + written + "</Unicode></TextEquiv></TextRegion></Page></PcGts>");
        CMsXmlDocLayoutReader reader(&LayoutDump::Provider());
        std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(original.c_str()));
        ASSERT_NE(layout, nullptr);
        auto* info = dynamic_cast<CTextRegionInfo*>(layout->GetRegion(0)->GetRegionInfo());
        ASSERT_NE(info, nullptr);
        // Holds for both spellings, so the model's text alone does not tell which line break the
        // file had.
        EXPECT_EQ(info->GetTextUnicode().toStdString(), "one\r\ntwo");
        const std::string saved = files.Path("saved.xml");
        CMsXmlDocLayoutWriter writer(LayoutDump::Provider().GetLatestValidator());
        ASSERT_TRUE(writer.WriteDocLayout(layout.get(), saved.c_str(), true));
        QFile file(QString::fromStdString(saved));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The raw bytes are searched, so the spelling counts too. The two texts cannot be mistaken
        // for each other: "one&#13;\ntwo" does not contain "one\ntwo".
        EXPECT_TRUE(file.readAll().contains(QByteArray::fromStdString(written))) << written;
    }
}

// One file whose texts wrote their line breaks each in its own way: a save gives every text
// back its own, whatever the others wrote, also from a copy of the layout (an undo restores one).
// A text changed here follows the file: CR LF, as one of its texts had; changed back, it is the
// text as read again.
TEST(PageSaveLineBreaks, EachTextGetsBackItsOwnLineBreaks)
{
    // The two entries of r3 stand next to each other because they go into one "TextEquiv", with
    // "PlainText" first. r4 and r5 differ in nothing but their line breaks, and r6 has a carriage
    // return without a line feed and ends with a line break.
    const struct
    {
        const char* id;
        const char* element;
        std::string written;
    } texts[] = {
        {"r1", "Unicode", "one&#13;\ntwo"},
        {"r2", "Unicode", "three\nfour"},
        {"r3", "PlainText", "mixed&#13;\nplain\ntext"},
        {"r3", "Unicode", "mixed\nunicode&#13;\ntext"},
        {"r4", "Unicode", "same\ntext"},
        {"r5", "Unicode", "same&#13;\ntext"},
        {"r6", "Unicode", "lone&#13;cr\n"},
    };
    std::string regions;
    for (const auto& text : texts) {
        // A new region, which first closes the one before, is opened only when the id has not been
        // seen. The second r3 entry finds "r3" in quotes and just adds its element. The last
        // region is closed in the document text below.
        if (regions.empty()
            || regions.find(std::string("\"") + text.id + "\"") == std::string::npos)
            regions += std::string(regions.empty() ? "" : "</TextEquiv></TextRegion>")
                       + "<TextRegion id=\"" + text.id
                       + "\"><Coords points=\"1,1 90,1 90,90 1,90\"/><TextEquiv>";
        regions += std::string("<") + text.element + ">" + text.written + "</" + text.element + ">";
    }
    TestSupport::TempFolder files;
    const std::string original = files.Write(
        "breaks.xml",
        "<PcGts xmlns=\"http://schema.example.org/PAGE/gts/pagecontent/2013-07-15\">"
        "<Metadata><Creator/><Created>2020-01-01T00:00:00</Created>"
        "<LastChange>2020-01-01T00:00:00</LastChange><Comments>note\nmore</Comments></Metadata>"
        "<Page imageFilename=\"a.tif\" imageWidth=\"100\" imageHeight=\"100\">"
            + regions + "</TextEquiv></TextRegion></Page></PcGts>");
    CMsXmlDocLayoutReader reader(&LayoutDump::Provider());
    std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(original.c_str()));
    ASSERT_NE(layout, nullptr);
    // Gives the bytes of the saved file unparsed, or an empty text when it cannot be opened, in
    // which the searches below find nothing. Each call replaces the file of the last one.
    const auto save = [&files](CDocumentLayout* saved) {
        const std::string path = files.Path("saved.xml");
        CMsXmlDocLayoutWriter writer(LayoutDump::Provider().GetLatestValidator());
        EXPECT_TRUE(writer.WriteDocLayout(saved, path.c_str(), true));
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    // The tags pin both ends of a text, so a match means the whole text and also covers the line
    // break at the end of r6.
    const auto element = [](const char* name, const std::string& text) {
        return std::string("<") + name + ">" + text + "</" + name + ">";
    };

    std::string saved = save(layout.get());
    for (const auto& text : texts)
        EXPECT_NE(saved.find(element(text.element, text.written)), std::string::npos)
            << text.id << " " << text.written;
    EXPECT_NE(saved.find(element("Comments", "note\nmore")), std::string::npos);

    // The copy must carry the line breaks along with the texts, as the model's own text does not
    // hold the difference.
    std::unique_ptr<CDocumentLayout> copy(layout->Clone());
    saved = save(copy.get());
    EXPECT_NE(saved.find(element("Unicode", "one&#13;\ntwo")), std::string::npos);
    EXPECT_NE(saved.find(element("Unicode", "three\nfour")), std::string::npos);

    // Regions count from 0 in the order of the file, so 1 is r2.
    auto* r2 = dynamic_cast<CTextRegionInfo*>(layout->GetRegion(1)->GetRegionInfo());
    ASSERT_NE(r2, nullptr);
    // The file had a line feed alone here; the two changes below depend on the model holding CR
    // LF.
    ASSERT_EQ(r2->GetTextUnicode().toStdString(), "three\r\nfour");
    r2->SetTextUnicode(CUniString("three\r\nfour\r\nfive"));
    EXPECT_NE(save(layout.get()).find(element("Unicode", "three&#13;\nfour&#13;\nfive")),
              std::string::npos);
    // The model again has the very text that was read, and the expected file has "three\nfour":
    // the change in between must not have lost the line breaks of the file.
    r2->SetTextUnicode(CUniString("three\r\nfour"));
    EXPECT_NE(save(layout.get()).find(element("Unicode", "three\nfour")), std::string::npos);
}

// Real attributes may hold "NaN", "INF" and "-INF", which the schema accepts: they are read and
// saved back as written, so that a page with one of them can still be saved.
TEST(PageSaveNonFiniteNumbers, TheFileGetsBackTheValuesItHad)
{
    TestSupport::TempFolder files;
    // The special values are spread over the page, two kinds of region and a text style, each of
    // which has to pass them through reading and writing.
    const std::string original = files.Write(
        "special.xml",
        "<PcGts xmlns=\"http://schema.example.org/PAGE/gts/pagecontent/2013-07-15\">"
        "<Metadata><Creator/><Created>2020-01-01T00:00:00</Created>"
        "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>"
        "<Page imageFilename=\"a.tif\" imageWidth=\"100\" imageHeight=\"100\" "
        "imageXResolution=\"NaN\" imageYResolution=\"INF\">"
        "<TextRegion id=\"r\" orientation=\"-INF\" readingOrientation=\"NaN\">"
        "<Coords points=\"1,1 40,1 40,40 1,40\"/><TextStyle fontSize=\"INF\"/></TextRegion>"
        "<ImageRegion id=\"i\" orientation=\"NaN\"><Coords points=\"50,50 90,50 90,90 50,90\"/>"
        "</ImageRegion></Page></PcGts>");
    CMsXmlDocLayoutReader reader(&LayoutDump::Provider());
    std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(original.c_str()));
    ASSERT_NE(layout, nullptr)
        << reader.GetMessages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
    const std::string saved = files.Path("saved.xml");
    CMsXmlDocLayoutWriter writer(LayoutDump::Provider().GetLatestValidator());
    // Declared outside the check, and it stays false if the writer throws, so the ASSERT below
    // then ends the test before the file is loaded.
    bool written = false;
    EXPECT_NO_THROW(written = writer.WriteDocLayout(layout.get(), saved.c_str(), true));
    ASSERT_TRUE(written) << writer.GetErrorMsg().toStdString();

    XmlDoc after = Load(saved);
    ASSERT_TRUE(after);
    const xmlNodePtr page = Child(xmlDocGetRootElement(after.get()), "Page");
    ASSERT_NE(page, nullptr);
    const xmlNodePtr text = Child(page, "TextRegion");
    const xmlNodePtr image = Child(page, "ImageRegion");
    ASSERT_TRUE(text && image);
    // The expected values are texts because NaN is not equal to itself as a number.
    const struct
    {
        xmlNodePtr element;
        const char* attribute;
        const char* value;
    } expected[] = {
        {page, "imageXResolution", "NaN"},
        {page, "imageYResolution", "INF"},
        {text, "orientation", "-INF"},
        {text, "readingOrientation", "NaN"},
        {Child(text, "TextStyle"), "fontSize", "INF"},
        {image, "orientation", "NaN"},
    };
    for (const auto& e : expected) {
        // The "TextStyle" child is looked up in the table without a check, so its absence is
        // caught here.
        ASSERT_NE(e.element, nullptr) << e.attribute;
        // EXPECT_STREQ accepts null pointers, so a missing attribute fails the check and does not
        // crash the test.
        EXPECT_STREQ(Attribute(e.element, e.attribute), e.value) << e.attribute;
    }
}

// Reals come back as the same numbers, whatever their decimals; those with at most five are
// written with five, as before.
TEST(PageSaveRealNumbers, TheFileGetsBackTheValuesItHad)
{
    // The cases lie on both sides of five decimals: "0.5" is filled up to "0.50000", "0.98765"
    // fits exactly, and "0.987654" needs a sixth. Where the last column is null the spelling is
    // open, but the value must still match exactly.
    const struct
    {
        const char* text;
        double value;
        const char* saved; // null: any text that reads back as the value
    } cases[] = {
        {"0.5", 0.5, "0.50000"},
        {"0.98765", 0.98765, "0.98765"},
        {"0.987654", 0.987654, "0.987654"},
        {"0.000004", 0.000004, "0.000004"},
        {"1E-9", 1e-9, nullptr},
        {"0.30000000000000004", 0.1 + 0.2, nullptr},
        {"12345.678901", 12345.678901, "12345.678901"},
    };
    std::string regions;
    for (const auto& c : cases) {
        // A confidence goes up to 1, so 12345.678901 is tested as an orientation alone.
        const std::string conf = c.value <= 1 ? std::string(" conf=\"") + c.text + "\"" : "";
        // The loop variable refers to the element in the array, so the difference of addresses is
        // its index, and the ids run from r0 to r6.
        regions += std::string("<TextRegion id=\"r") + std::to_string(&c - cases)
                   + "\" orientation=\"" + c.text + "\"><Coords points=\"1,1 90,1 90,90 1,90\"/>"
                   + "<TextEquiv" + conf + "><Unicode>a</Unicode></TextEquiv></TextRegion>";
    }
    TestSupport::TempFolder files;
    const std::string original = files.Write(
        "reals.xml", "<PcGts xmlns=\"http://schema.example.org/PAGE/gts/pagecontent/2013-07-15\">"
                     "<Metadata><Creator/><Created>2020-01-01T00:00:00</Created>"
                     "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>"
                     "<Page imageFilename=\"a.tif\" imageWidth=\"100\" imageHeight=\"100\">"
                         + regions + "</Page></PcGts>");
    CMsXmlDocLayoutReader reader(&LayoutDump::Provider());
    std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(original.c_str()));
    ASSERT_NE(layout, nullptr);
    const std::string saved = files.Path("saved.xml");
    CMsXmlDocLayoutWriter writer(LayoutDump::Provider().GetLatestValidator());
    ASSERT_TRUE(writer.WriteDocLayout(layout.get(), saved.c_str(), true))
        << writer.GetErrorMsg().toStdString();

    XmlDoc after = Load(saved);
    ASSERT_TRUE(after);
    std::unique_ptr<CDocumentLayout> again(reader.ReadDocLayout(saved.c_str()));
    ASSERT_NE(again, nullptr);
    // The loop below takes the index of a case as the index of its region, so the counts must
    // match first.
    ASSERT_EQ(again->GetRegionCount(), int(std::size(cases)));
    // These are the page's child elements of whatever name. The check of the size makes sure that
    // nothing but the regions is among them, or the indices would be shifted.
    std::vector<xmlNodePtr> written = Children(Child(xmlDocGetRootElement(after.get()), "Page"));
    ASSERT_EQ(written.size(), std::size(cases));
    for (const auto& c : cases) {
        const int i = int(&c - cases);
        auto* info = dynamic_cast<CTextRegionInfo*>(again->GetRegion(i)->GetRegionInfo());
        ASSERT_NE(info, nullptr) << c.text;
        // Compared without tolerance: the saved text needs enough digits to give back the very
        // same double.
        EXPECT_EQ(info->GetOrientation(), c.value) << c.text;
        if (c.saved) {
            EXPECT_STREQ(Attribute(written[i], "orientation"), c.saved) << c.text;
        }
        if (c.value <= 1) {
            EXPECT_EQ(info->GetTextConfidence(), c.value) << c.text;
            // The confidence and the orientation were written from the same number, so both must
            // have the same text. This also applies the expected spelling above to the confidence.
            EXPECT_STREQ(Attribute(Child(written[i], "TextEquiv"), "conf"),
                         Attribute(written[i], "orientation"))
                << c.text;
        }
    }
}

// The creation time is written back as the file gave it, zone and fraction of a second included,
// until it is set again; the time of the last change is written in UTC, with its "Z".
TEST(PageSaveDates, TheCreationTimeIsWrittenAsReadAndTheLastChangeInUtc)
{
    TestSupport::TempFolder files;
    // Whole seconds with a "Z" at the end; a fraction or a numeric offset does not match.
    const QRegularExpression utc(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"));
    // The creation times cover an offset with a fraction, UTC with a fraction, no zone at all, and
    // a negative offset that moves the time into the next day in UTC.
    for (const char* created : {"2016-06-16T16:57:15.027+02:00", "2019-03-01T08:00:00.25Z",
                                "2010-02-03T04:05:06", "2013-07-15T23:59:59-05:00"}) {
        const std::string original = files.Write(
            "zoned.xml",
            std::string("<PcGts xmlns=\"http://schema.example.org/PAGE/gts/pagecontent/2013-07-15\">"
                        "<Metadata><Creator/><Created>")
                + created
                + "</Created><LastChange>2020-01-01T10:20:30+01:00</LastChange></Metadata>"
                  "<Page imageFilename=\"a.tif\" imageWidth=\"100\" imageHeight=\"100\"/>"
                  "</PcGts>");
        CMsXmlDocLayoutReader reader(&LayoutDump::Provider());
        std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(original.c_str()));
        ASSERT_NE(layout, nullptr) << created;
        // Kept to compare with the time read back from the saved file and to set it again below.
        const std::int64_t instant = layout->GetCreated();
        const std::string saved = files.Path("saved.xml");
        CMsXmlDocLayoutWriter writer(LayoutDump::Provider().GetLatestValidator());
        ASSERT_TRUE(writer.WriteDocLayout(layout.get(), saved.c_str(), true)) << created;
        XmlDoc after = Load(saved);
        ASSERT_TRUE(after);
        xmlNodePtr metadata = Child(xmlDocGetRootElement(after.get()), "Metadata");
        // Compared as text and not as a time, so the zone and the digits of the fraction must be
        // those of the file.
        EXPECT_EQ(Text(Child(metadata, "Created")), created);
        EXPECT_TRUE(utc.match(QString::fromStdString(Text(Child(metadata, "LastChange")))).hasMatch())
            << Text(Child(metadata, "LastChange"));

        // Read back, the time is the same instant; set again, it is written in UTC.
        std::unique_ptr<CDocumentLayout> again(reader.ReadDocLayout(saved.c_str()));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetCreated(), instant) << created;
        // The value is the one already held, yet setting it must end the use of the text from the
        // file.
        again->SetCreated(instant);
        ASSERT_TRUE(writer.WriteDocLayout(again.get(), saved.c_str(), true));
        // The assignment frees the earlier tree, and with it the node that "metadata" points to,
        // so the element is looked up again from the root.
        after = Load(saved);
        const std::string rewritten =
            Text(Child(Child(xmlDocGetRootElement(after.get()), "Metadata"), "Created"));
        // The expected text is made from whole seconds and so has no fraction. For the last case,
        // 23:59:59 at -05:00 is 04:59:59 in UTC on the following day.
        EXPECT_EQ(rewritten, QDateTime::fromSecsSinceEpoch(instant, Qt::UTC)
                                     .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                     .toStdString()
                                 + "Z");
    }
}

// Texts are saved back as they were read: a U+FEFF that begins a text, an attribute or the image
// name is a character of it, and white space that begins a text before a comment or a CDATA
// section is part of the text.
TEST(PageSaveTexts, TheFileGetsBackTheTextsItHad)
{
    // The three bytes of U+FEFF in UTF-8. At the start of a file they would be a byte order mark;
    // here they stand inside the document.
    const std::string bom = "\xEF\xBB\xBF";
    // The two columns differ where the file uses markup: a CDATA section or a comment need not
    // come back as such, but the text it stands in must.
    const struct
    {
        const char* name;
        std::string unicode;  // as written in the file
        std::string expected; // the text read back from the saved file
    } cases[] = {
        {"leading U+FEFF", bom + "word", bom + "word"},
        {"short text of a U+FEFF", bom + "a", bom + "a"},
        {"blank before CDATA", " <![CDATA[x<y]]>", " x<y"},
        {"blank before a comment", "  <!-- note -->z", "  z"},
    };
    for (const auto& c : cases) {
        TestSupport::TempFolder files;
        // The character also begins the image name and the "custom" attribute in each case, so
        // attributes are tested along with the text.
        const std::string original = files.Write(
            "texts.xml",
            "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\">"
            "<Metadata><Creator/><Created>2020-01-01T00:00:00</Created>"
            "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>"
            "<Page imageFilename=\""
                + bom
                + "a.tif\" imageWidth=\"100\" imageHeight=\"100\">"
                  "<TextRegion id=\"r\" custom=\""
                + bom + "note\"><Coords points=\"1,1 90,1 90,90 1,90\"/><TextEquiv><Unicode>"
                + c.unicode + "</Unicode></TextEquiv></TextRegion></Page></PcGts>");
        CMsXmlDocLayoutReader reader(&LayoutDump::Provider());
        std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(original.c_str()));
        ASSERT_NE(layout, nullptr) << c.name;
        const std::string saved = files.Path("saved.xml");
        CMsXmlDocLayoutWriter writer(LayoutDump::Provider().GetLatestValidator());
        ASSERT_TRUE(writer.WriteDocLayout(layout.get(), saved.c_str(), true)) << c.name;

        XmlDoc after = Load(saved);
        ASSERT_TRUE(after) << c.name;
        const xmlNodePtr page = Child(xmlDocGetRootElement(after.get()), "Page");
        ASSERT_NE(page, nullptr) << c.name;
        const xmlNodePtr region = Child(page, "TextRegion");
        ASSERT_NE(region, nullptr) << c.name;
        // Parsed content is compared, so the "<" of "x<y" may be saved in a CDATA section or as an
        // entity.
        EXPECT_EQ(Text(Child(Child(region, "TextEquiv"), "Unicode")), c.expected) << c.name;
        EXPECT_STREQ(Attribute(region, "custom"), (bom + "note").c_str()) << c.name;
        EXPECT_STREQ(Attribute(page, "imageFilename"), (bom + "a.tif").c_str()) << c.name;
    }
}
