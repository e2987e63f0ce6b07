#pragma once

#include "snippets/Snippet.h"
#include "snippets/SnippetRenderer.h"

#include "platform/Clock.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace pindra {

class Pasteboard;
class SnippetStore;

// The editor of one snippet, without widgets: a draft every change of which
// goes to the store at once, the texts under the fields and the try-it
// field. Main thread only.
class SnippetEditorModel : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        SnippetStore& store;
        const Pasteboard& pasteboard;
        const Clock& clock = SystemClock::instance();
        std::optional<SnippetRenderer::Context> renderContext = {};
    };

    // What the abbreviation's footer says.
    struct Tip {
        enum class Kind { warning, notice, tip };
        Kind kind = Kind::tip;
        QString text;
        bool operator==(const Tip&) const = default;
    };

    SnippetEditorModel(Dependencies deps, const QUuid& snippetID, QObject* parent = nullptr);

    const QUuid& snippetID() const { return m_snippetID; }
    const Snippet& draft() const { return m_draft; }
    bool isLoaded() const { return m_loaded; }

    // Fills the draft from the store; a missing snippet leaves it blank and
    // nothing is ever written.
    void loadDraft();

    void setName(const QString& name);
    void setAbbreviation(const QString& abbreviation);
    void setContent(const QString& content);
    void setEnabled(bool on);
    // Appends a placeholder token to the content.
    void insert(const QString& token);

    // "Not used yet", "Used 1 time", "Used 3 times".
    QString usageLine() const;
    QString stateWord() const;
    QString switchHelp() const;
    Tip abbreviationTip() const;
    QString placeholderHelp() const;
    QStringList placeholdersInUse() const;
    // The content as it would expand now; the clipboard is read again only
    // after it changed.
    QString renderedPreview() const;
    QString abbreviationChip() const;
    QString tryPlaceholder() const;
    QString tryFooter() const;

    const QString& tryText() const { return m_tryText; }
    // The field's new text: expanded when it ends with the abbreviation. The
    // expansion itself never expands again.
    QString tryTextChanged(const QString& text);

    // The list row's lines.
    static QString rowTitle(const Snippet& snippet);
    static QString rowPreview(const Snippet& snippet);

Q_SIGNALS:
    void draftChanged();

private:
    void commitDraft();

    Dependencies m_deps;
    QUuid m_snippetID;
    Snippet m_draft;
    bool m_loaded = false;
    QString m_tryText;
    mutable qint64 m_clipboardCount = -1;
    mutable std::optional<QString> m_clipboard;
};

} // namespace pindra
