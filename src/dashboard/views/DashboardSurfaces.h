#pragma once

#include "ui/DesignTokens.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <QWidget>

#include <functional>

class QDropEvent;
class QMimeData;
class QScrollArea;

namespace pindra {

class DSButton;
class DSText;

// Makes `widget` a drop target for clips: it takes only plain text, tells
// `hover` while a drag is over it, and hands the dropped text (the only
// item a drop carries here) to `perform`, which says whether it took it.
class ClipDropTarget : public QObject {
    Q_OBJECT
public:
    using Perform = std::function<bool(const QList<QVariant>& items)>;
    ClipDropTarget(QWidget* widget, std::function<void(bool)> hover, Perform perform);

    // The items a drop of this data carries: its text, or none.
    static QList<QVariant> dropItems(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(bool)> m_hover;
    Perform m_perform;
    bool m_hovering = false;
};

// One line above the page: a coloured marker, a title, a message and one
// button, on a tinted rounded band.
class NoticeBanner : public QWidget {
    Q_OBJECT
public:
    NoticeBanner(QWidget* parent = nullptr);

    void setNotice(const Color& marker, const QString& title, const QString& message, const QString& buttonTitle,
                   std::function<void()> action);
    QString title() const;
    QString message() const;
    DSButton* button() const { return m_button; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color m_marker;
    DSText* m_title;
    DSText* m_message;
    DSButton* m_button;
    std::function<void()> m_action;
};

// The "Copied" pill: dark with white text in the light appearance, white
// with dark text in the dark one.
class CopiedToast : public QWidget {
    Q_OBJECT
public:
    explicit CopiedToast(QWidget* parent = nullptr);

    // How far it has come in (0 to 1): it fades and rises from below.
    void setPresence(qreal presence);
    qreal presence() const { return m_presence; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_presence = 1;
};

// A frameless vertical scroll area over `content` that lets the surface
// behind it show through; `indicators` false hides its scroll bar.
QScrollArea* seeThroughScrollArea(QWidget* content, bool indicators, QWidget* parent);

// What a page shows while its view has not been given to the window.
class EmptyPage : public QWidget {
    Q_OBJECT
public:
    explicit EmptyPage(const QString& title, QWidget* parent = nullptr);
};

} // namespace pindra
