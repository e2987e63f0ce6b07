/*
 * Lays out a fixed-size About panel once and refills its changing texts later. The constructor
 * stacks the icon's place, title, version, description, buttons and footer, then calls refresh,
 * which fills the version and footer labels; showing the view calls refresh again. The background
 * and icon are painted by the view itself, beneath its child widgets, while the labels and buttons
 * draw themselves. Button clicks go to the update controller or, with an address, to the stored
 * opener.
 */
#include "app/AboutView.h"

#include "shell/UpdateController.h"
#include "ui/DSButtons.h"
#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pindra {

namespace {

// Paints the application's icon, 88 points, with its soft shadow; the
// placeholder symbol when the application has none.
void paintAppIcon(QPainter& painter, const QRectF& frame, const QWidget* on)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QIcon icon = QGuiApplication::windowIcon();
    // Without a window icon only the symbol is drawn, with no shadow.
    if (icon.isNull()) {
        IconRegistry::paint(painter, frame, QStringLiteral("app.fill"), Color::secondaryLabelColor().resolved(on));
        return;
    }
    QColor shade(Qt::black);
    shade.setAlphaF(0.15);
    QPainterPath shape;
    shape.addRect(frame);
    // Drawn before the picture, which then covers the part beneath it.
    paintShadow(painter, shape, DSShadow{Color(shade), 10, 4}, appearanceName(on));
    // Asked for at the screen's pixel ratio, so the picture stays sharp on a dense display: at a
    // ratio of 2 it can hold 176 by 176 pixels. The icon may return a smaller one, hence the draw
    // call takes the whole picture as its source and scales it into the frame.
    const QPixmap picture = icon.pixmap(QSize(88, 88), on->devicePixelRatioF());
    painter.drawPixmap(frame, picture, QRectF(picture.rect()));
}

// A label whose text the user can select and copy, in an adaptive colour.
class SelectableText : public QLabel {
public:
    SelectableText(const QFont& font, Color color, QWidget* parent)
        : QLabel(parent)
        , m_color(std::move(color))
    {
        setFont(font);
        setAlignment(Qt::AlignCenter);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Resolved at each draw, so a change of appearance shows at once.
        const QColor wanted = m_color.resolved(this);
        // Setting a palette asks for another repaint, so it is done only when the colour differs;
        // without the test each draw could start the next.
        if (palette().color(QPalette::WindowText) != wanted) {
            QPalette colours = palette();
            colours.setColor(QPalette::WindowText, wanted);
            colours.setColor(QPalette::Text, wanted);
            setPalette(colours);
        }
        QLabel::paintEvent(event);
    }

private:
    Color m_color;
};

} // namespace

