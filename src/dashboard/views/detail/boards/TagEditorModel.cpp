/*
 * Backs the Add Tag popover by reading and writing the dashboard's own fields, and passes tag
 * changes on to the clipboard manager. No popover state is kept here, so another editor over the
 * same dashboard reads the same name, colour and open flag. Methods that change this state write
 * the fields first and emit changed() last, so a listener can read the finished state back through
 * the getters.
 */
#include "dashboard/views/detail/boards/TagEditorModel.h"

#include "ui/ColorHelpers.h"

#include "core/ClipboardManager.h"
#include "dashboard/MainDashboardModel.h"

#include <algorithm>

namespace pindra {

using namespace Qt::StringLiterals;

TagEditorModel::TagEditorModel(MainDashboardModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
{
}

QStringList TagEditorModel::tagAvailableColors()
{
    QStringList colors;
    for (const char* hex : MainDashboardModel::tagAvailableColors)
        colors << QString::fromLatin1(hex);
    return colors;
}

QString TagEditorModel::colorName(const QString& hex)
{
    return pindra::colorName(hex);
}

bool TagEditorModel::isPopoverShown() const
{
    return m_model.showAddTagPopover;
}

QString TagEditorModel::newTagName() const
{
    return m_model.newTagName;
}

QString TagEditorModel::newTagColor() const
{
    return m_model.newTagColor;
}

bool TagEditorModel::isSwatchSelected(const QString& hex) const
{
    // "3b82f6" selects the swatch "3B82F6".
    return m_model.newTagColor.compare(hex, Qt::CaseInsensitive) == 0;
}

bool TagEditorModel::canAddNewTag() const
{
    return !m_model.newTagName.trimmed().isEmpty();
}

QList<ClipTag> TagEditorModel::offeredTags(const ClipboardItem& clip) const
{
    QList<ClipTag> offered = m_model.manager().allTags();
    offered.removeIf([&](const ClipTag& tag) {
        // Both names are lowered before comparing, so a clip tagged "Work" is not offered "work".
        const QString folded = tag.name.toLower();
        return std::any_of(clip.tags.cbegin(), clip.tags.cend(),
                           [&](const ClipTag& own) { return own.name.toLower() == folded; });
    });
    return offered;
}

void TagEditorModel::openAddTagPopover()
{
    m_model.newTagName.clear();
    m_model.newTagColor = QString::fromLatin1(kDefaultTagColor);
    m_model.showAddTagPopover = true;
    Q_EMIT changed();
}

void TagEditorModel::closeAddTagPopover()
{
    if (!m_model.showAddTagPopover)
        return;
    m_model.showAddTagPopover = false;
    Q_EMIT changed();
}

void TagEditorModel::setNewTagName(const QString& name)
{
    // An unchanged name emits nothing, so a listener that writes the same name back can't start a
    // loop.
    if (m_model.newTagName == name)
        return;
    m_model.newTagName = name;
    Q_EMIT changed();
}

void TagEditorModel::chooseTagColor(const QString& hex)
{
    m_model.newTagColor = hex;
    Q_EMIT changed();
}

void TagEditorModel::applyExistingTag(const ClipTag& tag, const QUuid& clipID)
{
    // The tag's id is not passed on; name and colour alone describe it to the manager.
    m_model.manager().addTag(tag.name, tag.colorHex, clipID);
    m_model.showAddTagPopover = false;
    Q_EMIT changed();
}

void TagEditorModel::addNewTag(const QUuid& clipID)
{
    // Trimmed before both the check and the call: "  Work " is added as "Work".
    const QString name = m_model.newTagName.trimmed();
    if (name.isEmpty())
        return;
    m_model.manager().addTag(name, m_model.newTagColor, clipID);
    m_model.newTagName.clear();
    m_model.showAddTagPopover = false;
    Q_EMIT changed();
}

void TagEditorModel::removeTag(const ClipTag& tag, const QUuid& clipID)
{
    // The popover's fields stay as they are, so changed() is not emitted.
    m_model.manager().removeTag(tag.id, clipID);
}

} // namespace pindra
