/*
 * Builds stacked bands on a bare dialog and hands back the layouts of the two a caller fills. The
 * body band sits inside a DialogBodyScroll and takes the spare height, while the header, rule and
 * footer keep theirs. Everything hangs from the dialog's own layout, so the dialog owns the
 * widgets and the returned pointers live no longer than it does.
 */
#include "app/shell/ui/DialogFrame.h"

#include "app/shell/ui/DialogBodyScroll.h"
#include "app/shell/ui/DialogScreenFit.h"
#include "app/shell/ui/ScannerKeyGuard.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Call this once, on a dialog with no layout yet: Qt refuses a second top-level layout on a
// widget.
DialogFrame DialogFrame::build(QDialog *dialog, const QString &title, const QString &subtitle)
{
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("dialogHeader"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(26, 22, 26, 14);
    headerLayout->setSpacing(4);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    headerLayout->addWidget(titleLabel);
    // An empty subtitle adds no label, so the header keeps no gap for it.
    if (!subtitle.isEmpty()) {
        auto *line = new QLabel(subtitle);
        line->setObjectName(QStringLiteral("dialogSubtitle"));
        line->setWordWrap(true);
        headerLayout->addWidget(line);
    }
    column->addWidget(header);

    auto *rule = new QFrame;
    rule->setObjectName(QStringLiteral("dialogRule"));
    rule->setFixedHeight(1);
    column->addWidget(rule);

    auto *bodyWidget = new QWidget;
    bodyWidget->setObjectName(QStringLiteral("dialogBody"));
    auto *body = new QVBoxLayout(bodyWidget);
    body->setContentsMargins(26, 20, 26, 20);
    body->setSpacing(14);
    column->addWidget(new DialogBodyScroll(bodyWidget), 1);

    auto *footerWidget = new QWidget;
    footerWidget->setObjectName(QStringLiteral("dialogFooter"));
    auto *footer = new QHBoxLayout(footerWidget);
    footer->setContentsMargins(26, 14, 26, 20);
    footer->setSpacing(10);
    column->addWidget(footerWidget);

    DialogScreenFit::install(dialog);
    ScannerKeyGuard::install(dialog);
    return {body, footer};
}