// The view keeps references to the update controller and the clock, so both must outlive it; the
// opener and the bundle reader are moved in.
AboutView::AboutView(UpdateController& updates, const Clock& clock, UrlOpener opener,
                     std::function<BundleInfo()> bundleInfo, QWidget* parent)
    : QWidget(parent)
    , m_updates(updates)
    , m_clock(clock)
    , m_opener(std::move(opener))
    , m_bundleInfo(std::move(bundleInfo))
{
    setFixedSize(340, 430);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 16);
    stack->setSpacing(0);

    stack->addSpacing(28);
    // Holds the icon's place; the view paints it, so its shadow is not clipped.
    m_icon = new QWidget(this);
    m_icon->setFixedSize(88, 88);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(m_icon, 0, Qt::AlignHCenter);
    stack->addSpacing(12);

    auto* title = new DSText(tr("Pindra"), systemFont(22, QFont::Bold), Color::labelColor(), this);
    title->setAlignment(Qt::AlignCenter);
    stack->addWidget(title, 0, Qt::AlignHCenter);

    stack->addSpacing(4);
    m_version = new SelectableText(systemFont(12, QFont::Medium), Color::secondaryLabelColor(), this);
    m_version->setObjectName(QStringLiteral("versionLine"));
    stack->addWidget(m_version, 0, Qt::AlignHCenter);

    stack->addSpacing(12);
    auto* description = new DSText(
        tr("Your whole clipboard history, one keystroke away.\nEncrypted and stored only on this computer."),
        systemFont(12), Color::tertiaryLabelColor(), this);
    description->setWraps(true);
    description->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->setContentsMargins(24, 0, 24, 0);
    descriptionRow->addWidget(description);
    stack->addLayout(descriptionRow);

    stack->addSpacing(20);
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->setSpacing(6);
    auto* check = new DSButton(tr("Check for Updates…"), DSButtonStyle::primary(true, DSButtonSize::small), this);
    check->setObjectName(QStringLiteral("checkForUpdates"));
    check->setSymbol(QStringLiteral("arrow.down.circle"));
    connect(check, &QAbstractButton::clicked, this, [this] { m_updates.checkForUpdates(); });
    buttons->addWidget(check);

    auto* links = new QHBoxLayout;
    links->setSpacing(6);
    struct Link {
        QString text;
        QString symbol;
        QString address;
    };
    const Link table[] = {
        {QStringLiteral("What’s New"), QStringLiteral("sparkles"), kChangeLogAddress},
        {QStringLiteral("Help"), QStringLiteral("questionmark.circle"), kHelpAddress},
        {QStringLiteral("Contact"), QStringLiteral("envelope"), kSupportMailAddress},
    };
    for (const Link& link : table) {
        auto* button = new DSButton(link.text, DSButtonStyle::secondary(true, DSButtonSize::small), this);
        button->setSymbol(link.symbol);
        // Each handler keeps its own copy of the address, because the table is gone once the
        // constructor returns.
        connect(button, &QAbstractButton::clicked, this,
                [this, address = link.address] { openAddress(m_opener, address); });
        links->addWidget(button, 1);
    }
    buttons->addLayout(links);
    stack->addLayout(buttons);

    // Takes up the spare height, which keeps the footer at the bottom, above the margin of 16.
    stack->addStretch(1);
    m_footer = new DSText(QString(), systemFont(10), Color::tertiaryLabelColor(), this);
    m_footer->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_footer, 0, Qt::AlignHCenter);

    // Must come after the layout: it writes to the version and footer labels made above.
    refresh();
}

QString AboutView::readShortVersion(const BundleInfo& info)
{
    const QVariant entry = info.value(kShortVersionEntry);
    // Only a real text counts: a number such as 42 is not converted and gives an empty string.
    return entry.typeId() == QMetaType::QString ? entry.toString() : QString();
}

QString AboutView::readBuildNumber(const BundleInfo& info)
{
    const QVariant entry = info.value(kBuildNumberEntry);
    return entry.typeId() == QMetaType::QString ? entry.toString() : QString();
}

QString AboutView::versionLine() const
{
    return m_version->text();
}

QString AboutView::footerText() const
{
    return m_footer->text();
}

void AboutView::refresh()
{
    // An empty function is allowed and acts like a bundle with no entries.
    const BundleInfo info = m_bundleInfo ? m_bundleInfo() : BundleInfo();
    // A build without a build number shows no empty brackets.
    const QString build = readBuildNumber(info);
    // Version 1.2 with build 34 gives "Version 1.2 (34)", and without a build "Version 1.2". With
    // neither, trimming removes the space left after the word.
    m_version->setText(build.isEmpty() ? tr("Version %1").arg(readShortVersion(info)).trimmed()
                                       : tr("Version %1 (%2)").arg(readShortVersion(info), build));
    // The year is that of the local time zone: half an hour before midnight UTC on 31 December, it
    // is already the next year one hour east.
    const int year = m_clock.now().toDateTime().toLocalTime().date().year();
    m_footer->setText(tr("© %1 Pindra").arg(year));
}

QColor AboutView::backgroundColor(const QString& appearance)
{
    return adaptiveColor(appearance, Color::rgb(24, 24, 27), Qt::white);
}

void AboutView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background goes first, as the icon and its shadow are drawn over it.
    painter.fillRect(rect(), backgroundColor(appearanceName(this)));
    // The empty widget's geometry is where the layout put it, so the icon follows any change to
    // the stack above.
    paintAppIcon(painter, QRectF(m_icon->geometry()), this);
}

void AboutView::showEvent(QShowEvent* event)
{
    refresh();
    QWidget::showEvent(event);
}

} // namespace pindra
