#pragma once

#include <QAbstractButton>

struct CatalogDesign;

// One catalogue design to choose: its icon, title, hint and a badge with its columns
// ("3 Columns") or cards per row ("4 per row"); the chosen one is outlined.
class CatalogDesignCard : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CatalogDesignCard(const CatalogDesign &design, QWidget *parent = nullptr);

    QString designId() const { return m_id; }
    QString badge() const { return m_badge; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF textBox(const QRectF &card) const;

    QString m_id;
    QString m_icon;
    QString m_title;
    QString m_hint;
    QString m_badge;
};
