#include "kvr/ui/qt/dialogs/WidgetTreeDot.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/LogItem.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/param/FileFilter.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/stream/BufferedStream.h"
#include "kvr/base/stream/CharacterEncoder.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/os/ReplacementFile.h"
#include "kvr/ui/qt/dialogs/FileDialog.h"
#include "kvr/ui/qt/dialogs/MessageBox.h"
#include "kvr/ui/qt/Messages.h"

#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdint>

namespace kvr::ui::qt {

namespace {

constexpr char16_t lineEnd[] = u"\r\n";
constexpr std::uint32_t dotBufferSize = 4096;

std::u16string fromLatin1(const char* text)
{
    std::u16string result;
    // The cast to unsigned matters where char is signed: the byte 0xE9 would otherwise widen to
    // 0xFFE9 instead of 0x00E9.
    for (const char* c = text; *c; ++c)
        result.push_back(static_cast<unsigned char>(*c));
    return result;
}

// The count must not be negative, as the conversion to size_t would turn it into a huge length.
std::u16string indent(int count) { return std::u16string(static_cast<std::size_t>(count), u' '); }

std::u16string numberedId(const char16_t* prefix, int number)
{
    std::u16string id(prefix);
    // A number of 0 gives the bare prefix. The callers count up before they ask, so their ids
    // begin at "p1" and "c1".
    if (number != 0)
        id += fromLatin1(std::to_string(number).c_str());
    return id;
}

// "Label", or "Label\n\"name\"" (with the two-character escapes) when the object has a name.
std::u16string labelOf(const QObject& object)
{
    static constexpr char16_t toolkitPrefix[] = u"kvr::ui::qt::";
    std::u16string className = fromLatin1(object.metaObject()->className());
    // Just this namespace is cut off: "kvr::ui::qt::TabBar" becomes "TabBar", while classes from
    // elsewhere keep their full name.
    if (className.starts_with(toolkitPrefix))
        className.erase(0, std::char_traits<char16_t>::length(toolkitPrefix));
    std::u16string label = fromLatin1(toDotString(className).c_str());
    const std::u16string name = object.objectName().toStdU16String();
    // The name is escaped on its own before the surrounding \n and \" are added; escaping the
    // joined text would double their backslashes. A TabBar named tabs gives TabBar\n\"tabs\".
    if (!name.empty())
        label += u"\\n\\\"" + fromLatin1(toDotString(name).c_str()) + u"\\\"";
    return label;
}

// Holds what one graph needs across the recursion. The writer is kept by reference and must
// outlive this object. Ids are a letter and a number at most, so they go between quotes without
// escaping.
class DotWriter {
public:
    DotWriter(kvr::base::TextWriter& writer, bool nonWidgets) : writer_(writer), nonWidgets_(nonWidgets) {}

    void line(const std::u16string& text) { writer_.write(text + lineEnd); }

    void node(int indentation, const QObject& object, const std::u16string& id, const char16_t* style,
              int peripheries)
    {
        std::u16string text = indent(indentation) + u"\"" + id + u"\" [ label = \"" + labelOf(object) + u"\"";
        // Tests the raw class name, not the shortened label, so classes from outside the kvr
        // namespaces, such as Qt's own, turn grey. A QLabel with no object name comes out as "c1"
        // [ label = "QLabel", color = grey, fontcolor = grey ].
        if (!std::string_view(object.metaObject()->className()).starts_with("kvr::"))
            text += u", color = grey, fontcolor = grey";
        if (style)
            text += std::u16string(u", style = ") + style;
        // One outline is what Graphviz draws anyway, so it is left out. The start object gets
        // three, ancestor widgets two.
        if (peripheries != 1)
            text += u", peripheries = " + fromLatin1(std::to_string(peripheries).c_str());
        line(text + u" ];");
    }

    void edge(int indentation, const std::u16string& from, const std::u16string& to, const char16_t* style)
    {
        std::u16string text = indent(indentation) + u"\"" + from + u"\" -> \"" + to + u"\" [ label = \"\"";
        if (style)
            text += std::u16string(u", style = ") + style;
        line(text + u" ];");
    }

    void ancestors(int indentation, const QObject& object)
    {
        std::u16string previous = u"w";
        int counter = 0;
        for (const QObject* ancestor = object.parent(); ancestor; ancestor = ancestor->parent()) {
            const bool widget = ancestor->isWidgetType();
            // A skipped ancestor takes no number and leaves previous alone, so the next one shown
            // is linked straight to the last one written. Its parents are still visited, unlike
            // the children of a skipped object in descendants.
            if (!widget && !nonWidgets_)
                continue;
            const std::u16string id = numberedId(u"p", ++counter);
            const char16_t* style = widget ? nullptr : u"dotted";
            node(indentation, *ancestor, id, style, widget ? 2 : 1);
            // The walk goes upwards but the arrow still points from parent to child, as in
            // descendants.
            edge(indentation, id, previous, style);
            previous = id;
        }
    }

