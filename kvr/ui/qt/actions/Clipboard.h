#pragma once
// The process-wide transferable data of the GUI: its text lives on the system
// clipboard, every other kind of content stays in the process and is dropped as
// soon as the system clipboard changes.

#include "kvr/base/log/TransferableData.h"

#include <QObject>

#include <string>

namespace kvr::ui::qt {

class ClipboardData : public kvr::base::DefaultTransferableData {
public:
    // An empty text clears the system clipboard.
    void setText(const std::u16string& text) override;
    std::u16string getText() const override;
    bool hasText() const override;
    // Drops the content kept in the process and clears the system clipboard.
    void reset() override;

private:
    friend class ClipboardNotifier;

    // Drops the content kept in the process; the system clipboard is left alone.
    void dropStoredContent();

    bool updating_ = false;
};

// Announces changes of the system clipboard, after the clipboard data has dropped
// the content that no longer matches it.
class ClipboardNotifier : public QObject {
    Q_OBJECT

public:
    explicit ClipboardNotifier(ClipboardData* data);

signals:
    void dataChanged();

public slots:
    void clipboardDataChanged();

private:
    ClipboardData* data_;
};

// Each creates the pair on first use (GUI thread only).
void setClipboardText(const std::u16string& text);
bool clipboardHasText();
std::u16string getClipboardText();
ClipboardNotifier* getClipboardNotifier();
ClipboardData* getClipboardData();
void ensureClipboardObjects();

} // namespace kvr::ui::qt
