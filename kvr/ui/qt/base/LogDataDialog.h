#pragma once
// Showing the data and the comment of a log item: a dialog that shows the data through
// a data panel when a registered factory makes one, and as read-only text otherwise;
// and the resolution of a stack trace in the data or comment with a program's symbols.

#include "kvr/base/data/ItemPath.h"
#include "kvr/ui/qt/widgets/Frame.h"
#include "kvr/ui/qt/dialogs/KvrDialog.h"

#include <functional>
#include <string>

namespace kvr {
class LogDataBase;
}
namespace kvr::ui::qt {
class PermissionControlledActionWrapper;
class PushButton;
} // namespace kvr::ui::qt

namespace kvr::ui::qt::base {

// What a panel factory makes: a frame that shows one kind of log data.
class LogDataPanel : public kvr::ui::qt::Frame {
    Q_OBJECT

public:
    using Frame::Frame;

    virtual void setLogData(const kvr::LogDataBase& data) = 0;
    virtual bool isSavable() const = 0;

public slots:
    virtual void saveData() {}
};

// The process-wide list of panel factories, empty unless a program adds one.
class GlobalLogDataPanelProvider {
public:
    // A panel for data the factory understands, else null.
    using Factory = std::function<LogDataPanel*(const kvr::LogDataBase& data, QWidget* parent)>;

    GlobalLogDataPanelProvider() = delete;

    static void addFactory(Factory factory);
    static void clearFactories();
    // The first factory's panel, with the data set; null when no factory makes one. A
    // factory's kvr::Exception becomes "Could not create the data panel." with it as
    // the cause.
    static LogDataPanel* getLogDataPanel(const kvr::LogDataBase& data, QWidget* parent);
};

class LogDataDialog : public kvr::ui::qt::KvrDialog {
    Q_OBJECT

public:
    // The key of the dialog's state in persistent settings.
    static const kvr::base::ItemPath& settingsKey();

    LogDataDialog(kvr::util::PersistentSettings* settings, const kvr::LogDataBase& data, const std::u16string& title,
                  QWidget* parent = nullptr);

private slots:
    void onChanged();

private:
    kvr::ui::qt::PermissionControlledActionWrapper* saveWrapper_ = nullptr;
    kvr::ui::qt::PushButton* saveButton_ = nullptr;
};

// With the permission LogDetailsView, a stack trace in the text data or the comment
// (the comment wins) is resolved with the symbols of a program that the user picks and
// shown in a data dialog. False when nothing was shown.
bool openStackTrace(const kvr::LogDataBase* data, const std::u16string& comment, QWidget* parent);

} // namespace kvr::ui::qt::base