    void descendants(int indentation, const QObject& object, const std::u16string& parentId)
    {
        const QObjectList& children = object.children();
        const bool cluster = !children.isEmpty();
        int level = indentation;
        // Graphviz draws a box around a subgraph whose name begins with "cluster". The parent's id
        // is unique in the graph, so the box names are too. The same flag decides on the closing
        // brace at the end.
        if (cluster) {
            line(indent(indentation) + u"subgraph cluster_" + parentId + u" {");
            level = indentation + 2;
            line(indent(level) + u"label = \"" + fromLatin1(toDotString(fromLatin1(object.metaObject()->className())).c_str()) +
                 u"\";");
            line(indent(level) + u"color = white;");
            line(indent(level) + u"fontcolor = lightgrey;");
        }
        for (const QObject* child : children) {
            const bool widget = child->isWidgetType();
            if (!widget && !nonWidgets_)
                continue;
            // The counter is a member, so numbers stay unique across levels. If w has the children
            // A and C, and A has the child B, then A is c1, B is c2 and C is c3, and the box of c1
            // lies inside that of w.
            const std::u16string id = numberedId(u"c", ++descendantCounter_);
            const char16_t* style = widget ? nullptr : u"dotted";
            node(level, *child, id, style, 1);
            edge(level, parentId, id, style);
            descendants(level, *child, id);
        }
        if (cluster)
            line(indent(indentation) + u"}");
    }

private:
    kvr::base::TextWriter& writer_;
    const bool nonWidgets_;
    int descendantCounter_ = 0;
};

} // namespace

// Works through the UTF-16 units and yields ASCII alone, which is why callers may widen the result
// byte by byte. For example A&B "x" becomes A&#38;B \"x\".
std::string toDotString(const std::u16string& text)
{
    std::string result;
    result.reserve(text.size());
    auto reference = [&result](std::uint32_t codePoint) {
        result += "&#" + std::to_string(codePoint) + ";";
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'"' || c == u'\\') {
            result += '\\';
            // An ampersand is not escaped this way but written as a reference below, since
            // Graphviz would otherwise read text such as &lt; in a name as a character.
            result += static_cast<char>(c);
        } else if (c == u'&' || c < 0x20 || c == 0x7F) {
            reference(c);
        } else if (c < 0x80) {
            // The bounds test comes before the look at the next unit, so a high surrogate at the
            // end of the text falls through to the lone-surrogate case.
            result += static_cast<char>(c);
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Joins the two halves: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written as &#128512;. The low half is then skipped so that it is not taken for a
            // lone one.
            reference(0x10000 + ((static_cast<std::uint32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            reference(0xFFFD);
        } else {
            reference(c);
        }
    }
    return result;
}

void writeWidgetTreeDot(kvr::base::TextWriter& writer, QObject* object, bool ancestors, bool descendants,
                        bool nonWidgets)
{
    // A fresh DotWriter for each graph, so numbering starts again at c1. The object must not be
    // null.
    DotWriter dot(writer, nonWidgets);
    dot.line(u"digraph widget {");
    // Lays the graph out from left to right: with arrows from parent to child, ancestors stand
    // left of "w" and descendants right.
    dot.line(u"  graph [ rankdir = LR ];");
    dot.node(2, *object, u"w", nullptr, 3);
    if (ancestors)
        dot.ancestors(2, *object);
    if (descendants)
        dot.descendants(2, *object, u"w");
    dot.line(u"}");
}

void writeWidgetTreeDotFile(const kvr::os::WindowsPath& path, QObject* object)
{
    kvr::base::SmartPointer<kvr::os::ReplacementFile> file(new kvr::os::ReplacementFile(path));
    kvr::base::SmartPointer<kvr::base::BufferedStream> stream(
        new kvr::base::BufferedStream(file.getValidBody(), dotBufferSize, false));
    kvr::base::SmartPointer<kvr::base::TextWriter> writer(
        new kvr::base::TextWriter(stream.getValidBody(), new kvr::base::Ascii7BitEncoder(0)));
    // If this throws, close() is not reached and the target is not replaced.
    writeWidgetTreeDot(*writer.getValidBody(), object, true, true, true);
    // Passes the buffered bytes on and renames the complete file over the target.
    stream->close();
}

void dumpWidgetTreeDot(QWidget* widget, kvr::os::WindowsPath& directory, const std::u16string& filterDescription,
                       QWidget* parent)
{
    kvr::base::FileFilter filter;
    filter.addFilter(filterDescription, u"*.dot");
    const std::u16string caption = kvr::tr(kvr::devText(u"Save DOT Dump"));
    const kvr::os::WindowsPath path = FileDialog::saveAsDialog(directory, filter, 0, parent, caption, true);
    // An empty path means no file was chosen; the caller's directory is left as it was.
    if (path.isEmpty())
        return;
    // Set before writing, so the directory is remembered even when the dump fails.
    directory.setToDirectoryOf(path);
    try {
        writeWidgetTreeDotFile(path, widget);
    } catch (const kvr::Exception& error) {
        Log::write(LogItem(error, LogText(&cat::MSG_WidgetTreeNotWritten, markDeveloperText(path.toWString())),
                           KVR_SITE(cat::FNC_dumpWidgetTreeDot, cat::CLS_GLOBAL), LogTypeError));
        const std::u16string text =
            StringConverter::formatString(kvr::tr(u"The widget tree could not be written to '%1'."), path.toWString());
        // The reason is joined on after formatting, so a percent sign in it is not taken for a
        // placeholder.
        MessageBox::exclamation(text + u"\n\n" + error.getReason(), MessageBox::Ok, 0, 0, parent, caption);
    }
}

} // namespace kvr::ui::qt
