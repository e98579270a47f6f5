#include "support/LogRecorder.h"

#include "kvr/Messages.h"
#include "kvr/ui/qt/EntryGuard.h"

#include <QApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kvr::test {

// A slot that raises what it is told to, reached through a Qt signal.
class Raiser : public QObject {
    Q_OBJECT

public:
    enum What { Nothing, Recoverable, Fatal, Standard, Unknown };
    What what = Nothing;
    int handled = 0;

signals:
    void fire();

public slots:
    void onFire()
    {
        kvr::ui::qt::guardQtEntry("Raiser::onFire", [this] {
            switch (what) {
            case Nothing:
                break;
            case Recoverable:
                throw Exception(LogTextBase(&cat::MSG_WrongFormat), KVR_SITE(cat::FNC_write, cat::CLS_Log));
            case Fatal:
                throw FatalException(LogTextBase(&cat::MSG_AutoPointerInvalid), KVR_SITE(cat::FNC_write, cat::CLS_Log));
            case Standard:
                throw std::runtime_error("bad things");
            case Unknown:
                throw 42;
            }
            ++handled;
        });
    }
};

namespace {

Raiser* connectedRaiser(Raiser::What what)
{
    auto* raiser = new Raiser;
    raiser->what = what;
    QObject::connect(raiser, SIGNAL(fire()), raiser, SLOT(onFire()));
    return raiser;
}

TEST(QtEntryGuard, ARecoverableErrorIsLoggedAndTheProgramGoesOn)
{
    LogRecorder log;
    Raiser* raiser = connectedRaiser(Raiser::Recoverable);
    emit raiser->fire();
    EXPECT_EQ(log.messageIds(), std::vector<int>{cat::MSG_WrongFormat.id});
    raiser->what = Raiser::Nothing;
    emit raiser->fire();
    EXPECT_EQ(raiser->handled, 1);
    delete raiser;
}

TEST(QtEntryGuardDeathTest, AnythingElseEndsTheProgramWithAReport)
{
    struct Case {
        const char* name;
        Raiser::What what;
        const char* report;
    };
    const Case cases[] = {
        {"broken invariant", Raiser::Fatal, "Raiser::onFire.*The body of the AutoPointer is not valid"},
        {"standard exception", Raiser::Standard, "Raiser::onFire.*bad things"},
        {"unknown object", Raiser::Unknown, "Raiser::onFire.*unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                Raiser* raiser = connectedRaiser(c.what);
                emit raiser->fire();
            },
            ::testing::ExitedWithCode(kvr::ui::qt::qtEntryFatalExitCode), c.report);
    }
}

} // namespace
} // namespace kvr::test

#include "EntryGuardTest.moc"
