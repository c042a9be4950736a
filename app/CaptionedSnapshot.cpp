/*
 * Builds one JPEG from the player's current front and rear pictures with a text caption strip
 * beneath them. SaveCaptionedSnapshot has the player capture each channel to a JPEG in a scratch
 * folder and reads it back through capturedPicture. It then asks SnapshotCaption for the caption
 * lines and hands pictures and caption to ComposeSnapshot. The composed picture is copied row by
 * row into a FrameImage, whose saveJpeg writes the file. A missing front picture or a failed write
 * ends the call with a reason in error, while a missing rear picture only leaves the front alone.
 */
#include "app/CaptionedSnapshot.h"

#include "media/FrameImage.h"
#include "media/MediaPlayer.h"
#include "sensors/ClipWithTrack.h"
#include "sensors/TrackWriters.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>
#include <cstring>
#include <ctime>

namespace
{

// Formats a play position as minutes, seconds and tenths: 75,300 ms gives 1 minute, 75 % 60 = 15
// seconds and 753 % 10 = 3 tenths, "01:15.3". Minutes are not wrapped at the hour.
QString positionText(int64_t ms)
{
    return QString::asprintf("%02lld:%02lld.%lld", static_cast<long long>(ms / 60000),
                             static_cast<long long>(ms / 1000 % 60),
                             static_cast<long long>(ms / 100 % 10));
}

// The frame's time on the camera's clock (the clock its file names use).
QString cameraTimeText(const std::string& name, int64_t positionMs)
{
    const int64_t startUtc = RecordingStartUtc(name);
    // A start of 0 is taken as no known start, and the caption shows dashes instead of a time.
    if (startUtc == 0)
        return QStringLiteral("----");
    // Adding kCameraUtcOffsetHours and then formatting with gmtime_r prints the camera's clock
    // rather than this machine's local time; the position adds whole seconds only, so 83,900 ms
    // adds 83 s.
    const time_t t =
        static_cast<time_t>(startUtc + kCameraUtcOffsetHours * 3600 + positionMs / 1000);
    std::tm clock{};
    char text[32] = "";
    if (gmtime_r(&t, &clock))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &clock);
    return QString::fromLatin1(text);
}

// The capture writes JPEG files; read one back (and remove it).
QImage capturedPicture(VMediaPlayer& player, int channel, const QString& path)
{
    // A failed Capture yields a null image, which callers treat as no picture.
    if (!player.Capture(channel, QFile::encodeName(path).toStdString()))
        return QImage();
    // The file is loaded before it is removed; a file QImage cannot read also gives a null image.
    QImage image(path);
    QFile::remove(path);
    return image;
}

} // namespace

QStringList SnapshotCaption(const SnapshotFacts& f)
{
    // The name is decoded from the local file-name encoding so non-ASCII names show as text.
    const QString name = QFile::decodeName(QByteArray::fromStdString(f.recordingName));
    QStringList lines;
    lines << QStringLiteral("%1   %2 +%3")
                 .arg(cameraTimeText(f.recordingName, f.positionMs), name,
                      positionText(f.positionMs));
    // Latitude and longitude print as magnitudes with a hemisphere letter taken from the sign:
    // -33.5 becomes "33.500000 S" and 151.2 becomes "151.200000 E".
    QString second = f.hasFix
                         ? QString::asprintf("%.1f km/h   GPS %.6f %c, %.6f %c", f.speedKmh,
                                             std::abs(f.latitude), f.latitude < 0 ? 'S' : 'N',
                                             std::abs(f.longitude), f.longitude < 0 ? 'W' : 'E')
                         : QStringLiteral("GPS: no fix");
    // G values are appended to the second line, so the caption always has exactly two lines.
    if (f.hasG)
        second += QString::asprintf("   G x %d y %d z %d", f.gx, f.gy, f.gz);
    lines << second;
    return lines;
}

QImage ComposeSnapshot(const QImage& front, const QImage& rear, const QStringList& caption)
{
    // The front picture sets the height; the rear is scaled to it keeping its aspect ratio, and is
    // dropped when null or when the front has no height.
    const int height = front.height();
    const QImage rearScaled = rear.isNull() || height <= 0
                                  ? QImage()
                                  : rear.scaledToHeight(height, Qt::SmoothTransformation);
    QFont font;
    // Font size follows the picture height with a floor of 12 pixels: a 1080-row front gives 45, a
    // 240-row front gives 12 instead of 10.
    font.setPixelSize(std::max(12, height / 24));
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.lineSpacing();
    const int margin = lineHeight / 2;
    // The strip holds every caption line plus half a line of margin above and below: two lines at
    // a spacing of 50 give 2 × 50 + 2 × 25 = 150 rows.
    const int stripHeight = static_cast<int>(caption.size()) * lineHeight + 2 * margin;
    const int width = front.width() + rearScaled.width();

    QImage out(width, height + stripHeight, QImage::Format_RGB888);
    // The black fill is the strip's background behind the white text.
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.drawImage(0, 0, front);
    if (!rearScaled.isNull())
        painter.drawImage(front.width(), 0, rearScaled);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // drawText takes a baseline, so the first line sits one margin plus the font ascent below the
    // pictures, and each later line one line spacing lower.
    int y = height + margin + metrics.ascent();
    for (const QString& line : caption) {
        painter.drawText(margin, y, line);
        y += lineHeight;
    }
    return out;
}

bool SaveCaptionedSnapshot(VMediaPlayer& player, const SnapshotFacts& facts,
                           const std::string& path, std::string& error)
{
    // The scratch folder, with anything left in it, is removed when scratch goes out of scope.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        error = "no temporary folder for the pictures";
        return false;
    }
    const QImage front = capturedPicture(player, 0, scratch.filePath("front.jpg"));
    if (front.isNull()) {
        error = "no front picture to save";
        return false;
    }
    // The rear channel is captured only when the player has more than one; a failed rear capture
    // is not an error.
    const QImage rear = player.GetChannelCount() > 1
                            ? capturedPicture(player, 1, scratch.filePath("rear.jpg"))
                            : QImage();
    // Converted to RGB32 so each scan line has a fixed four bytes per pixel for the row copy
    // below.
    const QImage composed =
        ComposeSnapshot(front, rear, SnapshotCaption(facts)).convertToFormat(QImage::Format_RGB32);
    // Through FrameImage, so the JPEG is written as every capture is.
    FrameImage frame(composed.width(), composed.height());
    uint8_t* pixels = frame.mutableData();
    const size_t rowBytes = static_cast<size_t>(composed.width()) * FrameImage::kBytesPerPixel;
    // Rows are copied one at a time because the frame's rows start widthStep bytes apart,
    // independent of the image's scan-line spacing; each copy takes width × kBytesPerPixel bytes.
    for (int row = 0; row < composed.height(); ++row)
        std::memcpy(pixels + static_cast<size_t>(row) * frame.widthStep(),
                    composed.constScanLine(row), rowBytes);
    if (!frame.saveJpeg(path)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
