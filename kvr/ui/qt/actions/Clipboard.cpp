/*
 * Maintains one pair of objects for the process: a data object whose text is read from and written
 * to the system clipboard, and a notifier that listens for clipboard changes. The free functions
 * create the pair when first needed. On a change the notifier drops the content held in the
 * process before it tells its listeners.
 */
#include "kvr/ui/qt/actions/Clipboard.h"

#include "kvr/Log.h"
#include "kvr/StringConverter.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/ToQString.h"

#include <QApplication>
#include <QClipboard>

namespace kvr::ui::qt {

namespace {

ClipboardData* clipboardData = nullptr;
ClipboardNotifier* clipboardNotifier = nullptr;

void releaseClipboardObjects()
{
    // The notifier goes first because it holds a raw pointer to the data.
    delete clipboardNotifier;
    clipboardNotifier = nullptr;
    delete clipboardData;
    clipboardData = nullptr;
}

} // namespace

void ClipboardData::setText(const std::u16string& text)
{
    // A call arriving while dropStoredContent() runs is ignored; an empty text would otherwise
    // clear the very clipboard content that has just arrived.
    if (updating_)
        return;
    QClipboard* clipboard = QApplication::clipboard();
    if (text.empty())
        clipboard->clear(QClipboard::Clipboard);
    else
        clipboard->setText(toQString(text), QClipboard::Clipboard);
}

std::u16string ClipboardData::getText() const
{
    return StringConverter::qStringToWString(QApplication::clipboard()->text(QClipboard::Clipboard));
}

bool ClipboardData::hasText() const
{
    // Tests for null, not for empty: an empty but non-null string counts as text.
    return !QApplication::clipboard()->text(QClipboard::Clipboard).isNull();
}

void ClipboardData::reset()
{
    dropStoredContent();
    QApplication::clipboard()->clear(QClipboard::Clipboard);
}

void ClipboardData::dropStoredContent()
{
    updating_ = true;
    DefaultTransferableData::reset();
    updating_ = false;
}

ClipboardNotifier::ClipboardNotifier(ClipboardData* data) : QObject(nullptr), data_(data) {}

void ClipboardNotifier::clipboardDataChanged()
{
    guardQtEntry("ClipboardNotifier::clipboardDataChanged", [this] {
        // Dropped before the signal, so listeners asking the data object do not meet stale
        // content.
        data_->dropStoredContent();
        emit dataChanged();
    });
}

void ensureClipboardObjects()
{
    // The notifier is created last, so its presence means that the whole pair exists and is
    // connected.
    if (clipboardNotifier)
        return;
    registerExitFunction(&releaseClipboardObjects, 0);
    clipboardData = new ClipboardData;
    clipboardNotifier = new ClipboardNotifier(clipboardData);
    QObject::connect(QApplication::clipboard(), SIGNAL(dataChanged()), clipboardNotifier,
                     SLOT(clipboardDataChanged()));
}

void setClipboardText(const std::u16string& text)
{
    ensureClipboardObjects();
    clipboardData->setText(text);
}

bool clipboardHasText()
{
    ensureClipboardObjects();
    return clipboardData->hasText();
}

std::u16string getClipboardText()
{
    ensureClipboardObjects();
    return clipboardData->getText();
}

ClipboardNotifier* getClipboardNotifier()
{
    ensureClipboardObjects();
    return clipboardNotifier;
}

ClipboardData* getClipboardData()
{
    ensureClipboardObjects();
    return clipboardData;
}

} // namespace kvr::ui::qt
