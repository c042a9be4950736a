// The UDisks2 card formatter against a pretend disk service on a private
// message bus: the volume is found by its mount point, and the format is
// unmount, Block.Format("vfat", label kept, tear-down), mount again.

#include "config/CardFormatter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <mutex>

namespace
{

// Object path of the pretend card; kDisk is a second device, mounted at the root.
const QString kCard = "/org/freedesktop/UDisks2/block_devices/sdb1";
const QString kDisk = "/org/freedesktop/UDisks2/block_devices/sda1";

// Answers every call under the UDisks2 object tree from fixed data and logs each call as "path
// member", so the order of calls can be checked.
class FakeUDisks : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return {}; }

    // Logs under the mutex and then replies; every call returns true, so each message is handled
    // here.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override
    {
        const QString call = m.member();
        {
            std::lock_guard lock(mutex);
            calls << m.path() + " " + call;
            // The filesystem type and option map of Format are kept for the test to compare.
            if (call == "Format") {
                formatType = m.arguments().value(0).toString();
                formatOptions = qdbus_cast<QVariantMap>(m.arguments().value(1));
            }
        }
        if (call == "GetBlockDevices") {
            bus.send(m.createReply(QVariant::fromValue(
                QList<QDBusObjectPath>{QDBusObjectPath(kDisk), QDBusObjectPath(kCard)})));
        } else if (call == "Get") {
            const QString iface = m.arguments().value(0).toString();
            const QString name = m.arguments().value(1).toString();
            const bool card = m.path() == kCard;
            QVariant value;
            // The lengths 17, 2 and 10 include the terminating zero byte that UDisks2 byte-string
            // properties carry.
            if (name == "MountPoints")
                value = QVariant::fromValue(
                    QList<QByteArray>{QByteArray(card ? "/media/u/DASHCAM" : "/", card ? 17 : 2)});
            else if (name == "PreferredDevice")
                value = QByteArray(card ? "/dev/sdb1" : "/dev/sda1", 10);
            else if (name == "Size")
                value =
                    QVariant::fromValue(qulonglong(card ? 31'914'983'424ull : 500'000'000'000ull));
            else if (name == "IdLabel")
                value = QString(card ? "DASHCAM" : "root");
            // Any other property name gets an InvalidArgs error reply.
            if (!value.isValid())
                bus.send(m.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs",
                                            "No such property " + iface + "." + name));
            else
                bus.send(m.createReply(QVariant::fromValue(QDBusVariant(value))));
        } else if (call == "Format" && refuseFormat) {
            // With refuseFormat set, Format fails with this message, which the formatter is
            // expected to pass on as its error.
            bus.send(m.createErrorReply("org.freedesktop.UDisks2.Error.NotAuthorizedDismissed",
                                        "Not authorized to perform operation"));
        } else if (call == "Mount") {
            // Mount reports a different mount point, so the formatter's new root can be told from
            // the old one.
            bus.send(m.createReply(QString("/media/u/DASHCAM1")));
        } else {
            // Unmount, and Format when it is allowed, succeed with an empty reply.
            bus.send(m.createReply());
        }
        return true;
    }

    // Hands over the log and clears it, so each check sees only the calls made since the last
    // take.
    QStringList takeCalls()
    {
        std::lock_guard lock(mutex);
        return std::exchange(calls, {});
    }

    std::mutex mutex;
    QStringList calls;
    QString formatType;
    QVariantMap formatOptions;
    bool refuseFormat = false;
};

