#pragma once

#include "boards/BoardEditorModel.h"

#include <QWidget>

class QVBoxLayout;

namespace pindra {

class CheckRow;
class DSText;

// One clip of the live count's preview: its kind, its line of text (the
// mask for a sensitive clip), the hand mark when it was put on this board
// by hand, and how long ago it was copied. Nothing else of the clip is
// shown or exposed.
class MatchPreviewRow : public QWidget {
    Q_OBJECT
public:
    MatchPreviewRow(const ClipboardItem& item, bool addedByHand, const QString& age, bool divider,
                    QWidget* parent = nullptr);

    QString text() const { return m_text; }
    bool isAddedByHand() const { return m_addedByHand; }
    bool hasDivider() const { return m_divider; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF handRect() const;

    QString m_symbol;
    QString m_text;
    bool m_addedByHand;
    QString m_age;
    bool m_divider;
};

// "Options": the popup tab and keeping hand-added clips forever.
class BoardOptionsSection : public QWidget {
    Q_OBJECT
public:
    explicit BoardOptionsSection(BoardEditorModel& model, QWidget* parent = nullptr);
    void refresh();

    CheckRow* popupToggle() const { return m_popup; }
    CheckRow* keepToggle() const { return m_keep; }

private:
    BoardEditorModel& m_model;
    CheckRow* m_popup;
    CheckRow* m_keep;
};

// How many clips the board as edited holds now, and the first five.
class BoardLiveCountSection : public QWidget {
    Q_OBJECT
public:
    explicit BoardLiveCountSection(BoardEditorModel& model, QWidget* parent = nullptr);
    void refresh();

    DSText* title() const { return m_title; }
    DSText* emptyLine() const { return m_empty; }
    QList<MatchPreviewRow*> rows() const;

private:
    BoardEditorModel& m_model;
    DSText* m_title;
    DSText* m_empty;
    QWidget* m_rowsBox;
    QVBoxLayout* m_rows;
};

} // namespace pindra
