/*
 * Builds the agreement's text field, the two choices and the option box, and keeps the recorded
 * state in step with them. A click and setAccepted() both end in record(), which stores the state,
 * recolours the text and emits acceptanceChanged(). The option box and showOption_ are kept equal
 * by setShowOption(), which serves the owner's call as well as the box's own signal.
 */
#include "kvr/ui/qt/base/LicenseAgreementWidget.h"

#include "kvr/Translation.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/widgets/TextEdit.h"
#include "kvr/ui/qt/widgets/Widget.h"

namespace kvr::ui::qt::base {

namespace {
constexpr char16_t acceptText[] = u"I &accept the terms in this license agreement";
constexpr char16_t declineText[] = u"I &do not accept the terms in this license agreement";
} // namespace

LicenseAgreementWidget::LicenseAgreementWidget(const std::u16string& text, QWidget* parent, Qt::WindowFlags flags)
    : Frame(parent, flags), text_(text)
{
    auto* layout = new VBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    textField_ = new TextEdit(this);
    textField_->setObjectName("text");
    textField_->setStyleSheet(notAcceptedStyleSheet);
    textField_->setText(text_);
    textField_->setReadOnly(true);
    layout->addWidget(textField_);

    choiceBox_ = new Widget(this);
    choiceBox_->setObjectName("licenseAgreementWidgetBox");
    auto* radioButtonLayout = new VBoxLayout(choiceBox_);
    radioButtonLayout->setObjectName("radioButtonLayout");
    acceptButton_ = new RadioButton(kvr::tr(acceptText), choiceBox_);
    declineButton_ = new RadioButton(kvr::tr(declineText), choiceBox_);
    radioButtonLayout->addWidget(acceptButton_);
    radioButtonLayout->addWidget(declineButton_);
    buttonGroup_ = new ButtonGroup(choiceBox_);
    // The ids are what setChoice() receives: 0 must stay the accepting button and 1 the declining
    // one, here and in setAccepted().
    buttonGroup_->addButton(acceptButton_, 0);
    buttonGroup_->addButton(declineButton_, 1);
    // Matches the initial accepted_ of false and the style sheet set above.
    declineButton_->setChecked(true);
    layout->addWidget(choiceBox_);

    optionCheckBox_ = new CheckBox(this);
    optionCheckBox_->hide();
    optionCheckBox_->setChecked(showOption_);
    layout->addWidget(optionCheckBox_);

    // Connected after the initial states are set, so building the widget runs neither slot.
    // idClicked comes from a user's click, not from setChecked().
    connect(buttonGroup_, SIGNAL(idClicked(int)), this, SLOT(setChoice(int)));
    connect(optionCheckBox_, SIGNAL(toggled(bool)), this, SLOT(setShowOption(bool)));
}

void LicenseAgreementWidget::record(bool state)
{
    accepted_ = state;
    textField_->setStyleSheet(accepted_ ? acceptedStyleSheet : notAcceptedStyleSheet);
    emit acceptanceChanged(accepted_);
}

void LicenseAgreementWidget::setChoice(int choice)
{
    guardQtEntry("LicenseAgreementWidget::setChoice", [this, choice] { record(choice == 0); });
}

void LicenseAgreementWidget::setAccepted(bool state)
{
    guardQtEntry("LicenseAgreementWidget::setAccepted", [this, state] {
        // Checking the button from code emits no idClicked, so record() has to be called here; it
        // runs once for either way of choosing.
        buttonGroup_->button(state ? 0 : 1)->setChecked(true);
        record(state);
    });
}

void LicenseAgreementWidget::setAcceptanceVisible(bool visible) { choiceBox_->setVisible(visible); }

void LicenseAgreementWidget::setShowOption(bool state)
{
    // Ends the round trip: setChecked() below emits toggled(), which calls this slot again with
    // the state already stored.
    if (state == showOption_)
        return;
    showOption_ = state;
    optionCheckBox_->setChecked(state);
}

void LicenseAgreementWidget::setShowOptionVisible(bool visible) { optionCheckBox_->setVisible(visible); }

void LicenseAgreementWidget::setShowOptionText(std::u16string text)
{
    guardQtEntry("LicenseAgreementWidget::setShowOptionText",
                 [this, &text] { optionCheckBox_->setText(text); });
}

} // namespace kvr::ui::qt::base
