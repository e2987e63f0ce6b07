/*
 * Holds a working copy of a clip's title and text while they are edited, and writes them to the
 * manager on save. A rewrite marks itself as running, which turns off saving and the AI menu, and
 * its callback either replaces the text and records the old one for undo, or stores an error.
 * State changes are announced through changed(), after which views read the getters again.
 */
#include "content/editors/ClipEditModel.h"

#include "core/ClipboardManager.h"
#include "platform/LanguageModel.h"

namespace pindra {

ClipEditModel::ClipEditModel(ClipboardManager& manager, LanguageModel& model, const ClipboardItem& item, Done onDone,
                             QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_model(model)
    , m_item(item)
    , m_onDone(std::move(onDone))
    , m_title(item.extras->title.value_or(QString()))
    , m_content(item.content)
{
}

bool ClipEditModel::isEditable() const
{
    return ClipboardManager::isEditableType(m_item.type);
}

QString ClipEditModel::heading() const
{
    return isEditable() ? QStringLiteral("Edit Clip") : QStringLiteral("Rename Clip");
}

void ClipEditModel::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT changed();
}

void ClipEditModel::setContent(const QString& content)
{
    if (content == m_content)
        return;
    m_content = content;
    Q_EMIT changed();
}

bool ClipEditModel::isContentBlank() const
{
    return m_content.trimmed().isEmpty();
}

std::optional<QString> ClipEditModel::unavailableReason() const
{
    return onDeviceAIUnavailableReason(m_model);
}

bool ClipEditModel::isAIMenuEnabled() const
{
    return !unavailableReason() && !m_running && !isContentBlank();
}

QString ClipEditModel::aiCaption() const
{
    return unavailableReason().value_or(
        QStringLiteral("On-device, with the on-device language model. Review before saving."));
}

// A clip that can only be renamed may be saved whatever its content, so blank content blocks just
// the editable types.
bool ClipEditModel::isSaveEnabled() const
{
    if (m_running)
        return false;
    return !isEditable() || !isContentBlank();
}

// The text is captured before the request, and that same copy goes on the undo list when the
// rewrite succeeds. A failure leaves both text and undo list alone.
void ClipEditModel::runAI(ClipAIAction action)
{
    const QString source = m_content;
    m_running = action;
    m_aiError.reset();
    Q_EMIT changed();
    // Dropped with the model: a sheet closed meanwhile gets no answer.
    rewriteClipText(m_model, source, action, this, [this, source](Result<QString> result) {
        if (result.ok()) {
            m_undoStack.append(source);
            m_content = *result;
        } else {
            m_aiError = result.error().description;
        }
        m_running.reset();
        Q_EMIT changed();
    });
}

// Goes back to the text as it was before the latest successful rewrite, so typing done after that
// rewrite is lost as well.
void ClipEditModel::undoAIChange()
{
    if (m_undoStack.isEmpty())
        return;
    m_content = m_undoStack.takeLast();
    Q_EMIT changed();
}

void ClipEditModel::save()
{
    const QUuid id = m_item.id;
    m_manager.updateTitle(m_title, id);
    // The title is passed on in every case, but the content only when it is editable, not blank
    // and different from the clip's original.
    if (isEditable() && !isContentBlank() && m_content != m_item.content)
        m_manager.updateContent(m_content, id);
    if (m_onDone)
        m_onDone();
}

void ClipEditModel::cancel()
{
    if (m_onDone)
        m_onDone();
}

} // namespace pindra
