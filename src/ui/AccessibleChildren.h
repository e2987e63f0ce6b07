#pragma once

#include <QAccessible>
#include <QHash>

#include <functional>

namespace pindra {

// The children of an accessible interface that are not widgets of their
// own (a list's rows, a picker's segments): each is made when first asked
// for and kept under its index, so a screen reader meets the same element
// every time, until `clear` forgets them all.
class AccessibleChildren {
public:
    using Make = std::function<QAccessibleInterface*(int index)>;

    explicit AccessibleChildren(Make make);
    ~AccessibleChildren();
    AccessibleChildren(const AccessibleChildren&) = delete;
    AccessibleChildren& operator=(const AccessibleChildren&) = delete;

    QAccessibleInterface* child(int index) const;
    // The index of a child made here; -1 for any other.
    int indexOf(const QAccessibleInterface* child) const;
    void clear() const;

private:
    Make m_make;
    mutable QHash<int, QAccessible::Id> m_ids;
};

} // namespace pindra
