#pragma once
// Page 3: the earlier installations found for the chosen directory, each with the
// version, file, date, machine serial number and state of its CMM settings file. The
// user ignores them, or takes over the settings of one by importing its CMM settings
// file into the new data directory or by activating it where it is. The choice stays
// on the page until the installation run carries it out (upgradeSettings).

#include "kvr/Catalogue.h"
#include "kvr/app/installer/PreviousInstallation.h"
#include "kvr/app/installer/UpgradePage.h"
#include "kvr/ui/qt/listview/Qt3ListViewItem.h"

#include <optional>
#include <vector>

namespace kvr::ui::qt {
class ButtonGroup;
class Label;
class Qt3ListView;
} // namespace kvr::ui::qt

namespace kvr::app::installer {

class UpgradeVornPage : public UpgradePage {
    Q_OBJECT

public:
    using PreviousInstallation = kvr::app::installer::PreviousInstallation;
    using SettingsFileState = kvr::app::installer::SettingsFileState;

    // One row: a copy of its entry; sorts column by column with the entries' values.
    class UpgradeVornListViewItem : public kvr::ui::qt::Qt3ListViewItem {
    public:
        UpgradeVornListViewItem(kvr::ui::qt::Qt3ListView* view, QTreeWidgetItem* after,
                                const PreviousInstallation& entry);
        const PreviousInstallation& getEntry() const { return entry_; }
        // Negative, zero or positive; ties fall back to the version (column 0).
        int compare(const UpgradeVornListViewItem& other, int column, bool ascending) const;
        bool operator<(const QTreeWidgetItem& other) const override;

    private:
        PreviousInstallation entry_;
    };

    // Target ids: 1 ignore the earlier installations, 0 use one. Mode ids: 1 import, 0 activate.
    enum : int { UseTarget = 0, IgnoreTarget = 1, ActivateMode = 0, ImportMode = 1 };

    // The search for earlier installations keeps to `bounds`.
    explicit UpgradeVornPage(QWidget* parent, const SearchBounds& bounds = {});
    ~UpgradeVornPage() override;

    // Replaces the list and its rows by the earlier installations for the directory and
    // selects the one whose settings file was written last. Raises kvr::Exception when
    // the search fails.
    void setInstallDir(const kvr::os::WindowsPath& directory) override;
    bool isUpgradeNeeded() override;
    const kvr::LogItem* getSearchWarning() const override { return searchWarning_ ? &*searchWarning_ : nullptr; }
    // Carries out the choice; raises kvr::Exception on failure.
    std::optional<LogItem> upgradeSettings() override;

    bool isComplete() const override { return complete_; }
    bool validatePage() override;

    const std::vector<PreviousInstallation>& getInstallations() const { return installations_; }
    kvr::ui::qt::ButtonGroup* targetGroup() const { return targetGroup_; }
    kvr::ui::qt::ButtonGroup* modeGroup() const { return modeGroup_; }
    kvr::ui::qt::Qt3ListView* listView() const { return listView_; }
    // The line below the list that tells why the selected entry is left out of use where
    // its rights are the reason; hidden otherwise.
    kvr::ui::qt::Label* reasonLabel() const { return reasonLabel_; }
    // The entry of the selected row; null when no row of this page is selected.
    const PreviousInstallation* selectedEntry() const;

    // The row of an entry, inserted after `after` (first when null).
    static UpgradeVornListViewItem* createListItem(PreviousInstallation& entry, kvr::ui::qt::Qt3ListView* view,
                                                   QTreeWidgetItem* after);
    // Why the entry is left out of use where its rights are the reason: what not every
    // local user may read or pass; empty otherwise.
    static std::u16string leftOutReason(const PreviousInstallation& entry);
    // The settings file's text for the list: relative to the product data root when
    // it lies below it, else the full path.
    static std::u16string displayedSettingsFile(const kvr::os::WindowsPath& settingsFile);

public slots:
    void updateState();

private slots:
    void onUpgradeTargetChanged(int id);
    void onUpgradeSelectionChanged();

private:
    bool checkCanGoToNextPage();
    // Message 1 to 3 in a log message box over the page; true on "C&ontinue".
    bool showMessage(const kvr::MessageEntry& message, const std::u16string& file, const char16_t* title,
                     bool question);

    SearchBounds bounds_;
    std::vector<PreviousInstallation> installations_;
    std::optional<kvr::LogItem> searchWarning_;
    kvr::ui::qt::ButtonGroup* targetGroup_;
    kvr::ui::qt::Qt3ListView* listView_;
    kvr::ui::qt::Label* reasonLabel_;
    kvr::ui::qt::ButtonGroup* modeGroup_;
    bool complete_ = false;
};

} // namespace kvr::app::installer
