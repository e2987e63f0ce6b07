#pragma once

#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace pindra::test {

// Every text that assistive technology can read under `widget`: names,
// descriptions, values and texts of every element, hidden ones included.
inline QStringList accessibleTexts(QAccessibleInterface* element, int depth = 0)
{
    QStringList texts;
    if (!element || !element->isValid() || depth > 64)
        return texts;
    for (QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
        const QString text = element->text(kind);
        if (!text.isEmpty())
            texts << text;
    }
    if (QAccessibleTextInterface* text = element->textInterface())
        texts << text->text(0, text->characterCount());
    for (int i = 0; i < element->childCount(); ++i)
        texts << accessibleTexts(element->child(i), depth + 1);
    return texts;
}

inline QStringList accessibleTexts(QWidget* widget)
{
    return accessibleTexts(QAccessible::queryAccessibleInterface(widget));
}

// Whether any of them holds `secret`.
inline bool exposes(QWidget* widget, const QString& secret)
{
    const QStringList texts = accessibleTexts(widget);
    return std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return text.contains(secret); });
}

} // namespace pindra::test
