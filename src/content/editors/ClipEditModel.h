#pragma once

#include "content/ClipAIAction.h"
#include "core/ClipboardItem.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pindra {

class ClipboardManager;
class LanguageModel;

// What the clip edit sheet holds and does: the title and, for a clip whose
// text can be edited, the text with its on-device rewrites and their undo
// list. Nothing reaches the store before save(); cancel() drops it all.
class ClipEditModel : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;

    ClipEditModel(ClipboardManager& manager, LanguageModel& model, const ClipboardItem& item, Done onDone,
                  QObject* parent = nullptr);

    const ClipboardItem& item() const { return m_item; }
    // Text, code, link and colour clips; the others can only be renamed.
    bool isEditable() const;
    QString heading() const;
    // The sheet's width, padding included.
    int width() const { return isEditable() ? 540 : 400; }
    bool usesMonospacedFont() const { return m_item.type == ClipboardType::code; }

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString content() const { return m_content; }
    void setContent(const QString& content);
    bool isContentBlank() const;
    const QStringList& undoStack() const { return m_undoStack; }
    std::optional<ClipAIAction> running() const { return m_running; }
    std::optional<QString> aiError() const { return m_aiError; }

    // Asked afresh at every call.
    std::optional<QString> unavailableReason() const;
    bool isAIMenuEnabled() const;
    QString aiCaption() const;
    bool isSaveEnabled() const;
    bool isContentEditable() const { return !m_running; }

    void runAI(ClipAIAction action);
    void undoAIChange();
    void save();
    void cancel();

Q_SIGNALS:
    void changed();

private:
    ClipboardManager& m_manager;
    LanguageModel& m_model;
    ClipboardItem m_item;
    Done m_onDone;
    QString m_title;
    QString m_content;
    QStringList m_undoStack;
    std::optional<ClipAIAction> m_running;
    std::optional<QString> m_aiError;
};

} // namespace pindra
