#pragma once

#include "core/ClipboardItem.h"
#include "ui/DesignTokens.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;

namespace pindra {

class PrivacySettings;
class Transition;

// The dots that stand for a hidden clip in a one-line row.
inline const QString sensitiveDots = QString(12, QChar(0x2022));

// The capsule "Show" button of a masked clip.
class SensitiveShowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SensitiveShowButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

// Hides the content of a sensitive clip until the user shows it. The compact
// form stands in for one-line rows (dots and the button); the full form
// draws a blurred picture of the content under the button. While masked the
// content widget itself is hidden: it cannot be read by assistive
// technology, take focus, or have its text selected, dragged or copied.
// A reveal is shared through the privacy settings by every mask of the clip.
class SensitiveMask : public QWidget {
    Q_OBJECT
public:
    // How far the full form blurs the hidden content.
    static constexpr qreal kBlurRadius = 10;

    SensitiveMask(QWidget* content, const ClipboardItem& item, bool compact, PrivacySettings& privacy,
                  QWidget* parent = nullptr);

    void setItem(const ClipboardItem& item);
    const ClipboardItem& item() const { return m_item; }
    bool isCompact() const { return m_compact; }
    bool isMasked() const;
    QWidget* content() const { return m_content; }
    SensitiveShowButton* showButton() const { return m_button; }
    QLabel* dotsLabel() const { return m_dots; }
    // The timing of the reveal under way; none when idle.
    std::optional<Animation> runningReveal() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A content that wraps (a title) keeps the height of its lines.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void reveal();
    void layoutChildren();
    void stepFade();

    QPointer<QWidget> m_content;
    ClipboardItem m_item;
    bool m_compact;
    PrivacySettings& m_privacy;
    QLabel* m_dots;
    SensitiveShowButton* m_button;
    Transition* m_reveal;
    std::optional<Animation> m_revealTiming;
    QPointer<QGraphicsOpacityEffect> m_fade;
    QTimer m_fadeTimer;
    bool m_wasMasked = false;
};

} // namespace pindra
