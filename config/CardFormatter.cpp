/*
 * Finds the UDisks2 block device mounted at a card root and reformats it as FAT over D-Bus.
 * findVolume asks the manager for every block device, reads each one's Filesystem.MountPoints, and
 * on the first match fills a CardVolume from Block properties. format then uses that volume's
 * object path to unmount, format with the kept label, and mount again, handing back the new mount
 * point. Every call goes through callAndWait, so the caller blocks until the reply or the timeout
 * while paint events still run. An error reply from any step becomes the error text through
 * failed.
 */
#include "config/CardFormatter.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QList>
#include <QVariantMap>

namespace
{

// Well-known names of the UDisks2 service and its manager, the interfaces used on each block
// object, and the standard D-Bus properties interface.
const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kManagerPath = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString kManager = QStringLiteral("org.freedesktop.UDisks2.Manager");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Quick calls (lookups) and the format itself, which may take minutes on a
// large slow card and waits for the user's authorisation.
constexpr int kLookupTimeoutMs = 10'000;
// 30 * 60 * 1000 = 1,800,000 ms, which is thirty minutes.
constexpr int kFormatTimeoutMs = 30 * 60 * 1000;

// Runs a call while the event loop keeps the windows painted (user input is
// held back so nothing else starts meanwhile).
QDBusMessage callAndWait(const QDBusConnection& bus, const QDBusMessage& msg, int timeoutMs)
{
    // The call is sent at once; the loop below is entered only when the reply is not already
    // there.
    QDBusPendingCall pending = bus.asyncCall(msg, timeoutMs);
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // Checked again after connecting: a reply that arrived between the first check and the
        // connect has already emitted finished, and exec would then wait for a signal that never
        // comes.
        if (!pending.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return pending.reply();
}

// True only for an error reply. The readable message is preferred, with the error name as a
// fallback when the message is empty.
bool failed(const QDBusMessage& reply, QString* error)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    if (error)
        *error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return true;
}

// One property through org.freedesktop.DBus.Properties.Get; invalid on error.
QVariant property(const QDBusConnection& bus, const QString& path, const QString& iface,
                  const QString& name)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, path, kProperties, "Get");
    msg << iface << name;
    const QDBusMessage reply = callAndWait(bus, msg, kLookupTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get answers with the value wrapped in a D-Bus variant, which is unwrapped here.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// UDisks2 passes paths as zero-terminated byte arrays ("ay").
QString pathFromBytes(QByteArray bytes)
{
    // Strips every trailing NUL, so the bytes of "/media/card" plus a terminator become
    // "/media/card".
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return QString::fromLocal8Bit(bytes);
}

// MountPoints is an array of byte arrays and arrives as a QDBusArgument. Anything else, including
// the invalid value from a failed Get on a device without a file system, gives an empty list, so
// that device is skipped.
QList<QByteArray> byteArrays(const QVariant& v)
{
    QList<QByteArray> out;
    if (v.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        arg >> out;
    }
    return out;
}

// "/media/card//" becomes "/media/card", while "/" stays "/" because of the size guard.
QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace

// Divides by 1000 until below 1000, stopping at TB. 31,914,983,424 bytes gives "31.9 GB", 999
// gives "999 B", and 5e15 stays in TB as "5000.0 TB".
QString formatVolumeSize(quint64 bytes)
{
    const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    double v = double(bytes);
    int u = 0;
    while (v >= 1000.0 && u < 4) {
        v /= 1000.0;
        ++u;
    }
    return u == 0 ? QStringLiteral("%1 B").arg(bytes)
                  : QStringLiteral("%1 %2").arg(v, 0, 'f', 1).arg(QLatin1String(units[u]));
}

UDisks2CardFormatter::UDisks2CardFormatter() : m_bus(QDBusConnection::systemBus()) {}

UDisks2CardFormatter::UDisks2CardFormatter(const QDBusConnection& bus) : m_bus(bus) {}

UDisks2CardFormatter::~UDisks2CardFormatter() = default;

bool UDisks2CardFormatter::findVolume(const QString& root, CardVolume& volume, QString* error)
{
    if (!m_bus.isConnected()) {
        if (error)
            *error = QStringLiteral("the system bus is not available");
        return false;
    }
    QDBusMessage msg =
        QDBusMessage::createMethodCall(kService, kManagerPath, kManager, "GetBlockDevices");
    // GetBlockDevices takes an options dictionary; an empty one is sent.
    msg << QVariantMap();
    const QDBusMessage reply = callAndWait(m_bus, msg, kLookupTimeoutMs);
    if (failed(reply, error))
        return false;
    QList<QDBusObjectPath> paths;
    // With no arguments in the reply the list stays empty, and the search ends in the not-found
    // error.
    if (!reply.arguments().isEmpty())
        reply.arguments().first().value<QDBusArgument>() >> paths;

    // A root such as "/media/card/" is compared as "/media/card", and mount points are stripped
    // the same way.
    const QString wanted = withoutTrailingSlash(root);
    for (const QDBusObjectPath& p : paths) {
        const QString path = p.path();
        const QList<QByteArray> mounts =
            byteArrays(property(m_bus, path, kFilesystem, "MountPoints"));
        for (const QByteArray& m : mounts) {
            if (withoutTrailingSlash(pathFromBytes(m)) != wanted)
                continue;
            volume.objectPath = path;
            volume.mountPoint = wanted;
            // PreferredDevice is tried first; Device is used when it is empty or cannot be read.
            volume.device =
                pathFromBytes(property(m_bus, path, kBlock, "PreferredDevice").toByteArray());
            if (volume.device.isEmpty())
                volume.device =
                    pathFromBytes(property(m_bus, path, kBlock, "Device").toByteArray());
            // A property that cannot be read yields an invalid QVariant, so the size becomes 0 and
            // the label empty.
            volume.sizeBytes = property(m_bus, path, kBlock, "Size").toULongLong();
            volume.label = property(m_bus, path, kBlock, "IdLabel").toString();
            return true;
        }
    }
    if (error)
        *error = QStringLiteral("no volume known to the disk service is mounted at %1").arg(wanted);
    return false;
}

bool UDisks2CardFormatter::format(const CardVolume& volume, QString& newRoot, QString* error)
{
    // Unmount first so that a busy file system is reported before anything is
    // erased; tear-down below would also do it.
    QDBusMessage unmount =
        QDBusMessage::createMethodCall(kService, volume.objectPath, kFilesystem, "Unmount");
    unmount << QVariantMap();
    if (failed(callAndWait(m_bus, unmount, kLookupTimeoutMs), error))
        return false;

    QVariantMap options;
    options.insert(QStringLiteral("label"), volume.label);
    // tear-down is passed so the service takes down what sits on the device before writing.
    options.insert(QStringLiteral("tear-down"), true);
    QDBusMessage fmt =
        QDBusMessage::createMethodCall(kService, volume.objectPath, kBlock, "Format");
    // Format takes the file system type first, then the options dictionary.
    fmt << QStringLiteral("vfat") << options;
    if (failed(callAndWait(m_bus, fmt, kFormatTimeoutMs), error))
        return false;

    QDBusMessage mount =
        QDBusMessage::createMethodCall(kService, volume.objectPath, kFilesystem, "Mount");
    mount << QVariantMap();
    const QDBusMessage mounted = callAndWait(m_bus, mount, kLookupTimeoutMs);
    if (failed(mounted, error))
        return false;
    // Mount replies with the mount path as its first argument; an empty or missing path is treated
    // as a failure.
    const QString point =
        mounted.arguments().isEmpty() ? QString() : mounted.arguments().first().toString();
    if (point.isEmpty()) {
        if (error)
            *error = QStringLiteral("the formatted card was not mounted again");
        return false;
    }
    // The trailing "/" gives the new root the same form as the card root that findVolume takes.
    newRoot = withoutTrailingSlash(point) + '/';
    return true;
}
