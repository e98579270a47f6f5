#pragma once
// A notification that collects the names of the tree levels it passes on its way up.

#include "kvr/base/thread/Event.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <memory>
#include <string>

namespace kvr::base {

class ItemPath;
class Writer;

class CompositeNotification : public Notification {
public:
    static constexpr Uid uid = 0x20033;

    CompositeNotification(const Iid& sender, const Iid& originator);
    // Copies the path and the relayed mark; the shared-event flag is not copied.
    CompositeNotification(const CompositeNotification& other);
    ~CompositeNotification() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Notification::isOfType(u); }
    std::u16string getTypeName() const override { return u"CompositeNotification"; }

    // Puts a name in front of the path, creating the path on first use.
    void prependPathName(const std::u16string& name);
    bool hasPath() const { return path_ != nullptr; }
    // The names passed, outermost first. A notification without a path is a fatal
    // error: callers ask hasPath first.
    const ItemPath& getPath() const;

    // Set on a copy that a link relays from the element it points at.
    bool isRelayed() const { return relayed_; }
    void setRelayed(bool relayed) { relayed_ = relayed; }

    // Writes toWString.
    void describe(Writer& writer) const override;
    // The text that describe writes.
    virtual std::u16string toWString() const;

protected:
    // ", Sender = ...", ", Originator = ..." and ", Path = L\"...\"" as far as present.
    std::u16string describeComposite() const;

private:
    std::unique_ptr<ItemPath> path_;
    bool relayed_ = false;
};

// A counted copy of a notification of any class, made by its own clone.
SmartPointer<Notification> cloneNotification(const Notification& notification);

} // namespace kvr::base
