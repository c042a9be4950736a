#pragma once

// Formatting the storage card. The settings dialog talks to this small
// interface only, so its flow can be exercised without a device; the real
// implementation asks the desktop's disk service (UDisks2 on the system bus).

#include <QDBusConnection>
#include <QString>
#include <QtGlobal>

// The volume behind a card root, as the user is shown it before a format.
struct CardVolume {
    QString device; // "/dev/sdb1"
    quint64 sizeBytes = 0;
    QString label;      // file system label, kept by the format
    QString mountPoint; // without a trailing "/"
    QString objectPath; // service-specific handle of the volume
};

class CardFormatter
{
public:
    virtual ~CardFormatter() = default;

    // The volume mounted at root (a card root ending in "/"); false, with the
    // reason, when nothing the service knows is mounted there.
    virtual bool findVolume(const QString& root, CardVolume& volume, QString* error) = 0;

    // Unmounts, writes a fresh FAT file system with the same label and mounts
    // it again; newRoot is the new mount point with a trailing "/". False,
    // with the reason, when any step fails or the user refused to authorise.
    virtual bool format(const CardVolume& volume, QString& newRoot, QString* error) = 0;
};

// UDisks2 over D-Bus: Block.Format with type "vfat", then Filesystem.Mount.
class UDisks2CardFormatter : public CardFormatter
{
public:
    // The system bus, unless a test hands in a private one.
    UDisks2CardFormatter();
    explicit UDisks2CardFormatter(const QDBusConnection& bus);
    ~UDisks2CardFormatter() override;

    bool findVolume(const QString& root, CardVolume& volume, QString* error) override;
    bool format(const CardVolume& volume, QString& newRoot, QString* error) override;

private:
    QDBusConnection m_bus;
};

// "31.9 GB" style size for the confirmation text (decimal units, as disk
// makers print them on cards).
QString formatVolumeSize(quint64 bytes);
