#pragma once

#include "core/ClipboardItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace pindra {

class MainDashboardModel;

// The tags section of the detail pane and its Add Tag popover. The
// popover's open state, name and colour are the dashboard's
// (`showAddTagPopover`, `newTagName`, `newTagColor`): they outlive a change
// of clip and the closing of the popover. Tags go through the store, which
// trims names and ignores a name the clip already carries in any case.
// Main thread only.
class TagEditorModel : public QObject {
    Q_OBJECT
public:
    static constexpr auto kDefaultTagColor = "3B82F6";

    explicit TagEditorModel(MainDashboardModel& model, QObject* parent = nullptr);

    // The eight swatches, in order.
    static QStringList tagAvailableColors();
    // A swatch's colour in words, for screen readers ("Blue").
    static QString colorName(const QString& hex);

    bool isPopoverShown() const;
    QString newTagName() const;
    QString newTagColor() const;
    // The swatch with the chosen colour, ignoring case.
    bool isSwatchSelected(const QString& hex) const;
    // "Add" is enabled once the name holds more than white space.
    bool canAddNewTag() const;
    // The tags of all clips outside the Trash (one per name ignoring case,
    // the one on the newest clip), sorted by name, without the names the
    // clip already carries.
    QList<ClipTag> offeredTags(const ClipboardItem& clip) const;

    // An empty name and the first swatch, then the popover opens.
    void openAddTagPopover();
    void closeAddTagPopover();
    void setNewTagName(const QString& name);
    void chooseTagColor(const QString& hex);
    // Adds the offered tag's name and colour to the clip and closes.
    void applyExistingTag(const ClipTag& tag, const QUuid& clipID);
    // Adds the trimmed name in the chosen colour, empties the name and
    // closes; a name of white space only does nothing.
    void addNewTag(const QUuid& clipID);
    void removeTag(const ClipTag& tag, const QUuid& clipID);

Q_SIGNALS:
    // The popover's state changed (the tags themselves are the store's).
    void changed();

private:
    MainDashboardModel& m_model;
};

} // namespace pindra
