#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// The application's logo: a friendly till face drawn in the accent's shades. The "badge"
// variant sits on a rounded square with an accent gradient and a soft shadow; the "mark"
// variant is the face alone. Animated, the box floats up and down (3.2 s) and the eyes
// blink every 4.5 s; with reduced motion, or not animated, it stands still.
class AppLogo : public QWidget
{
    Q_OBJECT
public:
    enum class Variant { Badge, Mark };
    explicit AppLogo(int size = 40, Variant variant = Variant::Badge, bool animated = false, QWidget *parent = nullptr);

    void setLogoSize(int size);
    int logoSize() const { return m_size; }
    Variant variant() const { return m_variant; }
    static void setReducedMotion(bool reduced);
    static bool reducedMotion();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    Variant m_variant;
    bool m_animated;
    QElapsedTimer m_clock;
    QTimer m_frame;
};