class UDisks2Formatter : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // argc and argv are static because QCoreApplication refers to them for its whole life; the
        // application is made once per process.
        static int argc = 1;
        static char name[] = "formatter_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        // Registered so that these list types can be marshalled into replies.
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        qDBusRegisterMetaType<QList<QByteArray>>();
    }

    void SetUp() override
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // Starts a private bus. --print-address=1 writes its address to standard output, and it is
        // read below as the first line.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon.waitForStarted());
        ASSERT_TRUE(daemon.waitForReadyRead(10'000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        // Two named connections to the same bus: the server one owns the UDisks2 name and object,
        // and the client one is handed to the formatter.
        server = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, "fake-udisks"));
        client =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "viewer"));
        ASSERT_TRUE(server->isConnected());
        // SubPath routes calls for every block device path below this root to the one virtual
        // object.
        ASSERT_TRUE(server->registerVirtualObject("/org/freedesktop/UDisks2", &service,
                                                  QDBusConnection::SubPath));
        ASSERT_TRUE(server->registerService("org.freedesktop.UDisks2"));
    }

    void TearDown() override
    {
        // The connections are only dropped when SetUp got as far as making them.
        if (server) {
            server->unregisterObject("/org/freedesktop/UDisks2");
            QDBusConnection::disconnectFromBus("fake-udisks");
            QDBusConnection::disconnectFromBus("viewer");
        }
        daemon.kill();
        daemon.waitForFinished();
    }

    QProcess daemon;
    FakeUDisks service;
    std::unique_ptr<QDBusConnection> server;
    std::unique_ptr<QDBusConnection> client;
};

TEST_F(UDisks2Formatter, FindsTheCardByItsMountPointAndFormatsIt)
{
    UDisks2CardFormatter formatter(*client);
    CardVolume volume;
    QString error;
    // The trailing slash is ignored when matching, and the device, label, size and object path are
    // read back through Get.
    ASSERT_TRUE(formatter.findVolume("/media/u/DASHCAM/", volume, &error)) << error.toStdString();
    EXPECT_EQ(volume.device, "/dev/sdb1");
    EXPECT_EQ(volume.label, "DASHCAM");
    EXPECT_EQ(volume.sizeBytes, 31'914'983'424ull);
    EXPECT_EQ(volume.objectPath, kCard);
    // 31,914,983,424 bytes reads as 31.9 GB, counted in units of 10^9 bytes.
    EXPECT_EQ(formatVolumeSize(volume.sizeBytes), "31.9 GB");
    // Discards the lookup calls, so only the format sequence remains.
    service.takeCalls();

    QString newRoot;
    ASSERT_TRUE(formatter.format(volume, newRoot, &error)) << error.toStdString();
    // The reply from Mount, with a trailing slash added.
    EXPECT_EQ(newRoot, "/media/u/DASHCAM1/");
    EXPECT_EQ(service.takeCalls(),
              (QStringList{kCard + " Unmount", kCard + " Format", kCard + " Mount"}));
    EXPECT_EQ(service.formatType, "vfat");
    EXPECT_EQ(service.formatOptions.value("label").toString(), "DASHCAM");
    // The existing label is passed on, and tear-down is requested.
    EXPECT_EQ(service.formatOptions.value("tear-down").toBool(), true);
}

TEST_F(UDisks2Formatter, NothingMountedThereOrARefusalIsAFailure)
{
    UDisks2CardFormatter formatter(*client);
    CardVolume volume;
    QString error;
    EXPECT_FALSE(formatter.findVolume("/media/u/OTHER/", volume, &error));
    // The error names the mount point that was not found.
    EXPECT_TRUE(error.contains("/media/u/OTHER"));

    // Without a trailing slash, the card is found too.
    ASSERT_TRUE(formatter.findVolume("/media/u/DASHCAM", volume, &error));
    service.refuseFormat = true;
    service.takeCalls();
    QString newRoot;
    EXPECT_FALSE(formatter.format(volume, newRoot, &error));
    EXPECT_EQ(error, "Not authorized to perform operation");
    // The sequence stops at the refused Format: there is no Mount, and the new root stays empty.
    EXPECT_EQ(service.takeCalls(), (QStringList{kCard + " Unmount", kCard + " Format"}));
    EXPECT_TRUE(newRoot.isEmpty());
}

} // namespace
