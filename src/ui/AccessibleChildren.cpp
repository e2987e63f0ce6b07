/*
 * Makes child interfaces on first request, registers them with Qt and keeps just their ids, which
 * every later lookup goes through; clearing or destroying the holder deletes the interfaces by
 * those ids.
 */
#include "ui/AccessibleChildren.h"

namespace pindra {

AccessibleChildren::AccessibleChildren(Make make)
    : m_make(std::move(make))
{
}

AccessibleChildren::~AccessibleChildren()
{
    clear();
}

QAccessibleInterface* AccessibleChildren::child(int index) const
{
    auto found = m_ids.constFind(index);
    if (found == m_ids.constEnd())
        found = m_ids.insert(index, QAccessible::registerAccessibleInterface(m_make(index)));
    return QAccessible::accessibleInterface(*found);
}

int AccessibleChildren::indexOf(const QAccessibleInterface* child) const
{
    // The hash maps index to id, so the reverse lookup scans it.
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    }
    return -1;
}

void AccessibleChildren::clear() const
{
    for (QAccessible::Id id : std::as_const(m_ids))
        QAccessible::deleteAccessibleInterface(id);
    m_ids.clear();
}

} // namespace pindra
