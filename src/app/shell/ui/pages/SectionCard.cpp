/*
 * Builds a card whose own layout is handed out through body(), so content a page adds there lands
 * below the heading and subtitle.
 */
#include "app/shell/ui/pages/SectionCard.h"

#include "app/i18n/Translator.h"

#include <QLabel>
#include <QVBoxLayout>

SectionCard::SectionCard(const char *titleKey, const char *subtitleKey, QWidget *parent)
    : QWidget(parent), m_body(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("sectionCard"));
    setAttribute(Qt::WA_StyledBackground);
    m_body->setContentsMargins(20, 18, 20, 20);
    m_body->setSpacing(12);
    auto *heading = new QLabel(t(QString::fromUtf8(titleKey)), this);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    auto *line = new QLabel(t(QString::fromUtf8(subtitleKey)), this);
    line->setObjectName(QStringLiteral("sectionSubtitle"));
    line->setWordWrap(true);
    m_body->addWidget(heading);
    m_body->addWidget(line);
    // Comes on top of the layout's spacing: the content starts 12 + 4 = 16 px below the subtitle.
    m_body->addSpacing(4);
}
