#pragma once

#include <QLabel>

// A one-line label that never widens its layout: a text longer than the room it gets ends
// in an ellipsis (on the reading-end side), and the whole text shows as its tooltip.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString fullText() const { return m_full; }
    bool isElided() const { return QLabel::text() != m_full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refit();

    QString m_full;
};
