#pragma once
// The Qt object tree of a widget as a Graphviz DOT graph: a developer's view of how
// a window is built. The graph is 7-bit text with CR LF line ends; names outside
// that range are written as the numeric character references Graphviz reads.

#include "kvr/os/WindowsPath.h"

#include <string>

class QObject;
class QWidget;

namespace kvr::base {
class TextWriter;
}

namespace kvr::ui::qt {

// Writes the graph of `object` ("w"), with its ancestors ("p1", "p2", ..., nearest
// first) and its descendants ("c1", "c2", ..., depth first) when asked; objects that
// are not widgets are drawn dotted, or left out with everything below them unless
// `nonWidgets` is set. Raises what the writer raises.
void writeWidgetTreeDot(kvr::base::TextWriter& writer, QObject* object, bool ancestors, bool descendants,
                        bool nonWidgets);

// A text as it may stand between the double quotes of a DOT string: '"' and '\'
// escaped by a backslash, '&', control characters and every character above 127 as
// "&#N;" (N the code point in decimal; a lone surrogate becomes U+FFFD).
std::string toDotString(const std::u16string& text);

// Writes the whole graph of `object` to `path`. The file is written beside the
// target and renamed over it only when complete, so a failure leaves an existing
// file as it was and no partial file behind. Raises kvr::Exception on failure.
void writeWidgetTreeDotFile(const kvr::os::WindowsPath& path, QObject* object);

// The developer's dump of `widget`: asks for the file with the save dialog, starting
// in `directory`, remembers the chosen file's directory there and writes the graph.
// A failure is logged and shown to the user in a message box over `parent`.
// `filterDescription` is the description of the "*.dot" filter entry.
void dumpWidgetTreeDot(QWidget* widget, kvr::os::WindowsPath& directory, const std::u16string& filterDescription,
                       QWidget* parent);

} // namespace kvr::ui::qt
