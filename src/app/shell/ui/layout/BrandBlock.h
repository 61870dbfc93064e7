#pragma once

#include <QWidget>

class QLabel;

// The application logo with the word "QUVENDA" and the slogan under it; at the head of the
// side panel (60 px logo) and at the start of the menu bar (40 px).
class BrandBlock : public QWidget
{
    Q_OBJECT
public:
    explicit BrandBlock(int logoSize, QWidget *parent = nullptr);
    void setTextVisible(bool visible);

private:
    QWidget *m_texts;
};
