#pragma once

#include "core/ClipboardItem.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QLineEdit;

namespace pindra {

class DSButton;
class MainDashboardModel;
class SectionAddButton;
class TagEditorModel;

// The small "xmark" button of a chip and of the popover's title row.
class CloseGlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    // `help` is the tooltip and the screen readers' description.
    CloseGlyphButton(const QString& help, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One of the clip's tags: a dot and the name on a capsule of the tag's
// colour, with a button that takes the tag off the clip.
class TagChip : public QWidget {
    Q_OBJECT
public:
    TagChip(const ClipTag& tag, QWidget* parent = nullptr);

    const ClipTag& tag() const { return m_tag; }
    CloseGlyphButton* removeButton() const { return m_remove; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void removeRequested(const ClipTag& tag);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClipTag m_tag;
    CloseGlyphButton* m_remove = nullptr;
};

// A tag the popover offers: a smaller chip that is a button as a whole.
class ExistingTagChip : public QAbstractButton {
    Q_OBJECT
public:
    ExistingTagChip(const ClipTag& tag, QWidget* parent = nullptr);

    const ClipTag& tag() const { return m_tag; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClipTag m_tag;
};

// One colour of the popover: a circle, with a white ring and a checkmark
// while it is the chosen colour. Screen readers hear its colour and
// whether it is chosen (a checked button).
class TagColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    TagColorSwatch(const QString& hex, QWidget* parent = nullptr);

    QString hex() const { return m_hex; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_hex;
};

// The Add Tag popover's content, 240 wide: title and close button, the
// offered tags (when there are any) and a divider, the name field, the
// colours and "Add". Built for one opening; acts on the clip.
class AddTagPopoverContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;

    AddTagPopoverContent(TagEditorModel& editor, const ClipboardItem& clip, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    DSButton* addButton() const { return m_add; }
    CloseGlyphButton* closeButton() const { return m_close; }
    const QList<ExistingTagChip*>& offeredChips() const { return m_offered; }
    const QList<TagColorSwatch*>& swatches() const { return m_swatches; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    TagEditorModel& m_editor;
    QUuid m_clipID;
    QLineEdit* m_name = nullptr;
    DSButton* m_add = nullptr;
    CloseGlyphButton* m_close = nullptr;
    QList<ExistingTagChip*> m_offered;
    QList<TagColorSwatch*> m_swatches;
};

// The Tags section of the detail pane: the heading "Tags" with "Add Tag",
// then the clip's tags as chips, or "No tags yet.". The popover hangs under
// "Add Tag" while the dashboard's `showAddTagPopover` is set; a click
// outside it closes it. It follows the store on its own.
class ClipTagsSection : public QWidget {
    Q_OBJECT
public:
    ClipTagsSection(MainDashboardModel& model, const QUuid& clipID, QWidget* parent = nullptr);
    ~ClipTagsSection() override;

    TagEditorModel& editor() const { return *m_editor; }
    SectionAddButton* addTagButton() const { return m_addTag; }
    QList<TagChip*> chips() const;
    // The popover window while it is open.
    QWidget* popover() const { return m_popover; }
    AddTagPopoverContent* popoverContent() const;

private:
    void refreshTags();
    void moveChipsFrom(const QHash<QUuid, QPoint>& placesBefore);
    void followPopoverState();

    MainDashboardModel& m_model;
    QUuid m_clipID;
    TagEditorModel* m_editor = nullptr;
    SectionAddButton* m_addTag = nullptr;
    QWidget* m_body = nullptr;
    QList<ClipTag> m_shownTags;
    bool m_shownOnce = false;
    QPointer<QWidget> m_popover;
};

// For the detail pane: the Tags section of the clip.
// Shaped as the pane's slots take it.
QWidget* makeClipTagsSection(const ClipboardItem& clip, MainDashboardModel& dashboard);

} // namespace pindra
