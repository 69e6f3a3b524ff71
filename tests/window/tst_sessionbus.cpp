// The start's thread opens the session bus, which the title window's menu bar waits for, once
// the application is made: on a bus of the test's own, the game's process holds a connection
// to it before any window asks.
#include "desktop/startup.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcess>
#include <QTest>

namespace {

// How long a bus of the test's own may take to start on a loaded machine.
constexpr int BusStartMs = 10000;
// The name of the test's own connection to the bus, apart from the session bus Qt opens.
constexpr const char *Probe = "probe";

// The connections to the bus that this process holds, its probe's left out.
int connectionsOfThisProcess(QDBusConnection &probe)
{
    QDBusConnectionInterface *bus = probe.interface();
    const QDBusReply<QStringList> names = bus->registeredServiceNames();
    int held = 0;
    for (const QString &name : names.value()) {
        if (!name.startsWith(QLatin1Char(':')) || name == probe.baseService())
            continue;
        const QDBusReply<uint> pid = bus->servicePid(name);
        if (pid.isValid() && qint64(pid.value()) == QCoreApplication::applicationPid())
            ++held;
    }
    return held;
}

} // namespace

class tst_SessionBus : public QObject
{
    Q_OBJECT

private slots:
    void aStartThatSucceedsOpensTheSessionBusBeforeAnyWindow();
};

void tst_SessionBus::aStartThatSucceedsOpensTheSessionBusBeforeAnyWindow()
{
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    QVERIFY(daemon.waitForStarted());
    QVERIFY(daemon.waitForReadyRead(BusStartMs));
    const QByteArray address = daemon.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    {
        Startup startup;
        QVERIFY(startup.beforeApplication());
        int argc = 1;
        char name[] = "tst_sessionbus";
        char *argv[] = {name, nullptr};
        QApplication application(argc, argv);
        QDBusConnection probe = QDBusConnection::connectToBus(QString::fromLatin1(address),
                                                              QString::fromLatin1(Probe));
        QVERIFY(probe.isConnected());
        QCOMPARE(connectionsOfThisProcess(probe), 0);

        QVERIFY(startup.afterApplication());

        QTRY_COMPARE(connectionsOfThisProcess(probe), 1);
        QDBusConnection::disconnectFromBus(QString::fromLatin1(Probe));
    }
    daemon.terminate();
    QVERIFY(daemon.waitForFinished());
}

QTEST_APPLESS_MAIN(tst_SessionBus)
#include "tst_sessionbus.moc"
