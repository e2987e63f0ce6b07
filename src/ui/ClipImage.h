#pragma once

#include "core/ClipboardItem.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <QMovie>

namespace pindra {

class ClipboardManager;

// How a picture fills the space it is given; both keep its aspect ratio.
enum class ContentMode {
    fit, // whole inside the space
    fill, // covering the space, overflowing it
};
// Where a picture of `picture` size goes in `bounds`, centred.
QRectF contentRect(const QSizeF& picture, const QRectF& bounds, ContentMode mode);

// How an image clip is drawn.
struct ClipImageChoice {
    enum class Path { none, still, animated };
    Path path = Path::none;
    QString fileURL; // the GIF file, for the animated path
    QImage image; // the decoded picture (first frame for a GIF)
};
// Animated when the file is a GIF and its picture decodes with a height; a
// still picture when one decodes; else nothing.
ClipImageChoice chooseClipImage(ClipboardManager& manager, const ClipboardItem& item);

// Whether animated pictures should stand still now (the desktop's Reduce
// Motion setting; false when no appearance is registered).
bool reduceMotionNow();

// Plays an animated picture from a file (GIF bytes under any extension),
// scaled proportionally into its rectangle. It stands on its first frame
// while Reduce Motion is on. The file is read again only when the address
// changes or nothing could be shown.
class AnimatedImageView : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedImageView(const QString& fileURL, QWidget* parent = nullptr);

    QString fileURL() const { return m_fileURL; }
    void setFileURL(const QString& fileURL);
    // Applies the Reduce Motion setting and reloads when needed.
    void refresh();

    QMovie* movie() const { return m_movie; }
    bool isPlaying() const;
    // How many times the file was opened.
    int loadCount() const { return m_loads; }
    // Rounds the corners of the drawn picture (0: square).
    void setCornerRadius(qreal radius);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    QString m_fileURL;
    QString m_loadedURL;
    QPointer<QMovie> m_movie;
    int m_loads = 0;
    qreal m_cornerRadius = 0;
};

// The picture of one image clip: an animated GIF plays with a "GIF" badge,
// any other picture stands still, and a clip without a readable picture
// draws nothing and takes no space.
class ClipImage : public QWidget {
    Q_OBJECT
public:
    ClipImage(ClipboardManager& manager, const ClipboardItem& item, ContentMode mode = ContentMode::fit,
              QWidget* parent = nullptr);

    void setItem(const ClipboardItem& item);
    void setContentMode(ContentMode mode);
    ClipImageChoice::Path path() const { return m_choice.path; }
    AnimatedImageView* animatedView() const { return m_animated; }
    QWidget* badge() const { return m_badge; }
    // Where the picture is drawn, in the widget.
    QRectF pictureRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();
    void layoutChildren();

    ClipboardManager& m_manager;
    ClipboardItem m_item;
    ContentMode m_mode;
    ClipImageChoice m_choice;
    AnimatedImageView* m_animated = nullptr;
    QWidget* m_badge = nullptr;
};

} // namespace pindra
