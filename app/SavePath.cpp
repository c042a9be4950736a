/*
 * Runs the desktop save dialog, passing the suggested path in and the chosen path back out as
 * local-encoded bytes.
 */
#include "app/SavePath.h"

#include <QFile>
#include <QFileDialog>

std::string AskSavePath(QWidget* owner, const std::string& suggested, const QString& filter)
{
    const QString chosen = QFileDialog::getSaveFileName(
        owner, QString(), QFile::decodeName(QByteArray::fromStdString(suggested)), filter);
    return QFile::encodeName(chosen).toStdString();
}
