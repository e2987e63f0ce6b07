#pragma once

#include "content/LinkPreview.h"
#include "ui/DesignTokens.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace pindra {

class LinkPreviewThumbnail;
class ProgressSpokes;
class Transition;

// What the text block of a link card shows.
struct LinkCardTexts {
    QString siteName; // the site's own name, else the host
    std::optional<QString> host; // "· host" after a site name; none without one
    std::optional<QString> summary;
};
LinkCardTexts linkCardTexts(const LinkPreview& preview, const std::optional<QString>& siteName,
                            const std::optional<QString>& summary);

// The rich card of a link with fetched page metadata: wide with the page
// image on top, or compact with the link's tile at its side (a spinner on it
// while metadata loads); then the site row, the title (two lines at most)
// and the summary (three). Everything comes in as plain values.
class LinkCardView : public QWidget {
    Q_OBJECT
public:
    LinkCardView(const LinkPreview& preview, const QString& title, const std::optional<QString>& summary,
                 const std::optional<QString>& siteName, const QImage& image, const QImage& icon, bool isLoading,
                 QWidget* parent = nullptr);

    bool isWide() const { return !m_image.isNull(); }
    // A new page image switches the layout, animated.
    void setImage(const QImage& image);
    void setLoading(bool loading);
    LinkPreviewThumbnail* thumbnail() const { return m_thumbnail; }
    ProgressSpokes* spinner() const { return m_spinner; }
    const LinkCardTexts& texts() const { return m_texts; }
    // The timing of the last change of layout; none before the first.
    std::optional<Animation> layoutAnimation() const { return m_layoutAnimation; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Height of the text block laid out in `width`; drawn when a painter is given.
    qreal textBlock(QPainter* painter, const QRectF& rect) const;
    qreal heroHeight(int width) const;
    void layoutChildren();

    LinkPreview m_preview;
    QString m_title;
    LinkCardTexts m_texts;
    QImage m_image;
    QImage m_icon;
    bool m_loading;
    LinkPreviewThumbnail* m_thumbnail;
    ProgressSpokes* m_spinner;
    Transition* m_transition;
    std::optional<Animation> m_layoutAnimation;
};

} // namespace pindra
