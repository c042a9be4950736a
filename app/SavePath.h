#pragma once

// The desktop's save dialog for the window's file commands.

#include <QString>
#include <string>

class QWidget;

// The chosen path in the local encoding (file names are bytes), empty when
// the user cancelled.
std::string AskSavePath(QWidget* owner, const std::string& suggested, const QString& filter);
