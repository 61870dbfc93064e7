#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// A small modal card shown while a spreadsheet is written or read: the command, the stage
// and a bar (moving without end while the size is not known).
class SheetProgressDialog : public QDialog
{
    Q_OBJECT

public:
    SheetProgressDialog(const QString &title, QWidget *parent = nullptr);

    void setStage(const QString &stage, int done, int total);

private:
    QLabel *m_stage;
    QProgressBar *m_bar;
};
