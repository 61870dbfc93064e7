/*
 * Builds the progress card and switches its bar between an endless and a measured state. The
 * constructor starts it endless; setStage may then be called repeatedly, on the GUI thread.
 */
#include "app/sheets/ui/SheetProgressDialog.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/DialogFrame.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

SheetProgressDialog::SheetProgressDialog(const QString &title, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("sheetProgress"));
    setModal(true);
    setWindowTitle(title);
    setMinimumWidth(380);
    const DialogFrame frame = DialogFrame::build(this, title);
    m_stage = new QLabel(t("Please wait..."));
    m_stage->setObjectName(QStringLiteral("sheetProgressStage"));
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("loadingBar"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    // A range of 0 to 0 is Qt's busy indicator.
    m_bar->setRange(0, 0);
    frame.body->addWidget(m_stage);
    frame.body->addWidget(m_bar);
}

// The stage is passed untranslated. With done 40 and total 200 the bar stands at 20%; a total of 0
// or less makes it endless again.
void SheetProgressDialog::setStage(const QString &stage, int done, int total)
{
    m_stage->setText(total > 0 ? t("{stage} ({done} of {total})", {{"stage", t(stage)}, {"done", done}, {"total", total}})
                               : t(stage));
    if (total > 0) {
        m_bar->setRange(0, total);
        m_bar->setValue(done);
    } else {
        m_bar->setRange(0, 0);
    }
}
