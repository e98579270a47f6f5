#pragma once
// The dialogs that show log items to the user: a framework dialog that carries a log
// view with "&Save Log" and "&Data" buttons, and the message box of a log item built
// on it, whose log view is an expandable details area behind "Show &Log".

#include "kvr/base/data/ItemPath.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/ui/qt/dialogs/KvrDialog.h"

#include <memory>
#include <string>

class QTreeWidgetItem;

// Only declared: the meta-object compiler cannot read the headers of the log classes.
namespace kvr {
class LogItemBase;
}
namespace kvr::base {
class LogHistory;
class LogSequence;
class MessageBoxData;
} // namespace kvr::base

namespace kvr::ui::qt {
class CompositeLabel;
class PushButton;
} // namespace kvr::ui::qt

namespace kvr::ui::qt::base {

class LogSequenceListView;
class LogView;

class LogViewDialog : public kvr::ui::qt::KvrDialog {
    Q_OBJECT

public:
    // `buttons` and `defaultButton` are dialog button flags; the title is shown as it is.
    LogViewDialog(kvr::util::PersistentSettings* settings, QWidget* parent, int buttons, int defaultButton,
                  const std::u16string& title);
    ~LogViewDialog() override;

    // Takes the view over; the previous one is deleted.
    void setLogView(LogView* view);
    LogView* getLogView() const { return logView_.get(); }
    LogSequenceListView* getCurrentList() const { return currentList_; }
    kvr::ui::qt::PushButton* getSaveLogButton() const { return saveLogButton_; }
    kvr::ui::qt::PushButton* getDataButton() const { return dataButton_; }

    // The dialog's geometry, then the log view's current page.
    void addToArray(kvr::base::Array& array) const override;
    void fromArray(const kvr::base::Array& array, bool notify) override;

public slots:
    // Writes the lists of the log view to a log file the user names; a failure is shown
    // to the user.
    void onSaveLog();
    void onShowData();

private slots:
    void onOtherLogActivated(QWidget* widget);
    void onCurrentItemChanged(QTreeWidgetItem* newItem, QTreeWidgetItem* oldItem);

protected:
    // The deferred apply of the dialog opens the data instead.
    void customEvent(QEvent* event) override;

private:
    kvr::ui::qt::PushButton* saveLogButton_;
    kvr::ui::qt::PushButton* dataButton_;
    std::unique_ptr<LogView> logView_;
    LogSequenceListView* currentList_ = nullptr;
};

class LogMessageBox : public LogViewDialog {
    Q_OBJECT

public:
    // The key under which execute keeps the box's state.
    static const kvr::base::ItemPath& settingsKey();

    LogMessageBox(const kvr::base::MessageBoxData& data, kvr::util::PersistentSettings* settings,
                  const kvr::base::ItemPath& settingsKey, QWidget* parent, bool offerDetails);
    ~LogMessageBox() override;

    // The history shown in the details; empty when there is none.
    virtual kvr::base::SmartPointer<kvr::base::LogSequence> getLogSequence() const;
    virtual void setData(const kvr::base::MessageBoxData& data);
    virtual void setDetailsVisible(bool show);

    kvr::ui::qt::CompositeLabel* getLabel() const { return label_; }
    kvr::ui::qt::PushButton* getShowDetailsButton() const { return showDetailsButton_; }
    QSize getRememberedSize() const { return {rememberedWidth_, rememberedHeight_}; }

    // "Info_visible", "Info_width" and "Info_height" after the dialog's state.
    void addToArray(kvr::base::Array& array) const override;
    void fromArray(const kvr::base::Array& array, bool notify) override;

    // Message-box data for a log item: the severity icon, "<type> <number>", an empty
    // line and the reason; button codes as MessageBoxData takes them.
    static kvr::base::SmartPointer<kvr::base::MessageBoxData> createMessageBoxData(const std::u16string& title,
                                                                                   const kvr::LogItemBase& item,
                                                                                   int button1, int button2,
                                                                                   int defaultButton);
    // Runs the box modally; 1 when it was accepted, 0 otherwise.
    static int execute(kvr::util::PersistentSettings* settings,
                       const kvr::base::SmartPointer<kvr::base::MessageBoxData>& data, bool offerDetails,
                       QWidget* parent);
    static int showLogItem(kvr::util::PersistentSettings* settings, const std::u16string& title,
                           const kvr::LogItemBase& item, int button1, int button2, int defaultButton, bool offerDetails,
                           QWidget* parent);
    // Titled "Log", with a single Ok that is the default.
    static int showLogItem(kvr::util::PersistentSettings* settings, const kvr::LogItemBase& item, bool offerDetails,
                           QWidget* parent);

public slots:
    virtual void onShowDetails();

private:
    void activateLayout();

    kvr::ui::qt::CompositeLabel* label_ = nullptr;
    kvr::ui::qt::PushButton* showDetailsButton_ = nullptr;
    kvr::base::SmartPointer<kvr::base::LogHistory> history_;
    int rememberedWidth_ = -1;
    int rememberedHeight_ = -1;
};

} // namespace kvr::ui::qt::base
