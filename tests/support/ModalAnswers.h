#pragma once
// Answers the modal windows that code under test opens and runs with exec(): each
// answer is handed the next window that becomes the active modal widget, in order.
// The windows' captions and texts are kept for the test to check.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kvr::test {

class ModalAnswers {
public:
    using Answer = std::function<void(QWidget& window)>;

    ModalAnswers()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    ModalAnswers& then(Answer answer)
    {
        answers_.push_back(std::move(answer));
        return *this;
    }
    // Clicks the message box's standard button.
    ModalAnswers& click(QMessageBox::StandardButton button)
    {
        return then([button](QWidget& window) {
            if (auto* box = qobject_cast<QMessageBox*>(&window); box && box->button(button))
                box->button(button)->click();
        });
    }

    struct Seen {
        QString caption;
        QString text;
        QPointer<QWidget> parent;
    };
    const std::vector<Seen>& seen() const { return seen_; }
    bool allAnswered() const { return answers_.empty(); }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == last_ || answers_.empty())
            return;
        last_ = modal;
        Seen seen{modal->windowTitle(), QString(), modal->parentWidget()};
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            seen.text = box->text();
        seen_.push_back(seen);
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        answer(*modal);
    }

    QTimer timer_;
    std::deque<Answer> answers_;
    std::vector<Seen> seen_;
    QPointer<QWidget> last_;
};

} // namespace kvr::test
