/*
 * Draws a round avatar from a picture or, when there is none, from a short text on an accent
 * gradient. The static helpers turn a user's name and stored picture address into the values
 * setContent() takes. An image that fails to load gives a null pixmap, so paintEvent() falls back
 * to the text, which is kept non-empty by a "?".
 */
#include "app/shell/ui/layout/Avatar.h"

#include "app/shell/ui/layout/ShellStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QUrl>

namespace {

// The first user-perceived character: a whole grapheme cluster, so an emoji, a flag or a
// letter with its combining marks never splits into a broken half.
QString firstGrapheme(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // Without a boundary the finder returns -1, and the whole text is used.
    return text.left(end > 0 ? end : text.size());
}

} // namespace

Avatar::Avatar(int size, QWidget *parent) : QWidget(parent), m_size(size), m_text(QStringLiteral("?"))
{
    setFixedSize(size, size);
}

QString Avatar::initials(const QString &name)
{
    // simplified() also folds tabs and repeated spaces, so "ana  maria lopez" gives "AM".
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString letters;
    for (int i = 0; i < words.size() && i < 2; ++i)
        letters.append(firstGrapheme(words.at(i)).toUpper());
    return letters.isEmpty() ? QStringLiteral("?") : letters;
}

QString Avatar::firstLetter(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : firstGrapheme(trimmed).toUpper();
}

QString Avatar::imagePathOf(const QString &avatarUrl)
{
    if (avatarUrl.isEmpty())
        return {};
    const QUrl url(avatarUrl);
    // A value that is no file URL, such as a plain path, passes through unchanged.
    return url.isLocalFile() ? url.toLocalFile() : avatarUrl;
}

void Avatar::setContent(const QString &text, const QString &imagePath)
{
    m_text = text.isEmpty() ? QStringLiteral("?") : text;
    m_image = imagePath.isEmpty() ? QPixmap() : QPixmap(imagePath);
    update();
}

void Avatar::setImage(const QPixmap &image)
{
    m_image = image;
    update();
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF circle(0.5, 0.5, width() - 1.0, height() - 1.0);
    QPainterPath clip;
    clip.addEllipse(circle);
    if (!m_image.isNull()) {
        p.setClipPath(clip);
        // Scaled in device pixels to stay sharp on dense screens, and expanded to cover the whole
        // circle. A 200 x 100 image in a 36 px avatar at ratio 2 becomes 144 x 72.
        const QPixmap scaled = m_image.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                              Qt::SmoothTransformation);
        // Half of the overhang in logical pixels, which centres the crop: 144 / 2 - 36 leaves 36,
        // so the picture starts at x = -18.
        const QPointF offset((scaled.width() / devicePixelRatioF() - width()) / 2.0,
                             (scaled.height() / devicePixelRatioF() - height()) / 2.0);
        p.drawPixmap(QRectF(-offset, QSizeF(scaled.size()) / devicePixelRatioF()), scaled, scaled.rect());
        return;
    }
    QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
    gradient.setColorAt(0, ShellStyle::primaryShade(400));
    gradient.setColorAt(1, ShellStyle::primaryShade(600));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(circle);
    QFont font = this->font();
    font.setBold(true);
    // Counts grapheme clusters, not UTF-16 units, so a lone flag emoji still gets the larger font.
    const bool two = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, m_text).toNextBoundary() < m_text.size();
    // At 36 px, two letters get 12 px and one gets 15; tiny avatars stop at 9.
    font.setPixelSize(qMax(9, int(height() * (two ? 0.36 : 0.44))));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}
