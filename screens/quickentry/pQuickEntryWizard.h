#pragma once
// The texts of the Quick Entry wizard without its widgets: its pages' instructions and
// its messages.

#include <QString>
#include <QStringList>

QStringList SelectAnimalsInstructions();
QStringList PurchasingSellingInstructions();

QString NoSelectedAnimalsMessage();
QString ApplyToAllQuestion();
QString ProcessCompleteMessage();
QString CloseWizardQuestion();
QString QuickEntryCancelQuestion();
QString PurchasingSellingSaveFailedMessage();
QString CloseTablesFailedMessage();
QString OpenTablesFailedMessage();
QString OpenWizardFailedMessage();
