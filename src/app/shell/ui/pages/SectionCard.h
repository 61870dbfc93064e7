#pragma once

#include <QWidget>

class QVBoxLayout;

// A titled card of the account pages: a heading and a line under it (both message keys,
// translated here), then the card's own content in body().
class SectionCard : public QWidget
{
    Q_OBJECT
public:
    SectionCard(const char *titleKey, const char *subtitleKey, QWidget *parent = nullptr);
    QVBoxLayout *body() const { return m_body; }

private:
    QVBoxLayout *m_body;
};
