#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// A plain alert box with one OK button, opened without blocking the caller (the web
// build's window alert).
class PlainAlert
{
public:
    static QMessageBox *show(QWidget *parent, const QString &message);
};
