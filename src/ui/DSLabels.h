#pragma once

#include "ui/DesignTokens.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace pindra {

class DSText;

// A section heading with an optional subtitle, at the leading edge of the
// full width.
class DSSectionHeader : public QWidget {
    Q_OBJECT

public:
    DSSectionHeader(const QString& title, const std::optional<QString>& subtitle, QWidget* parent = nullptr);

    bool hasSubtitle() const { return m_subtitle != nullptr; }

private:
    DSText* m_subtitle = nullptr;
};

// A small caption above a group of controls, verbatim (never upper-cased).
class DSGroupLabel : public QWidget {
    Q_OBJECT

public:
    explicit DSGroupLabel(const QString& title, QWidget* parent = nullptr);
};

// A symbol in a rounded well, a title and an optional message, centred in
// the space it is given. An empty message still takes its place; only a
// missing one is left out.
class DSEmptyState : public QWidget {
    Q_OBJECT

public:
    DSEmptyState(const QString& icon, const QString& title, const std::optional<QString>& message,
                 QWidget* parent = nullptr);

    bool hasMessage() const { return m_message != nullptr; }
    DSText* messageText() const { return m_message; }

private:
    DSText* m_message = nullptr;
};

// One symbol in a colour, in a square sized for a point size.
class SymbolView : public QWidget {
public:
    SymbolView(const QString& symbol, qreal pointSize, const Color& tint, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    Color m_tint;
};

} // namespace pindra
