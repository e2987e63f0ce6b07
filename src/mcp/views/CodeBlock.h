#pragma once

#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"

#include "ui/DesignTokens.h"

#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QPlainTextEdit;

namespace pindra {

class DSButton;

// What a code block needs to copy: the clipboard, the timer of its check
// mark, and who to tell that the clipboard now holds our own write (so
// capture skips it).
struct CodeBlockContext {
    Pasteboard& pasteboard;
    Scheduler& scheduler;
    std::function<void()> didWritePasteboard = {};
};

// A text to copy elsewhere, in a small monospaced box that scrolls sideways,
// with a copy button that shows a green check mark for 1.6 s.
class CodeBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCopiedSeconds = 1.6;

    CodeBlock(const QString& text, CodeBlockContext context, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    bool isCopied() const { return m_copied; }
    DSButton* copyButton() const { return m_button; }
    // What the copy button says it copies ("Copy prompt"); "Copy" alone
    // until set.
    void setCopyName(const QString& name);
    QPlainTextEdit* field() const { return m_field; }
    void copy();

    // The timing of the check mark coming and going: a spring, or the quick
    // ease-out under Reduce Motion (read at each change).
    static Animation copiedAnimation(bool reduceMotion);
    // The timing of the look change under way; none once it has settled.
    std::optional<Animation> runningAnimation() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setCopied(bool copied);

    QString m_text;
    CodeBlockContext m_context;
    DSButton* m_button;
    QPlainTextEdit* m_field = nullptr;
    bool m_copied = false;
    QPointer<QVariantAnimation> m_run;
    Animation m_timing;
};

} // namespace pindra
