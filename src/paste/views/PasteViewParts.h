#pragma once

#include "ui/DesignTokens.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

class QAbstractScrollArea;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace pindra {

class DSText;

namespace paste_views {

// White, or the near-black grey of the sheets in the dark appearance.
Color sheetSurface();
// The rules sidebar and the combine sheet's order column.
Color sidebarSurface();

// A one-point line in the border colour, horizontal or vertical.
class Hairline : public QWidget {
public:
    explicit Hairline(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A widget that fills itself with one adaptive colour.
class Surface : public QWidget {
public:
    explicit Surface(const Color& fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color m_fill;
};

// A section of a grouped form: a header, a rounded card whose rows are
// divided by lines, and an optional footer.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    void setFooter(const QString& text);
    DSText* footer() const { return m_footer; }

private:
    class Card;
    Card* m_card;
    QVBoxLayout* m_rows;
    DSText* m_footer = nullptr;
    QVBoxLayout* m_column;
};

// Layouts of a widget with their margins and spacing.
QVBoxLayout* columnLayout(QWidget* widget, int spacing, const QMargins& margins = {});
QHBoxLayout* rowLayout(QWidget* widget, int spacing, const QMargins& margins = {});
// A vertical scroll area over a clear content widget whose column it returns
// in `column`.
QScrollArea* scrollingColumn(QWidget* parent, int spacing, const QMargins& margins, QVBoxLayout** column);

// Slim grey scroll bars that read on both appearances.
void styleScrollBars(QAbstractScrollArea* area);

// A text that wraps, aligned to the leading edge.
DSText* wrappedText(const QString& text, const QFont& font, const Color& color, QWidget* parent = nullptr);

// A label of a form row: a symbol in a tint, then a title over a caption.
QWidget* settingLabel(const QString& symbol, const Color& tint, const QString& title, const QString& subtitle,
                      QWidget* parent = nullptr);
// A form row: the label on the leading side, `trailing` (may be null) on the other.
QWidget* formRow(QWidget* label, QWidget* trailing, QWidget* parent = nullptr);

} // namespace paste_views
} // namespace pindra
