#pragma once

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

} // namespace pindra
