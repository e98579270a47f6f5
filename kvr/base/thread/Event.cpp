/*
 * Builds the text form of events, with derived classes adding their own data around that of
 * Notification.
 */
#include "kvr/base/thread/Event.h"

#include "kvr/base/stream/Writer.h"

namespace kvr::base {

void Event::describe(Writer& writer) const
{
    writer.write("Event");
}

void Notification::describe(Writer& writer) const
{
    writer.write("Notification");
    // Null ids and a zero class uid are left out, so a bare event reads just "Notification".
    if (sender_ != Iid::null()) {
        writer.write(", Sender = ");
        writer.write(sender_.toWString());
    }
    if (senderClassUid_ != 0) {
        writer.write(", SenderClassUid = ");
        writer.write(senderClassUid_);
    }
    if (originator_ != Iid::null()) {
        writer.write(", Originator = ");
        writer.write(originator_.toWString());
    }
}

void ChangeEvent::describe(Writer& writer) const
{
    writer.write("ChangeEvent: ");
    writer.write(getIndex());
    writer.write(", \"");
    // Empty texts keep their quotes: index 3 and text "a" give ChangeEvent: 3, "a", "", "", "", ""
    // before the Notification part.
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        if (i > 0)
            writer.write("\", \"");
        writer.write(texts_[i]);
    }
    writer.write("\"");
    Notification::describe(writer);
}

} // namespace kvr::base
