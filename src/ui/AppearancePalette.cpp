/*
 * Turns design tokens into a QPalette and keeps it current on windows and on widgets it has
 * marked. An explicit appearance lives in a dynamic property; refreshAppearancePalette searches
 * for it up the parent chain, falls back to the shared Appearance, then sets the matching palette
 * and the marker. An event filter on the application, installed by the first refresh that finds
 * one, repeats this for each window as it is shown. A follower copies another widget's property as
 * it changes, and refreshAppearancePalettes goes over all windows and marked widgets at once.
 */
#include "ui/AppearancePalette.h"

#include "platform/Appearance.h"
#include "ui/DesignTokens.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace pindra {

namespace {

// Marks widgets whose palette was set here, so it can follow or be dropped.
constexpr const char* paletteMarker = "pindraAppearancePalette";

QColor opaque(const Color& color, const QString& appearanceName)
{
    // Only the alpha is replaced: a translucent token keeps its red, green and blue and is not
    // blended with anything.
    QColor resolved = color.resolved(appearanceName);
    resolved.setAlpha(255);
    return resolved;
}

// The appearance a widget is meant to show, when anything chose one: its own
// or an ancestor's, else the desktop's as the shared Appearance reports it.
// Never read from a palette: that may be one set here.
std::optional<QString> chosenAppearance(const QWidget& widget)
{
    // The nearest choice wins. parentWidget() also crosses window borders, so a dialog finds the
    // choice made on the window it belongs to.
    for (const QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
        const QVariant own = w->property(appearanceProperty);
        if (own.isValid())
            return own.toString();
    }
    if (Appearance::shared() != nullptr)
        return currentAppearanceName();
    return std::nullopt;
}

// Brings windows in line as they are shown: menus and dialogs are windows of
// their own and do not inherit their parent's palette.
class WindowPaletteFollower : public QObject {
public:
    using QObject::QObject;

