/*
 * Shows one clip for editing and wraps that sheet in a dialog. Typing goes from the fields into
 * ClipEditModel, and the model's changed signal leads back to refresh, which writes the model's
 * state into the widgets. The content editor and the AI row are built just for clips the model
 * calls editable, so their pointers can stay null. Save and Cancel both go to the model, whose
 * done callback makes the sheet emit finished, and that closes the dialog.
 */
#include "content/views/ClipEditSheet.h"

#include "content/views/EditorControls.h"
#include "ui/AppIcon.h"
#include "ui/DSButtons.h"
#include "ui/DSTextField.h"
#include "ui/IconRegistry.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"
#include "ui/PopupPlacement.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace pindra {

namespace {

DSText* captionLabel(const QString& text, QWidget* parent)
{
    return new DSText(text, systemFont(11), Color::secondaryLabelColor(), parent);
}

// The frame of the text editor: a 1-point separator line inside a rounded
// rectangle of radius 6.
class EditorFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-point inset keeps the whole 1-wide line inside the widget. At a width of 100
        // the box runs from 0.5 to 99.5, and the line covers 0 to 1 and 99 to 100.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(continuousRoundedRect(box, 6), Color::dsSubtleFill().opacity(0.5).resolved(this));
        painter.strokePath(continuousRoundedRect(box, 6), QPen(Color::dsInkFaint().resolved(this), 1));
    }
};

// The capsule over the editor while a rewrite runs.
class ProgressCapsule : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = capsulePath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.fillPath(shape, Color(QColor(246, 246, 248, 235), QColor(44, 44, 48, 235)).resolved(this));
        painter.strokePath(shape, QPen(Color::dsBorder().resolved(this), 1));
    }
};

} // namespace

// The model comes first because the code below reads from it, from the width to whether there is
// an editor. Its callback runs onDone, which may be empty, before emitting finished, so onDone
// must leave the sheet alive.
ClipEditSheet::ClipEditSheet(ClipboardManager& manager, LanguageModel& model, const ClipboardItem& item,
                             ClipEditModel::Done onDone, QWidget* parent)
    : QWidget(parent)
    , m_model(manager, model, item, [this, onDone = std::move(onDone)] {
        if (onDone)
            onDone();
        Q_EMIT finished();
    })
{
    setFixedWidth(m_model.width());
    setAccessibleName(m_model.heading());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(14);
    root->addWidget(new DSText(m_model.heading(), systemFont(13, QFont::DemiBold), Color::labelColor(), this));

    auto* titleGroup = new QWidget(this);
    auto* titleColumn = bareColumn(titleGroup, 5);
    titleColumn->addWidget(captionLabel(QStringLiteral("Title"), titleGroup));
    m_titleField = new PlainLineEdit(systemFont(13),
                                     QStringLiteral("Optional. Shown instead of the clip\u2019s text."));
    m_titleField->setAccessibleName(QStringLiteral("Title"));
    m_titleField->setText(m_model.title());
    titleColumn->addWidget(new TextFieldChrome(m_titleField, 28, 8, titleGroup));
    root->addWidget(titleGroup);
    // textEdited reports typing and not setText, so filling the field from the model above is not
    // sent back as an edit.
    connect(m_titleField, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setTitle(text); });

    // A clip that is not editable gets the title and the buttons alone, and the pointers these two
    // builders set stay null.
    if (m_model.isEditable()) {
        root->addWidget(buildContent(), 1);
        root->addWidget(buildAI());
    }
    root->addWidget(buildButtons());

    addSheetKeys(
        this, [this] { m_model.cancel(); }, [this] { save(); });

    connect(&m_model, &ClipEditModel::changed, this, &ClipEditSheet::refresh);
    refresh();
    m_titleField->setFocus();
}

QWidget* ClipEditSheet::buildContent()
{
    auto* group = new QWidget(this);
    auto* layout = bareColumn(group, 5);
    layout->addWidget(captionLabel(QStringLiteral("Content"), group));
    m_editorFrame = new EditorFrame(group);
    m_editorFrame->setMinimumHeight(200);
    auto* frameLayout = bareColumn(m_editorFrame, 0);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    m_editor = new PlainTextEditor(m_model.usesMonospacedFont(), m_editorFrame);
    m_editor->setAccessibleName(QStringLiteral("Content"));
    m_editor->setPlainText(m_model.content());
    frameLayout->addWidget(m_editor);
    layout->addWidget(m_editorFrame, 1);
    // Connected after setPlainText, so that loading the clip's text does not call setContent.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { m_model.setContent(m_editor->toPlainText()); });
    connect(m_editor, &PlainTextEditor::submitRequested, this, &ClipEditSheet::save);

    // The capsule is a child of the frame but not in its layout, so it floats over the editor and
    // placeOverlay has to position it.
    m_overlay = new ProgressCapsule(m_editorFrame);
    auto* row = new QHBoxLayout(m_overlay);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(new ProgressSpokes(14, m_overlay));
    m_progressText = new DSText(QString(), systemFont(12), Color::labelColor(), m_overlay);
    row->addWidget(m_progressText);
    m_overlay->hide();
    m_editorFrame->installEventFilter(this);
    return group;
}

