#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QToolButton;

// The box that captures a key combination: it shows the binding's display form (or "Not
// set"); a click starts recording ("Press keys…"), during which every key press of the
// application is withheld. Escape or a pointer press stops without change, a modifier
// alone keeps waiting, any other press becomes the new binding. Any combination is
// accepted here; the settings page judges them.
class ShortcutRecorder : public QWidget
{
    Q_OBJECT

public:
    explicit ShortcutRecorder(QWidget *parent = nullptr);
    ~ShortcutRecorder() override;

    QString value() const { return m_value; }
    void setValue(const QString &value);
    bool isRecording() const { return m_recording; }
    void startRecording();
    void stopRecording();
    QString shownText() const;

signals:
    void valueChanged(const QString &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QString m_value;
    bool m_recording = false;
    bool m_pulse = false;
    QTimer m_blink;
    QLabel *m_text;
    QToolButton *m_clear;
};
