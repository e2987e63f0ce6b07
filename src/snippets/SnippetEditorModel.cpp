/*
 * Holds an editable copy of one stored snippet and supplies the texts an editor shows around it.
 * loadDraft() fills the copy from the store; from then on each changed field is signalled and
 * passed to the store at once, so there is no separate save step. Tips, help texts and the preview
 * are worked out from the current draft when asked for. tryTextChanged() acts out the expansion in
 * a trial field, using the same text as the preview.
 */
#include "snippets/SnippetEditorModel.h"

#include "snippets/SnippetStore.h"

#include "platform/Pasteboard.h"

#include <QStringList>

namespace pindra {

namespace {

Snippet blankSnippet(const Clock& clock)
{
    Snippet snippet;
    snippet.createdAt = clock.now();
    return snippet;
}

} // namespace

// The draft takes its time from m_deps, so m_deps has to be declared before m_draft in the class.
// Until loadDraft() finds the snippet, the draft is a blank one with an id of its own.
SnippetEditorModel::SnippetEditorModel(Dependencies deps, const QUuid& snippetID, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_snippetID(snippetID)
    , m_draft(blankSnippet(m_deps.clock))
{
}

// If the store has no snippet with this id, the draft and m_loaded stay as they are and nothing is
// signalled.
void SnippetEditorModel::loadDraft()
{
    for (const Snippet& snippet : m_deps.store.snippets()) {
        if (snippet.id == m_snippetID) {
            m_draft = snippet;
            m_loaded = true;
            Q_EMIT draftChanged();
            return;
        }
    }
}

void SnippetEditorModel::commitDraft()
{
    Q_EMIT draftChanged();
    // Before a successful load the draft matches no stored snippet, so edits stay in memory.
    if (!m_loaded)
        return;
    // Only the copy is trimmed. The draft keeps the blanks as typed, so the text does not change
    // under the user's hands.
    Snippet copy = m_draft;
    copy.abbreviation = SnippetStore::trimmedAbbreviation(copy.abbreviation);
    m_deps.store.update(copy);
}

void SnippetEditorModel::setName(const QString& name)
{
    // Stopping on an equal value, here and in the other setters, keeps a field that writes back
    // what it was just given from causing another signal and store update.
    if (m_draft.name == name)
        return;
    m_draft.name = name;
    commitDraft();
}

void SnippetEditorModel::setAbbreviation(const QString& abbreviation)
{
    if (m_draft.abbreviation == abbreviation)
        return;
    m_draft.abbreviation = abbreviation;
    commitDraft();
}

void SnippetEditorModel::setContent(const QString& content)
{
    if (m_draft.content == content)
        return;
    m_draft.content = content;
    commitDraft();
}

void SnippetEditorModel::setEnabled(bool on)
{
    if (m_draft.isEnabled == on)
        return;
    m_draft.isEnabled = on;
    commitDraft();
}

void SnippetEditorModel::insert(const QString& token)
{
    // The token goes to the end of the content; no cursor position is known here.
    m_draft.content += token;
    commitDraft();
}

QString SnippetEditorModel::usageLine() const
{
    if (m_draft.useCount == 0)
        return QStringLiteral("Not used yet");
    return QStringLiteral("Used %1 time%2").arg(m_draft.useCount).arg(m_draft.useCount == 1 ? "" : "s");
}

QString SnippetEditorModel::stateWord() const
{
    return m_draft.isEnabled ? QStringLiteral("On") : QStringLiteral("Off");
}

QString SnippetEditorModel::switchHelp() const
{
    return m_draft.isEnabled ? QStringLiteral("Turn off to stop this snippet expanding")
                             : QStringLiteral("Turn on to let this snippet expand");
}

SnippetEditorModel::Tip SnippetEditorModel::abbreviationTip() const
{
    const std::optional<QString> message = m_deps.store.validationMessage(m_draft.abbreviation, m_draft.id);
    // An untouched snippet, with neither name nor abbreviation, gets no warning yet. Once it has a
    // name, a missing abbreviation can be warned about. A warning outranks an overlap notice, and
    // the general tip comes last.
    if (message && !message->isEmpty() && (!m_draft.abbreviation.isEmpty() || !m_draft.name.isEmpty()))
        return {Tip::Kind::warning, *message};
    const std::optional<QString> notice = m_deps.store.overlapNotice(m_draft.abbreviation, m_draft.id);
    if (notice && !notice->isEmpty())
        return {Tip::Kind::notice, *notice};
    return {Tip::Kind::tip,
            QStringLiteral("Tip: start with a symbol like ; so it never fires in the middle of a normal word.")};
}

QStringList SnippetEditorModel::placeholdersInUse() const
{
    QStringList labels;
    // Labels follow the order of the placeholder table, not of the text, and a token used twice
    // adds its label once.
    for (const SnippetRenderer::Placeholder& placeholder : SnippetRenderer::placeholders()) {
        if (m_draft.content.contains(placeholder.token))
            labels.append(placeholder.label);
    }
    return labels;
}

QString SnippetEditorModel::placeholderHelp() const
{
    const QStringList labels = placeholdersInUse();
    if (labels.isEmpty())
        return QStringLiteral("Use Insert to add things that change, like today’s date or what you last copied.");
    return QStringLiteral("Words in { } are filled in when it expands: ") + labels.join(QStringLiteral(", "))
           + QStringLiteral(".");
}

QString SnippetEditorModel::renderedPreview() const
{
    // An X11 read can wait on a slow owner: read only when the clipboard moved.
    const qint64 count = m_deps.pasteboard.changeCount();
    if (count != m_clipboardCount) {
        m_clipboard = m_deps.pasteboard.string();
        m_clipboardCount = count;
    }
    // Only the clipboard text is cached; the time is taken anew, so two calls can give different
    // results. A context from the dependencies wins over the current one.
    return SnippetRenderer::render(m_draft.content, m_clipboard, m_deps.clock.now(),
                                   m_deps.renderContext.value_or(SnippetRenderer::Context::current()))
        .text;
}

QString SnippetEditorModel::abbreviationChip() const
{
    return m_draft.abbreviation.isEmpty() ? QStringLiteral("…") : m_draft.abbreviation;
}

QString SnippetEditorModel::tryPlaceholder() const
{
    if (m_draft.abbreviation.isEmpty())
        return QStringLiteral("Type here");
    return QStringLiteral("Type ") + m_draft.abbreviation + QStringLiteral(" here");
}

QString SnippetEditorModel::tryFooter() const
{
    return m_draft.isEnabled ? QStringLiteral("Works the same in every app of an X11 session.")
                             : QStringLiteral("This snippet is off. Turn it on at the top to use it.");
}

// Returns the text the trial field should now show. With abbreviation ";s1" and content "Hello",
// "Oh ;s1" comes back as "Oh Hello".
QString SnippetEditorModel::tryTextChanged(const QString& text)
{
    const QString& abbreviation = m_draft.abbreviation;
    // The text we put there ourselves never expands again.
    if (text == m_tryText) {
        return text;
    }
    m_tryText = text;
    if (abbreviation.isEmpty())
        return text;
    // Both sides are composed first, so an "é" typed as a letter plus an accent still matches. The
    // abbreviation's length is then cut from the normalized text, where it fits.
    const QString normalizedText = text.normalized(QString::NormalizationForm_C);
    const QString normalizedAbbreviation = abbreviation.normalized(QString::NormalizationForm_C);
    if (!normalizedText.endsWith(normalizedAbbreviation))
        return text;
    // Remembering the expanded text lets the check at the top recognise it when the field reports
    // it back, even if the content itself ends with the abbreviation.
    m_tryText = normalizedText.chopped(normalizedAbbreviation.size()) + renderedPreview();
    return m_tryText;
}

QString SnippetEditorModel::rowTitle(const Snippet& snippet)
{
    return snippet.name.isEmpty() ? snippet.abbreviation : snippet.name;
}

QString SnippetEditorModel::rowPreview(const Snippet& snippet)
{
    if (snippet.content.isEmpty())
        return QStringLiteral("Empty");
    QString line = snippet.content;
    // Pairs must go first; otherwise one "\r\n" would turn into two spaces.
    line.replace(QLatin1StringView("\r\n"), QLatin1StringView(" "));
    line.replace(u'\n', u' ');
    line.replace(u'\r', u' ');
    return line;
}

} // namespace pindra
