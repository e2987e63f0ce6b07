/*
 * Shows the picture of a clip, still or as a playing GIF, scaled in proportion. chooseClipImage
 * decides between animated, still and nothing; ClipImage paints a still picture itself and hands a
 * GIF to an AnimatedImageView child with a badge on top. The choice is made again when the item is
 * set or the manager reports changed items, and the player is kept across such reloads so that
 * playback can go on. contentRect places the picture in both cases, and the sizes offered to
 * layouts come from the decoded image.
 */
#include "ui/ClipImage.h"

#include "core/ClipboardManager.h"
#include "platform/Appearance.h"
#include "ui/DesignTokens.h"
#include "ui/Painting.h"

#include <QFile>
#include <QFontMetricsF>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pindra {

namespace {

// The small "GIF" mark over a playing picture. Assistive technology skips
// it: the picture's own label says the same.
class GifBadge : public QWidget {
public:
    explicit GifBadge(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        // No layout manages the badge, so it takes its own size here; the picture view later just
        // moves it.
        resize(sizeHint());
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(5 + metrics.horizontalAdvance(QStringLiteral("GIF")) + 5)),
                int(std::ceil(2 + metrics.height() + 2))};
    }

protected:
    // Hides QWidget::font, so that measuring in sizeHint and drawing use the same font.
    QFont font() const { return systemFont(10, QFont::Bold); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        const QPainterPath capsule = capsulePath(box);
        // A thin frosted layer: light over light pictures, dark in dark.
        const Color material(QColor::fromRgbF(1, 1, 1, 0.6f), QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.55f));
        painter.fillPath(capsule, material.resolved(this));
        painter.setFont(font());
        painter.setPen(Color::labelColor().resolved(this));
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("GIF"));
    }
};

constexpr int kBadgeInset = 6;

} // namespace

