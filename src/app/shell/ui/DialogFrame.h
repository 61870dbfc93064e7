#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QVBoxLayout;

// The frame every kit dialog shares: a header (title and an optional line under it), the
// body and a footer row for the buttons, with the kit's spacing.
struct DialogFrame
{
    QVBoxLayout *body;
    QHBoxLayout *footer;

    static DialogFrame build(QDialog *dialog, const QString &title, const QString &subtitle = {});
};
