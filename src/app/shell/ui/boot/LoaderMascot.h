#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// The loader's mascot: a 200 x 200 box with a friendly screen face inside a spinning
// progress ring. It dances with two floating notes when celebrating, and on failure the
// ring stops and turns red while the face turns sad, cries and shakes.
class LoaderMascot : public QWidget
{
    Q_OBJECT

public:
    enum class Mood { Working, Celebrating, Failed };

    explicit LoaderMascot(QColor primary, bool dark, QWidget *parent = nullptr);
    void setMood(Mood mood);
    Mood mood() const { return m_mood; }
    QSize sizeHint() const override { return {200, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_primary;
    bool m_dark;
    Mood m_mood = Mood::Working;
    QElapsedTimer m_clock;
    QTimer m_frame;
    qint64 m_moodSince = 0;
};
