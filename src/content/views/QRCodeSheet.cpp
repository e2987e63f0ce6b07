/*
 * Shows a text as a QR code with buttons to copy or save the picture, and wraps that sheet in a
 * dialog. The model holds the text, the image, the masking and the save error, and its changed
 * signal runs refresh(), which brings the labels and buttons into line. Copy and Save go the other
 * way, into the model, with Save first asking a file chooser for the path. Done runs the callback
 * and then emits finished(), which closes the dialog.
 */
#include "content/views/QRCodeSheet.h"

#include "content/views/EditorControls.h"
#include "ui/AppIcon.h"
#include "ui/DSButtons.h"
#include "ui/Painting.h"
#include "ui/QtFileDialogChooser.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace pindra {

namespace {

constexpr int kWidth = 320;
constexpr int kCodeSide = 240;
constexpr int kCodePadding = 12;

// The code on a white rounded tile (white in the dark appearance too),
// drawn without smoothing; a blurred stand-in while the clip is masked.
class CodeView : public QWidget {
public:
    explicit CodeView(const QRCodeSheetModel& model, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_model(model)
    {
        setFixedSize(kCodeSide + 2 * kCodePadding, kCodeSide + 2 * kCodePadding);
        setAccessibleName(QStringLiteral("QR Code"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath tile = continuousRoundedRect(QRectF(rect()), 12);
        painter.fillPath(tile, Qt::white);
        // A pen of width 1 is centred on its path, so the path moves in by 0.5 and its radius
        // drops from 12 to 11.5; the border then stays wholly inside the widget.
        painter.strokePath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5),
                           QPen(Color::dsBorder().resolved(this), 1));
        const QRectF code(kCodePadding, kCodePadding, kCodeSide, kCodeSide);
        if (m_model.isMasked()) {
            // Nothing of the code shows: a plain grey field in its place.
            painter.fillPath(continuousRoundedRect(code, 6), QColor(0, 0, 0, 20));
            return;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Whole pixels per module keep every module the same size.
        const int modules = std::max(1, m_model.moduleCount());
        // Integer division gives the pixels per module: for 29 modules 240 / 29 is 8, so the code
        // is 232 wide and leaves 4 pixels free on each side. Above 240 modules the quotient is 0,
        // and the outer max falls back to one pixel per module.
        const qreal side = std::max(modules, (kCodeSide / modules) * modules);
        painter.drawImage(QRectF(code.center().x() - side / 2, code.center().y() - side / 2, side, side),
                          m_model.image());
    }

private:
    // Refers to a member of the sheet, which is destroyed before the sheet's child widgets are, so
    // a destructor here must not use it.
    const QRCodeSheetModel& m_model;
};

} // namespace

QRCodeSheet::QRCodeSheet(const QString& text, std::function<void()> onDone, Pasteboard& pasteboard,
                         PrivacySettings* privacy, std::optional<ClipboardItem> item, QWidget* parent)
    : QWidget(parent)
    , m_model(text, privacy, std::move(item))
    , m_onDone(std::move(onDone))
    , m_pasteboard(pasteboard)
    , m_ownChooser(std::make_unique<QtFileDialogChooser>(this))
    , m_chooser(m_ownChooser.get())
{
    setFixedWidth(kWidth);
    setAccessibleName(QStringLiteral("QR Code"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(new DSText(QStringLiteral("QR Code"), systemFont(13, QFont::DemiBold), Color::labelColor(), this),
                      0, Qt::AlignHCenter);

    m_code = new CodeView(m_model, this);
    column->addWidget(m_code, 0, Qt::AlignHCenter);
    m_tooLong = new DSText(QString::fromLatin1(QRCodeSheetModel::kTooLongMessage), systemFont(13),
                           Color::secondaryLabelColor(), this);
    m_tooLong->setWraps(true);
    m_tooLong->setAccessibleName(m_tooLong->text());
    column->addWidget(m_tooLong);

    m_text = new DSText(QString(), systemFont(11), Color::secondaryLabelColor(), this);
    m_text->setFixedWidth(264);
    m_text->setAlignment(Qt::AlignCenter);
    column->addWidget(m_text, 0, Qt::AlignHCenter);

    m_saveError = new DSText(QString(), systemFont(11), Color::dsRed(), this);
    m_saveError->setWraps(true);
    column->addWidget(m_saveError);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    m_save = new DSButton(QStringLiteral("Save\u2026"), DSButtonStyle::secondary(false, DSButtonSize::regular), this);
    dimWhenDisabled(m_save);
    connect(m_save, &QAbstractButton::clicked, this, &QRCodeSheet::saveImage);
    buttons->addWidget(m_save);
    m_copy = new DSButton(QStringLiteral("Copy Image"), DSButtonStyle::secondary(false, DSButtonSize::regular), this);
    dimWhenDisabled(m_copy);
    connect(m_copy, &QAbstractButton::clicked, this, &QRCodeSheet::copyImage);
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    m_done = new DSButton(QStringLiteral("Done"), DSButtonStyle::primary(false, DSButtonSize::regular), this);
    // The signal is emitted from this object after the callback returns, so the callback must not
    // delete the sheet on the spot.
    connect(m_done, &QAbstractButton::clicked, this, [this] {
        if (m_onDone)
            m_onDone();
        Q_EMIT finished();
    });
    buttons->addWidget(m_done);
    column->addLayout(buttons);

    // Qt tells the main Return key from Enter on the keypad, so each needs a shortcut. Both click
    // the button, so keyboard and mouse take the same path.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_done, &QAbstractButton::click);
    }
    connect(&m_model, &QRCodeSheetModel::changed, this, &QRCodeSheet::refresh);
    // Comes last because refresh() uses the labels and buttons made above.
    refresh();
}

void QRCodeSheet::copyImage()
{
    m_model.copyImage(m_pasteboard);
}

void QRCodeSheet::setFileChooser(FileChooser* chooser)
{
    // The caller keeps ownership of a given chooser, which must live as long as it is set here;
    // null goes back to the sheet's own.
    m_chooser = chooser ? chooser : m_ownChooser.get();
}

void QRCodeSheet::saveImage()
{
    // Saving can also be called without the button, so being disabled there is not enough.
    if (!m_model.canExport())
        return;
    const SaveFileRequest request{QStringLiteral("Save QR Code"),
                                  QString::fromLatin1(QRCodeSheetModel::kProposedFileName),
                                  QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                  QStringLiteral("PNG image"),
                                  {QStringLiteral("*.png")}};
    // The sheet may be gone when the answer comes; it saves the code it
    // shows then.
    QPointer<QRCodeSheet> self(this);
    m_chooser->chooseSaveFile(request, window()->windowHandle(), [self](std::optional<QString> path) {
        if (self && path && !path->isEmpty())
            self->m_model.saveImage(*path);
    });
}

void QRCodeSheet::refresh()
{
    m_code->setVisible(m_model.hasImage());
    m_code->update();
    m_tooLong->setVisible(!m_model.hasImage());
    const QString shown = m_model.shownText();
    QString oneLine = shown;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Two lines at most, cut in the middle.
    const QFontMetrics metrics(m_text->font());
    m_text->setWraps(true);
    // The budget is 504 pixels, 24 short of two full lines of 264, because a wrapped first line
    // can end before the edge. Text that fits is left whole.
    m_text->setText(metrics.elidedText(oneLine, Qt::ElideMiddle, 264 * 2 - 24));
    // Screen readers get the full text with its line breaks, not the shortened line, and a fixed
    // word while the clip is masked.
    m_text->setAccessibleName(m_model.isMasked() ? QStringLiteral("Hidden") : shown);
    setLabelText(m_saveError, m_model.saveError().value_or(QString()));
    m_saveError->setVisible(m_model.saveError().has_value());
    m_save->setEnabled(m_model.canExport());
    m_copy->setText(m_model.copyTitle());
    m_copy->setEnabled(m_model.canExport());
    adjustSize();
}

void QRCodeSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), editorSurface().resolved(this));
}

QRCodeDialog::QRCodeDialog(const QString& text, std::function<void()> onDone, Pasteboard& pasteboard,
                           PrivacySettings* privacy, std::optional<ClipboardItem> item, QWidget* parent)
    : QDialog(parent)
    , m_sheet(new QRCodeSheet(text, std::move(onDone), pasteboard, privacy, std::move(item), this))
{
    AppIcon::useSmallWindowIcon(*this);
    setWindowTitle(QStringLiteral("QR Code"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);
    // Keeps the dialog at the size its layout asks for, so it follows the sheet when refresh()
    // shows or hides a part.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_sheet, &QRCodeSheet::finished, this, &QDialog::accept);
}

// QDialog calls this for Escape and when the window is closed. Going through the Done button runs
// the callback, and finished() then leads to accept(), so the dialog ends as accepted here too;
// QDialog::reject() would skip the callback.
void QRCodeDialog::reject()
{
    m_sheet->doneButton()->click();
}

} // namespace pindra
