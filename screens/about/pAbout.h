#pragma once
// The About box's texts.

#include <QString>

// "1.2.0.0" -> "Version: 1.2.0.0"
QString AboutVersionText(const QString& fileVersion);
QString AboutOpenFailedMessage();
