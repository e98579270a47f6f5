/*
 * Checks that the framework's own clipboard content and the system clipboard stay in step. Text
 * set by others drops the stored object and is announced once, while a reset empties both sides.
 * The notifier and the data object are shared by the whole process, so the fixture empties both
 * stores before a test.
 */
#include "kvr/LogItem.h"
#include "kvr/ui/qt/actions/Clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace kvr::ui::qt;

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QApplication::clipboard()->clear();
        // The qualified call empties just the stored content; the class's own reset, tested below,
        // clears the system clipboard as well.
        getClipboardData()->DefaultTransferableData::reset();
    }
};

TEST_F(ClipboardTest, TheObjectsAreMadeOnce)
{
    ClipboardNotifier* notifier = getClipboardNotifier();
    ClipboardData* data = getClipboardData();
    (void)clipboardHasText();
    EXPECT_EQ(getClipboardNotifier(), notifier);
    EXPECT_EQ(getClipboardData(), data);
}

TEST_F(ClipboardTest, TextFromElsewhereDropsTheFrameworkDataAndIsAnnouncedOnce)
{
    ClipboardData& data = *getClipboardData();
    data.setObjectCopy(kvr::LogDataWString(u"framework data"), u"");
    ASSERT_TRUE(data.hasObject(0));
    // Created after the object was stored, so it counts the text change alone.
    QSignalSpy announced(getClipboardNotifier(), SIGNAL(dataChanged()));

    QApplication::clipboard()->setText(QStringLiteral("from another program"));
    EXPECT_EQ(announced.count(), 1);
    EXPECT_FALSE(data.hasObject(0));
    EXPECT_TRUE(clipboardHasText());
    EXPECT_EQ(getClipboardText(), u"from another program");
}

TEST_F(ClipboardTest, TextGoesToTheSystemClipboardAndEmptyTextClearsIt)
{
    setClipboardText(u"Gr\u00FC\u00DFe");
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf16(u"Gr\u00FC\u00DFe"));
    EXPECT_EQ(getClipboardText(), u"Gr\u00FC\u00DFe");
    setClipboardText(u"");
    EXPECT_FALSE(clipboardHasText());
    EXPECT_EQ(getClipboardText(), u"");
}

TEST_F(ClipboardTest, ResetEmptiesBothTheStoredContentAndTheSystemClipboard)
{
    setClipboardText(u"text");
    ClipboardData& data = *getClipboardData();
    data.setObjectCopy(kvr::LogDataWString(u"framework data"), u"");
    data.reset();
    EXPECT_FALSE(data.hasObject(0));
    EXPECT_FALSE(clipboardHasText());
}

} // namespace