QWidget* ClipEditSheet::buildAI()
{
    auto* group = new QWidget(this);
    auto* layout = bareColumn(group, 6);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    m_aiButton = new DSButton(QStringLiteral("Write with AI"), DSButtonStyle::secondary(false, DSButtonSize::small),
                              group);
    dimWhenDisabled(m_aiButton);
    m_aiButton->setSymbol(QStringLiteral("sparkles"));
    m_aiMenu = new QMenu(m_aiButton);
    for (ClipAIAction action : allClipAIActions) {
        QAction* item = m_aiMenu->addAction(menuTitle(action));
        const QPixmap symbol = IconRegistry::pixmap(menuSymbol(action), 14, palette().color(QPalette::Text),
                                                    devicePixelRatioF());
        if (!symbol.isNull())
            item->setIcon(QIcon(symbol));
        connect(item, &QAction::triggered, this, [this, action] { m_model.runAI(action); });
    }
    connect(m_aiButton, &QAbstractButton::clicked, this, [this] {
        if (m_model.isAIMenuEnabled())
            m_aiMenu->popup(menuPosition(m_aiMenu, m_aiButton));
    });
    row->addWidget(m_aiButton, 0, Qt::AlignVCenter);
    m_caption = captionLabel(QString(), group);
    m_caption->setWraps(true);
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_caption, 1);
    layout->addLayout(row);
    m_error = new DSText(QString(), systemFont(11), Color::dsRed(), group);
    m_error->setWraps(true);
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_error);
    return group;
}

QWidget* ClipEditSheet::buildButtons()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    m_undo = new DSButton(QStringLiteral("Undo AI Change"), DSButtonStyle::secondary(false, DSButtonSize::regular),
                          bar);
    connect(m_undo, &QAbstractButton::clicked, this, [this] { m_model.undoAIChange(); });
    row->addWidget(m_undo);
    row->addStretch(1);
    std::tie(m_cancel, m_save) = addCancelAndSave(
        row, bar, QStringLiteral("Save"), [this] { m_model.cancel(); }, [this] { save(); });
    return bar;
}

// Runs after each changed signal and once at construction, when the buttons must already exist.
// m_editor stands for the whole editable part: when it is null, so are the overlay and the AI
// widgets, and the block is skipped.
void ClipEditSheet::refresh()
{
    if (m_editor) {
        {
            // Holds back textChanged while the model's text is shown. Otherwise a rewrite or an
            // undo would return through setContent as if the user had typed it.
            const QSignalBlocker quiet(m_editor);
            m_editor->showText(m_model.content());
        }
        m_editor->setReadOnly(!m_model.isContentEditable());
        if (const auto running = m_model.running()) {
            // The order matters: the text decides the capsule's size, and the centring uses that
            // size. raise puts it above the editor, its sibling in the frame.
            setLabelText(m_progressText, progressText(*running));
            m_overlay->adjustSize();
            m_overlay->show();
            m_overlay->raise();
            placeOverlay();
        } else {
            m_overlay->hide();
        }
        m_aiButton->setEnabled(m_model.isAIMenuEnabled());
        setLabelText(m_caption, m_model.aiCaption());
        setLabelText(m_error, m_model.aiError().value_or(QString()));
        m_error->setVisible(m_model.aiError().has_value());
    }
    m_undo->setVisible(!m_model.undoStack().isEmpty());
    m_save->setEnabled(m_model.isSaveEnabled());
}

// Centres the capsule on the frame at its preferred size. A capsule of 160 by 32 in a frame of 400
// by 200 goes to x = (400 - 160) / 2 = 120 and y = (200 - 32) / 2 = 84.
void ClipEditSheet::placeOverlay()
{
    if (!m_overlay || !m_editorFrame)
        return;
    const QSize size = m_overlay->sizeHint();
    m_overlay->setGeometry(QRect(
        QPoint((m_editorFrame->width() - size.width()) / 2, (m_editorFrame->height() - size.height()) / 2), size));
}

// Keeps the capsule centred when the frame is resized without a change in the model. The frame
// already has its new size when this event arrives, and the base call lets the event go on to the
// frame.
bool ClipEditSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editorFrame && event->type() == QEvent::Resize)
        placeOverlay();
    return QWidget::eventFilter(watched, event);
}

// The keys and the editor's submit signal come here without passing the Save button, so its
// disabled state would not hold them back; the model is asked instead.
void ClipEditSheet::save()
{
    if (m_model.isSaveEnabled())
        m_model.save();
}

void ClipEditSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), editorSurface().resolved(this));
}

ClipEditDialog::ClipEditDialog(ClipboardManager& manager, LanguageModel& model, const ClipboardItem& item,
                               ClipEditModel::Done onDone, QWidget* parent)
    : QDialog(parent)
    , m_sheet(new ClipEditSheet(manager, model, item, std::move(onDone), this))
{
    AppIcon::useSmallWindowIcon(*this);
    setWindowTitle(m_sheet->model().heading());
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);
    // The dialog follows the size the sheet asks for and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_sheet, &ClipEditSheet::finished, this, &QDialog::accept);
}

// The base reject is not called, so the dialog stays open until the model's done callback leads to
// finished and then accept. The result code is therefore Accepted after a cancel too and cannot
// tell it from a save.
void ClipEditDialog::reject()
{
    // Closing the window is Cancel; the sheet's own end closes it.
    m_sheet->model().cancel();
}

} // namespace pindra