// A picture of 200 × 100 in bounds of 100 × 100 at the origin becomes 100 × 50 at (0, 25) with
// `fit`, and 200 × 100 at (-50, 0) with `fill`. An empty picture or empty bounds give an empty
// rectangle.
QRectF contentRect(const QSizeF& picture, const QRectF& bounds, ContentMode mode)
{
    if (picture.isEmpty() || bounds.isEmpty())
        return {};
    const QSizeF size = picture.scaled(bounds.size(),
                                       mode == ContentMode::fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    return {bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2, size.width(),
            size.height()};
}

ClipImageChoice chooseClipImage(ClipboardManager& manager, const ClipboardItem& item)
{
    ClipImageChoice choice;
    if (item.type != ClipboardType::image)
        return choice;
    const QImage image = manager.image(item);
    // A GIF without a file address falls through to the still path below, so its decoded picture
    // is shown all the same.
    if (manager.isAnimatedGIF(item)) {
        const std::optional<QString> url = manager.imageFileURL(item);
        if (url && !image.isNull() && image.height() > 0) {
            choice.path = ClipImageChoice::Path::animated;
            choice.fileURL = *url;
            choice.image = image;
            return choice;
        }
    }
    if (!image.isNull()) {
        choice.path = ClipImageChoice::Path::still;
        choice.image = image;
    }
    return choice;
}

bool reduceMotionNow()
{
    const Appearance* appearance = Appearance::shared();
    return appearance != nullptr && appearance->reduceMotion();
}

AnimatedImageView::AnimatedImageView(const QString& fileURL, QWidget* parent)
    : QWidget(parent)
    , m_fileURL(fileURL)
{
    // The surrounding layout may make the view smaller than the picture.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (Appearance* appearance = Appearance::shared())
        connect(appearance, &Appearance::reduceMotionChanged, this, &AnimatedImageView::refresh);
    load();
    refresh();
}

void AnimatedImageView::setFileURL(const QString& fileURL)
{
    // refresh compares this with m_loadedURL, so setting the same address again leaves a working
    // movie as it is.
    m_fileURL = fileURL;
    refresh();
}

void AnimatedImageView::load()
{
    // m_movie is a QPointer, so it turns null by itself when the old movie goes.
    delete m_movie;
    ++m_loads;
    m_loadedURL = m_fileURL;
    // Any extension: the reader tells GIF bytes by their signature.
    auto* movie = new QMovie(this);
    movie->setFileName(m_fileURL);
    // Decoded frames are not kept, which saves memory on long animations at the cost of decoding
    // them again on each loop.
    movie->setCacheMode(QMovie::CacheNone);
    // The overload of update without arguments drops the frame number that the signal carries.
    connect(movie, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
    m_movie = movie;
    if (m_movie->isValid())
        m_movie->jumpToFrame(0);
}

void AnimatedImageView::refresh()
{
    // A movie that has no frame to show counts as not loaded, so a file that could not be read
    // earlier gets another try at the next refresh.
    const bool holdsPicture = m_movie && m_movie->isValid() && !m_movie->currentImage().isNull();
    if (!holdsPicture || m_loadedURL != m_fileURL)
        load();
    if (!m_movie->isValid())
        return;
    if (reduceMotionNow()) {
        m_movie->stop();
        // Stopping alone would leave the picture on whatever frame it had reached.
        m_movie->jumpToFrame(0);
    } else if (m_movie->state() != QMovie::Running) {
        m_movie->start();
    }
    update();
}

bool AnimatedImageView::isPlaying() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

QSize AnimatedImageView::sizeHint() const
{
    if (m_movie && m_movie->isValid())
        return m_movie->currentImage().size();
    return {};
}

void AnimatedImageView::paintEvent(QPaintEvent*)
{
    if (!m_movie)
        return;
    const QImage frame = m_movie->currentImage();
    if (frame.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    const QRectF drawn = contentRect(frame.size(), rect(), ContentMode::fit);
    // The clip follows the drawn picture, not the widget, so the corners are round even where the
    // picture leaves space at the sides.
    if (m_cornerRadius > 0)
        painter.setClipPath(continuousRoundedRect(drawn, m_cornerRadius));
    painter.drawImage(drawn, frame);
}

void AnimatedImageView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

ClipImage::ClipImage(ClipboardManager& manager, const ClipboardItem& item, ContentMode mode, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_item(item)
    , m_mode(mode)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The manager is held by reference and has to outlive this widget.
    connect(&m_manager, &ClipboardManager::itemsChanged, this, &ClipImage::reload);
    reload();
}

void ClipImage::setItem(const ClipboardItem& item)
{
    m_item = item;
    reload();
}

void ClipImage::setContentMode(ContentMode mode)
{
    m_mode = mode;
    // The mode affects where the picture goes, not which one is chosen, so no reload is needed.
    layoutChildren();
    update();
}

void ClipImage::reload()
{
    m_choice = chooseClipImage(m_manager, m_item);
    const bool animated = m_choice.path == ClipImageChoice::Path::animated;
    if (animated) {
        // The player and its badge are created and deleted together, which lets the other methods
        // test m_animated alone.
        if (!m_animated) {
            m_animated = new AnimatedImageView(m_choice.fileURL, this);
            m_badge = new GifBadge(this);
        } else {
            m_animated->setFileURL(m_choice.fileURL);
        }
        // Children added to a widget that is already visible stay hidden until shown.
        m_animated->show();
        m_badge->show();
        m_badge->raise();
        setAccessibleName(QStringLiteral("Animated GIF"));
    } else {
        delete m_animated;
        delete m_badge;
        // These are plain pointers; left set, they would make the next reload use deleted widgets.
        m_animated = nullptr;
        m_badge = nullptr;
        setAccessibleName(QString());
    }
    updateGeometry();
    layoutChildren();
    update();
}

// With `fill` the rectangle can reach beyond the widget and have a negative left or top.
QRectF ClipImage::pictureRect() const
{
    if (m_choice.path == ClipImageChoice::Path::none)
        return {};
    return contentRect(m_choice.image.size(), rect(), m_mode);
}

void ClipImage::layoutChildren()
{
    if (!m_animated)
        return;
    // Rounds outward to whole pixels, so the child covers the full picture rectangle. That
    // rectangle already has the picture's proportions, and the player's own `fit` therefore fills
    // it closely.
    const QRect picture = pictureRect().toAlignedRect();
    m_animated->setGeometry(picture);
    // A filling picture overflows the view; the badge stays in sight.
    const QPoint corner(qMax(picture.left(), 0), qMax(picture.top(), 0));
    // If the picture starts at x = -50, the corner is taken as 0 and the badge lands at x = 6.
    m_badge->move(corner + QPoint(kBadgeInset, kBadgeInset));
}

void ClipImage::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

QSize ClipImage::sizeHint() const
{
    // Nothing to draw takes no space.
    if (m_choice.path == ClipImageChoice::Path::none)
        return {0, 0};
    return m_choice.image.size();
}

bool ClipImage::hasHeightForWidth() const
{
    return m_choice.path != ClipImageChoice::Path::none;
}

int ClipImage::heightForWidth(int width) const
{
    // The width check also guards the division below. A picture of 400 × 200 given a width of 300
    // asks for 300 × 200 / 400 = 150.
    if (m_choice.path == ClipImageChoice::Path::none || m_choice.image.width() <= 0)
        return 0;
    return int(std::lround(double(width) * m_choice.image.height() / m_choice.image.width()));
}

void ClipImage::paintEvent(QPaintEvent*)
{
    // An animated picture is drawn by its child widget; painting the first frame here too would
    // show it behind the moving one.
    if (m_choice.path != ClipImageChoice::Path::still)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), m_choice.image);
}

} // namespace pindra
