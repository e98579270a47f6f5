#include "kvr/Exception.h"
#include "kvr/ui/qt/AutoQPointer.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

using kvr::ui::qt::AutoQPointer;

// Counts its own deletions.
class Probe : public QObject {
public:
    explicit Probe(int& deletions, QObject* parent = nullptr) : QObject(parent), deletions_(deletions) {}
    ~Probe() override { ++deletions_; }

private:
    int& deletions_;
};

TEST(AutoQPointer, OwnsTheObjectUntilQtDeletesItElsewhere)
{
    int deletions = 0;
    {
        AutoQPointer<Probe> owned(new Probe(deletions));
        EXPECT_TRUE(owned);
    }
    EXPECT_EQ(deletions, 1);

    auto* parent = new QObject;
    {
        AutoQPointer<Probe> child(new Probe(deletions, parent));
        delete parent; // Qt deletes the child with its parent
        EXPECT_TRUE(child.isNull());
        EXPECT_EQ(deletions, 2);
    }
    EXPECT_EQ(deletions, 2); // nothing deleted twice
}

TEST(AutoQPointer, ResetAndRelease)
{
    int deletions = 0;
    Probe* first = new Probe(deletions);
    AutoQPointer<Probe> pointer(first);
    pointer.reset(first);
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(pointer.get(), first);

    Probe* second = new Probe(deletions);
    pointer.reset(second);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(pointer.get(), second);

    EXPECT_EQ(pointer.release(), second);
    EXPECT_TRUE(pointer.isNull());
    pointer.reset();
    EXPECT_EQ(deletions, 1); // a released object stays alive
    delete second;
}

TEST(AutoQPointer, ReadingAnEmptyPointerIsFatal)
{
    AutoQPointer<QObject> empty;
    try {
        (void)empty.get();
        FAIL() << "an empty pointer must not be read";
    } catch (const kvr::FatalException& e) {
        EXPECT_EQ(e.getMessageEntry()->id, 17);
        EXPECT_EQ(e.getReason(), u"The body of the AutoQPointer is not valid.");
        EXPECT_EQ(e.getFunctionName(), u"FNC_throwFatalExceptionForInvalidAutoQPointer");
        EXPECT_EQ(e.getLogClassName(), u"CLS_AutoQPointerBase");
    }
}

} // namespace
