#include "app/shell/ui/DialogShow.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/SmallViewport.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

DialogShow::DialogShow(const QString &title, QWidget *parent) : QDialog(parent)
{
    build(title, {});
}

DialogShow::DialogShow(const QString &title, const QString &subtitle, QWidget *parent) : QDialog(parent)
{
    build(title, subtitle);
}

void DialogShow::build(const QString &title, const QString &subtitle)
{
    setObjectName(QStringLiteral("dialogShow"));
    setModal(true);
    setMinimumWidth(SmallViewport::dialogWidth(parentWidget(), 520));
    setAttribute(Qt::WA_DeleteOnClose);
    const DialogFrame frame = DialogFrame::build(this, title.isEmpty() ? t("Show Record") : title, subtitle);
    m_body = frame.body;
    auto *body = new QWidget;
    m_grid = new QGridLayout(body);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(24);
    m_grid->setVerticalSpacing(12);
    m_grid->setColumnStretch(1, 1);
    frame.body->addWidget(body);
    frame.body->addStretch();
    auto *close = new QPushButton(t("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setProperty("variant", "outlined");
    frame.footer->addStretch();
    frame.footer->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void DialogShow::addRow(const QString &label, const QString &value)
{
    auto *text = new QLabel(value.isEmpty() ? QStringLiteral("-") : value);
    text->setObjectName(QStringLiteral("showValue"));
    text->setWordWrap(true);
    // At the side the page reads from, whatever the value's own script: a wrapped label
    // lays a Latin name out from the left otherwise, even on a right-to-left page.
    text->setAlignment(Qt::AlignTop | Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The whole width of its column, so a long value (a supplier's name) wraps onto as many
    // lines as it needs: a label placed at its own size hint would get the height of fewer.
    placeRow(label, text, {});
}

void DialogShow::addWidgetRow(const QString &label, QWidget *value)
{
    placeRow(label, value, Qt::AlignTop | Qt::AlignLeading);
}

void DialogShow::placeRow(const QString &label, QWidget *value, Qt::Alignment alignment)
{
    if (m_gridColumn >= m_pairsPerRow) {
        m_gridColumn = 0;
        ++m_gridRow;
    }
    auto *name = new QLabel(label);
    name->setObjectName(QStringLiteral("showLabel"));
    m_grid->addWidget(name, m_gridRow, m_gridColumn * 2, Qt::AlignTop);
    m_grid->addWidget(value, m_gridRow, m_gridColumn * 2 + 1, alignment);
    ++m_gridColumn;
    ++m_rows;
}

void DialogShow::setPairsPerRow(int pairs)
{
    // A phone shows one pair a row: two would hold the dialog wider than the screen.
    m_pairsPerRow = SmallViewport::isSmall(parentWidget()) ? 1 : std::max(1, pairs);
    for (int column = 0; column < 2 * m_pairsPerRow; ++column)
        m_grid->setColumnStretch(column, column % 2);
    if (m_pairsPerRow > 1)
        setMinimumWidth(std::max(minimumWidth(), 380 * m_pairsPerRow));
}

void DialogShow::addTopWidget(QWidget *widget)
{
    m_body->insertWidget(m_tops++, widget, 0, Qt::AlignHCenter);
}

void DialogShow::addWideRow(const QString &label, QWidget *value)
{
    if (m_gridColumn > 0) {
        m_gridColumn = 0;
        ++m_gridRow;
    }
    auto *name = new QLabel(label);
    name->setObjectName(QStringLiteral("showLabel"));
    m_grid->addWidget(name, m_gridRow++, 0, 1, 2 * m_pairsPerRow, Qt::AlignTop | Qt::AlignLeading);
    m_grid->addWidget(value, m_gridRow, 0, 1, 2 * m_pairsPerRow);
    m_gridColumn = m_pairsPerRow; // the next pair starts a row of its own
    ++m_rows;
}