    static void ensureInstalled()
    {
        static QPointer<WindowPaletteFollower> follower;
        // The QPointer turns null when the application destroys the filter, so a later application
        // gets a new one. Without an application nothing is installed, and the next call tries
        // again.
        if (!follower.isNull() || QApplication::instance() == nullptr)
            return;
        follower = new WindowPaletteFollower(QApplication::instance());
        QApplication::instance()->installEventFilter(follower);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the events of all kinds of objects, so the widget test must come before
        // the cast. It runs before the window handles its Show event, so the palette is already in
        // place then.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow())
                refreshAppearancePalette(*widget);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QPalette appearancePalette(const QString& appearanceName)
{
    const bool dark = isDarkAppearanceName(appearanceName);
    const QColor window = opaque(Color::dsWindowBackground(), appearanceName);
    const QColor base = dark ? Color::dsGray900().dark() : QColor(Qt::white);
    const QColor alternateBase = dark ? Color::dsGray850().dark() : Color::dsGray100().light();
    const QColor button = dark ? Color::dsGray800().dark() : Color::dsGray100().light();
    // The text colours skip opaque() and keep whatever alpha their tokens have.
    const QColor text = Color::labelColor().resolved(appearanceName);
    const QColor secondaryText = Color::secondaryLabelColor().resolved(appearanceName);
    const QColor faintText = Color::tertiaryLabelColor().resolved(appearanceName);

    QPalette palette;
    // QPalette::All covers the active, inactive and disabled groups, so the disabled colours
    // further down must be set after these calls or they would be overwritten.
    const auto setAll = [&palette](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(QPalette::All, role, color);
    };
    setAll(QPalette::Window, window);
    setAll(QPalette::WindowText, text);
    setAll(QPalette::Base, base);
    setAll(QPalette::AlternateBase, alternateBase);
    setAll(QPalette::Text, text);
    setAll(QPalette::PlaceholderText, faintText);
    setAll(QPalette::Button, button);
    setAll(QPalette::ButtonText, text);
    setAll(QPalette::BrightText, dark ? QColor(Qt::white) : QColor(Qt::black));
    // The bevel shades the style draws frames, grooves and handles with.
    setAll(QPalette::Light, dark ? Color::dsGray700().dark() : QColor(Qt::white));
    setAll(QPalette::Midlight, dark ? Color::dsGray800().dark().lighter(125) : Color::dsGray200().light());
    setAll(QPalette::Mid, dark ? Color::dsGray850().dark() : Color::dsGray300().light());
    setAll(QPalette::Dark, dark ? Color::dsGray975().dark() : opaque(Color::gray(), appearanceName));
    setAll(QPalette::Shadow, dark ? QColor(Qt::black) : Color::dsGray700().light());
    // The light accent serves both appearances, always under white text.
    setAll(QPalette::Highlight, Color::dsAccent().light());
    setAll(QPalette::HighlightedText, QColor(Qt::white));
    setAll(QPalette::Link, opaque(Color::blue(), appearanceName));
    setAll(QPalette::LinkVisited, opaque(Color::purple(), appearanceName));
    setAll(QPalette::ToolTipBase, dark ? Color::dsGray800().dark() : QColor(Qt::white));
    setAll(QPalette::ToolTipText, text);

    // Disabled controls fade their text and lose their fills.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faintText);
    // A disabled field takes the window's colour and so blends into its surroundings.
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::Button,
                     dark ? Color::dsGray900().dark() : Color::dsGray50().light());
    palette.setColor(QPalette::Disabled, QPalette::Highlight, opaque(Color::gray(), appearanceName));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, secondaryText);
    return palette;
}

void refreshAppearancePalette(QWidget& widget)
{
    WindowPaletteFollower::ensureInstalled();
    if (const std::optional<QString> appearance = chosenAppearance(widget)) {
        const QPalette wanted = appearancePalette(*appearance);
        // An inherited equal palette is not enough: the parent may change.
        if (!widget.testAttribute(Qt::WA_SetPalette) || widget.palette() != wanted)
            widget.setPalette(wanted);
        // Set even when the palette already matched, so that a later refresh can still update or
        // drop it.
        widget.setProperty(paletteMarker, true);
    } else if (widget.property(paletteMarker).toBool()) {
        // An empty palette lets the widget inherit again. The marker limits this to palettes set
        // here; one set elsewhere stays.
        widget.setPalette(QPalette());
        widget.setProperty(paletteMarker, QVariant());
    }
}

void setWidgetAppearance(QWidget& widget, const std::optional<QString>& appearanceName)
{
    // An invalid QVariant removes the property, which hands the choice back to the ancestors. It
    // must be written first, since the refresh reads it.
    widget.setProperty(appearanceProperty, appearanceName ? QVariant(*appearanceName) : QVariant());
    refreshAppearancePalette(widget);
}

std::optional<QString> ownAppearance(const QWidget& widget)
{
    const QVariant own = widget.property(appearanceProperty);
    return own.isValid() ? std::optional<QString>(own.toString()) : std::nullopt;
}

namespace {

class AppearanceFollower : public QObject {
public:
    // The follower widget owns this object, so the reference to it stays valid as long as events
    // are filtered, and Qt drops the filter when the object goes.
    AppearanceFollower(QWidget& follower, QWidget& source)
        : QObject(&follower)
        , m_follower(follower)
    {
        source.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange
            && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == appearanceProperty) {
            const std::optional<QString> wanted = ownAppearance(*static_cast<QWidget*>(watched));
            // Skipping equal values avoids needless palette work and ends the exchange if two
            // widgets follow each other.
            if (wanted != ownAppearance(m_follower))
                setWidgetAppearance(m_follower, wanted);
        }
        return false;
    }

private:
    QWidget& m_follower;
};

} // namespace

void followWidgetAppearance(QWidget& follower, QWidget& source)
{
    new AppearanceFollower(follower, source);
    // The filter reports later changes only, so the present value is copied once here. An
    // appearance the source merely inherits is not copied.
    setWidgetAppearance(follower, ownAppearance(source));
}

void refreshAppearancePalettes()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        // Marked children need their own refresh because a palette set on them no longer follows
        // the parent's; unmarked children inherit theirs.
        if (widget->isWindow() || widget->property(paletteMarker).toBool())
            refreshAppearancePalette(*widget);
    }
}

} // namespace pindra
