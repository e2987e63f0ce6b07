/*
 * Shows the dashboard's clips as a list or a grid. The model holds the dashboard's visible list
 * cut into sections and rows: reload compares it with the current one, while followEdit applies
 * small edits row by row. The view takes positions from ClipListGeometry, lets the delegate draw,
 * and passes clicks, keys and menu requests to the dashboard, which holds the selection; refresh
 * then brings the view in line with it. The accessible objects expose the same rows and act
 * through the same view methods. The geometry has to match the model's rows before anything is
 * measured or painted.
 */
#include "dashboard/views/DashboardClipList.h"

#include "core/ClipboardManager.h"
#include "core/PrivacySettings.h"
#include "dashboard/ClipDisplayTexts.h"
#include "dashboard/ClipListTexts.h"
#include "dashboard/MainDashboardModel.h"
#include "platform/Clock.h"
#include "ui/DragPicture.h"
#include "ui/FocusRing.h"
#include "ui/AccessibleChildren.h"
#include "ui/ClipImage.h"
#include "ui/PageParts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QUrl>

#include <cmath>

namespace pindra {

// ---- Model

DashboardClipListModel::DashboardClipListModel(MainDashboardModel& dashboard, Clock& clock, PrivacySettings* privacy,
                                               QObject* parent)
    : QAbstractListModel(parent)
    , m_dashboard(dashboard)
    , m_clock(clock)
    , m_privacy(privacy)
{
    reload();
    connect(&dashboard, &MainDashboardModel::shownListEdited, this, &DashboardClipListModel::followEdit);
}

// Returns a reference into m_list, good only until the list is replaced. Callers that go on to
// change the dashboard take a copy first.
const ClipboardItem& DashboardClipListModel::item(int row) const
{
    // A row read while rows are being removed may have no clip any more.
    static const ClipboardItem none;
    // Two steps lead from a row to its clip. If row 3 stands for position 5 of the list and
    // order[5] is 12, the clip is clips()[12]. Any step out of range gives -1 and so the empty
    // clip.
    const qsizetype position = row >= 0 && row < m_rows.size() ? m_list.order.value(m_rows.position(row), -1) : -1;
    return position >= 0 && position < m_list.clips().size() ? m_list.clips()[position] : none;
}

void DashboardClipListModel::resetTo(VisibleClips list, quint64 revision)
{
    const SearchContext context = SearchContext::current(m_clock);
    // The reset begins before any member changes, because the view reads the old rows once more
    // when it is told of it.
    beginResetModel();
    m_shownRevision = revision;
    m_sectionsDay = context.today();
    m_sections = clipSections(list, context);
    m_rows = ClipRows(m_sections);
    // Moved last: the sections above are worked out from the list.
    m_list = std::move(list);
    endResetModel();
}

// Applies an edit of the shown list as single row removals and insertions, so views keep their
// place, or falls back to a full reset when the edit's row numbers do not fit the rows held here.
void DashboardClipListModel::followEdit(const ShownListEdit& edit)
{
    const VisibleClips& now = m_dashboard.shownList();
    const SearchContext context = SearchContext::current(m_clock);
    // The edit counts rows in the list it was made from. They are this model's rows only if it
    // still holds that list, unregrouped, and the day has not changed, since the sections depend
    // on the day.
    if (!m_list.isSameListAs(edit.previous) || !m_rows.isListOrder() || !sectionsFollowTheList(m_sections)
        || context.today() != m_sectionsDay) {
        resetTo(now, m_dashboard.historyRevision());
        return;
    }
    m_shownRevision = m_dashboard.historyRevision();
    // The rows that stay point at their clips where the history has them
    // now; the others are taken out, then the new ones put in.
    m_list = now;
    m_list.order = edit.movedOrder;
    // Removed from the end, so the numbers still to come stay right. With rows 2 and 5 to go,
    // taking 2 first would turn 5 into 4.
    for (qsizetype i = edit.removedRows.size() - 1; i >= 0; --i) {
        const int row = int(edit.removedRows[i]);
        beginRemoveRows({}, row, row);
        m_list.order.removeAt(row);
        // The row count has to change between the begin and end calls, one row at a time, to agree
        // with what each signal announces.
        m_rows = ClipRows::inListOrder(m_rows.size() - 1);
        endRemoveRows();
    }
    // Here the numbers are those of the finished list, so the order is front to back: once row 1
    // is in, a new row 4 goes straight to its final place.
    for (qsizetype row : edit.insertedRows) {
        beginInsertRows({}, int(row), int(row));
        m_list.order.insert(row, now.order[row]);
        m_rows = ClipRows::inListOrder(m_rows.size() + 1);
        endInsertRows();
    }
    m_list = now;
    // During the row signals the sections were still the old ones. The view only marks its layout
    // stale on those signals and measures at the next paint, when these are in place.
    m_sections = clipSections(m_list, context);
    // No row came or went, so the clips changed where they stand and need only be drawn again.
    if (edit.removedRows.isEmpty() && edit.insertedRows.isEmpty() && !m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

// With privacy settings, shouldMask decides; without them every clip flagged as sensitive is
// masked.
bool DashboardClipListModel::isMasked(const ClipboardItem& item) const
{
    return m_privacy ? m_privacy->shouldMask(item) : item.isSensitive;
}

// Brings the rows up to the dashboard's current list by the cheapest of three ways: nothing but a
// repaint for the same list, an exchange of data without a reset if the rows show the same clips,
// or a full reset.
void DashboardClipListModel::reload()
{
    VisibleClips list = m_dashboard.visibleList();
    const SearchContext context = SearchContext::current(m_clock);
    // The list shown, as it stays while a long history's next list is made
    // on the worker: on the same day its sections and rows stand, and
    // walking them again would hold up each key.
    const quint64 revision = m_dashboard.historyRevision();
    if (list.isSameListAs(m_list) && context.today() == m_sectionsDay) {
        // Its clips change only with the history.
        if (revision != std::exchange(m_shownRevision, revision) && !m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    m_sectionsDay = context.today();
    QList<ClipSection> sections = clipSections(list, context);
    ClipRows rows(sections);
    // Rows are compared only while the counts agree, which also keeps the index within both lists
    // in the loops below.
    bool sameRows = rows.size() == m_rows.size();
    // Over the same history, equal positions are equal clips: no clip need
    // be read.
    if (list.live == m_list.live && (list.live || list.source.isSharedWith(m_list.source))) {
        const QList<qsizetype>& order = list.order;
        const QList<qsizetype>& shown = m_list.order;
        for (qsizetype i = 0; sameRows && i < rows.size(); ++i)
            sameRows = order[rows.position(i)] == shown[m_rows.position(i)];
    } else {
        // Positions in different histories say nothing about each other, so the clips' ids are
        // compared.
        for (qsizetype i = 0; sameRows && i < rows.size(); ++i)
            sameRows = list.at(rows.position(i)).id == m_list.at(m_rows.position(i)).id;
    }
    // The same clips in the same rows: hover and scroll position survive, where a reset would have
    // the view forget them. The sections are still replaced, as their titles may differ.
    if (sameRows) {
        m_shownRevision = revision;
        // The new list goes in first and the former one is handed back to the dashboard.
        m_dashboard.releaseList(std::exchange(m_list, std::move(list)));
        m_sections = std::move(sections);
        m_rows = std::move(rows);
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    // Views read the rows as they were until the reset begins.
    beginResetModel();
    m_shownRevision = revision;
    m_dashboard.releaseList(std::exchange(m_list, std::move(list)));
    m_sections = std::move(sections);
    m_rows = std::move(rows);
    endResetModel();
}

QList<qsizetype> DashboardClipListModel::sectionSizes() const
{
    QList<qsizetype> sizes;
    for (const ClipSection& section : m_sections)
        sizes.append(section.size());
    return sizes;
}

// Walks the rows from the top, so its cost grows with the list. A clip that is not shown gives -1,
// which callers have to check.
int DashboardClipListModel::rowOf(const QUuid& id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (item(row).id == id)
            return row;
    }
    return -1;
}

int DashboardClipListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DashboardClipListModel::data(const QModelIndex& index, int role) const
{
    // An index kept from before rows were removed may point past the end.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ClipboardItem& clip = item(index.row());
    const bool masked = isMasked(clip);
    switch (role) {
    case Qt::DisplayRole:
        // Line breaks and runs of spaces become single spaces, so that a title of several lines
        // fits a row.
        return masked ? QString::fromUtf8(kMaskedText) : displayTitle(clip).simplified();
    case Qt::AccessibleTextRole:
        return clipAccessibleTexts(clip, masked, m_clock.now()).name;
    case Qt::AccessibleDescriptionRole:
        return clipAccessibleTexts(clip, masked, m_clock.now()).description;
    case SubtitleRole:
        return listRowSubtitle(clip, masked);
    case DateRole:
        return dateCellText(clip, m_clock.now());
    case ClipRole:
        // The whole clip, masked or not: whoever displays it has to ask MaskedRole as well.
        return QVariant::fromValue(clip);
    case MaskedRole:
        return masked;
    case SelectedRole:
        return m_dashboard.selectedItemID == clip.id;
    case CheckedRole:
        return m_dashboard.multiSelectedIDs().contains(clip.id);
    default:
        return {};
    }
}

Qt::ItemFlags DashboardClipListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList DashboardClipListModel::mimeTypes() const
{
    return {kClipIDsMimeType, QStringLiteral("text/plain"), QStringLiteral("text/uri-list"),
            QStringLiteral("image/png")};
}

QMimeData* DashboardClipListModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty() || !indexes.first().isValid() || indexes.first().row() >= m_rows.size())
        return nullptr;
    // Only the first index counts. The dashboard says which clips go along with it, since it holds
    // the ticks and the view's own selection is off.
    const QList<QUuid> ids = m_dashboard.dragIDs(item(indexes.first().row()));
    auto* data = new QMimeData;
    data->setData(kClipIDsMimeType, dragPayload(ids).toUtf8());

    // What other applications get: the dragged clips in list order, masked
    // ones left out.
    const QSet<QUuid> wanted(ids.cbegin(), ids.cend());
    QList<const ClipboardItem*> dragged;
    // Stops as soon as every wanted clip is found. The pointers lead into m_list, which stays
    // unchanged until this method returns.
    for (int row = 0; row < m_rows.size() && dragged.size() < wanted.size(); ++row) {
        if (wanted.contains(item(row).id))
            dragged.append(&item(row));
    }
    QStringList texts;
    QList<QUrl> files;
    for (const ClipboardItem* clip : std::as_const(dragged)) {
        const bool masked = isMasked(*clip);
        if (const std::optional<QString> text = dragText(*clip, masked))
            texts.append(*text);
        if (!masked && clip->type == ClipboardType::file) {
            for (const QString& path : clip->filePaths())
                files.append(QUrl::fromLocalFile(path));
        }
    }
    // Mime data holds one picture, so it is offered only when a single image clip is dragged. A
    // file that cannot be read gives a null image and no picture is set.
    if (dragged.size() == 1 && dragged.first()->type == ClipboardType::image && !isMasked(*dragged.first())) {
        if (const std::optional<QString> name = dragged.first()->imageFileName()) {
            const QImage image(QDir(m_dashboard.manager().mediaURL()).filePath(*name));
            if (!image.isNull())
                data->setImageData(image);
        }
    }
    // Formats with nothing in them are left out, so a drop target is not offered an empty list of
    // files or an empty text.
    if (!files.isEmpty())
        data->setUrls(files);
    if (!texts.isEmpty())
        data->setText(texts.join(u'\n'));
    return data;
}

Qt::DropActions DashboardClipListModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

// ---- Accessibility

namespace {

// One row or card as assistive technology sees it: the title as its name,
// the subtitle and age as its description; a masked clip tells only its
// mask. Pressing it opens the clip; its menu action opens the context menu.
class ClipListItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ClipListItemAccessible(DashboardClipListView* view, int row)
        : m_view(view)
        , m_index(view->model()->index(row, 0))
    {
    }

    bool isValid() const override { return m_view && m_index.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return m_index.data(Qt::AccessibleTextRole).toString();
        case QAccessible::Description:
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect counts from the viewport's corner, while assistive technology expects screen
        // positions.
        const QRect local = m_view->visualRect(m_index);
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.multiSelectable = true;
        // A ticked clip counts as selected too, but only the dashboard's current clip can be the
        // focused one, and only while the list has the focus.
        const bool selected = m_index.data(DashboardClipListModel::SelectedRole).toBool();
        state.selected = selected || m_index.data(DashboardClipListModel::CheckedRole).toBool();
        state.focused = selected && m_view->hasFocus();
        const QRect shown = m_view->visualRect(m_index);
        state.invisible = !m_view->viewport()->rect().intersects(shown);
        state.offscreen = state.invisible;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Assistive technology finds the actions through this cast; for other interfaces null
        // means not supported.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // Opening, ticking, copying (restoring in the Trash) and the menu: what
    // the pointer does with the row and its controls.
    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        // The names of the hover and show buttons depend on the row's state, as in the Trash.
        // doAction asks partName again, so names are matched against the state at that moment.
        QStringList names{pressAction(), toggleAction(), partName(ClipListPart::hoverButton), showMenuAction()};
        // A hidden sensitive clip can be shown, as its button does.
        if (m_view->paintState(m_index.row()).masked)
            names << partName(ClipListPart::showButton);
        return names;
    }
    QString localizedActionDescription(const QString& name) const override
    {
        if (name == toggleAction() && isValid())
            return partName(ClipListPart::checkbox);
        return QAccessibleActionInterface::localizedActionDescription(name);
    }
    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        const int row = m_index.row();
        if (name == pressAction()) {
            m_view->clipModel()->dashboard().handleClick(m_view->clipModel()->item(row),
                                                         MainDashboardModel::noModifier);
        } else if (name == toggleAction()) {
            m_view->activatePart(row, ClipListPart::checkbox);
        } else if (name == showMenuAction()) {
            const QRect shown = m_view->visualRect(m_index);
            // There is no pointer position to go by, so the menu opens at the row's centre.
            m_view->openContextMenu(row, m_view->viewport()->mapToGlobal(shown.center()));
        } else {
            // Neither of the standard names above matched, so the name is tried against the row's
            // own buttons; an unknown one does nothing.
            for (ClipListPart part : {ClipListPart::hoverButton, ClipListPart::showButton}) {
                if (name == partName(part))
                    m_view->activatePart(row, part);
            }
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QString partName(ClipListPart part) const
    {
        return ClipListDelegate::partName(part, m_view->paintState(m_index.row()));
    }

    // Assistive technology may hold on to a row after the view is gone; isValid then turns false
    // and the other methods give empty answers.
    QPointer<DashboardClipListView> m_view;
    // Follows its clip's row as others are inserted or removed above it, and turns invalid when
    // that row is removed or the model is reset.
    QPersistentModelIndex m_index;
};

// The list: its children are its clips, each made when first asked for.
class ClipListAccessible : public QAccessibleWidget {
public:
    explicit ClipListAccessible(DashboardClipListView* view)
        : QAccessibleWidget(view, QAccessible::List)
        , m_children([view](int row) { return new ClipListItemAccessible(view, row); })
    {
        // A reset makes every child's index invalid, so the children are dropped just before it
        // and made anew when asked for.
        QObject::connect(view->model(), &QAbstractItemModel::modelAboutToBeReset, view, [this] { m_children.clear(); });
    }

    DashboardClipListView* view() const { return static_cast<DashboardClipListView*>(widget()); }
    int childCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < childCount() ? m_children.child(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_children.indexOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(local);
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return view()->accessibleName();
        return QAccessibleWidget::text(t);
    }

private:
    AccessibleChildren m_children;
};

// Qt asks each installed factory by class name. Null for other classes lets it go on to the next
// one, or to a parent class.
QAccessibleInterface* clipListAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("pindra::DashboardClipListView") && object && object->isWidgetType())
        return new ClipListAccessible(static_cast<DashboardClipListView*>(object));
    return nullptr;
}

} // namespace

// ---- View

DashboardClipListView::DashboardClipListView(MainDashboardModel& dashboard, DashboardClipListModel* model,
                                             ClipListDelegate* delegate, PrivacySettings* privacy, QWidget* parent)
    : QAbstractItemView(parent)
    , m_dashboard(dashboard)
    , m_model(model)
    , m_delegate(delegate)
    , m_privacy(privacy)
{
    // A static initialiser runs once in the process, so the factory is installed with the first
    // view and not again with later ones. The comma expression merely gives it a value to hold.
    static const bool accessibleInstalled = (QAccessible::installFactory(clipListAccessibleFactory), true);
    (void)accessibleInstalled;
    setModel(model);
    // setItemDelegate does not take ownership, so the view becomes the delegate's parent and
    // deletes it.
    delegate->setParent(this);
    setItemDelegate(delegate);
    setFrameShape(QFrame::NoFrame);
    // Qt's own selection is off: the dashboard keeps the current and the ticked clips, and a
    // second record here could disagree with it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    // Without tracking, move events would come only while a button is held, and rows would not
    // light up under the pointer.
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Clip list"));
    verticalScrollBar()->setSingleStep(24);
    setSlimScrollBars(this);

    m_scroll.setEasingCurve(QEasingCurve::OutCubic);
    m_hoverFade.setStartValue(0.0);
    m_hoverFade.setEndValue(1.0);
    // Each step of the fade repaints two rows, the one entered and the one left. The 12 pixels
    // around them leave room for a look that reaches past the row.
    connect(&m_hoverFade, &QVariantAnimation::valueChanged, this, [this] {
        for (int row : {m_hovered, m_leftRow}) {
            if (row >= 0 && row < m_model->rowCount())
                viewport()->update(itemRect(row).adjusted(-12, -12, 12, 12));
        }
    });
    // Linear: the eased progress comes from m_selectionTiming.
    m_selectionFade.setStartValue(0.0);
    m_selectionFade.setEndValue(1.0);
    m_selectionFade.setDuration(m_selectionTiming.durationMs);
    connect(&m_selectionFade, &QVariantAnimation::valueChanged, viewport(), qOverload<>(&QWidget::update));
    // Starts from the current selection, so that the first refresh does not fade in rows that were
    // selected all along.
    m_highlighted = highlightedIDs();
    connect(&m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
    // Several rows may change in one edit. Marking the layout stale lets paintEvent measure once
    // for all of them.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(model, signal, this, [this] {
            m_layoutDirty = true;
            viewport()->update();
        });
    }
    // Records what is on screen while the old rows can still be read. With a stale layout the
    // positions would not fit the rows, so nothing is recorded and the reset repaints everything.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (!m_layoutDirty && viewport()->isVisible())
            m_partsBeforeReset = drawnParts();
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // These refer to the old rows; after the reset the same numbers may stand for other clips.
        m_hovered = -1;
        m_leftRow = -1;
        m_pressed = QModelIndex();
        relayout();
        const std::optional<DrawnParts> before = std::exchange(m_partsBeforeReset, std::nullopt);
        // The new layout may have shortened the scroll range and moved the list. Then every part
        // has shifted and comparing them gains nothing.
        if (!before || before->offset != verticalOffset()) {
            viewport()->update();
            return;
        }
        // A part's look may reach a little past its rectangle, as a hover's.
        const auto changed = [](const QList<DrawnPart>& from, const QList<DrawnPart>& to) {
            QRegion region;
            for (const DrawnPart& part : from) {
                if (!to.contains(part))
                    region += part.rect.adjusted(-12, -12, 12, 12);
            }
            return region;
        };
        const DrawnParts after = drawnParts();
        m_resetDrawn = true;
        // Compared both ways: the first call finds where something vanished, the second where
        // something new appeared. A clip that moved from row 2 to row 3 marks both places.
        viewport()->update(changed(before->parts, after.parts) + changed(after.parts, before->parts));
    });
    if (privacy) {
        // Revealing or hiding clips changes their masks without any signal from the model.
        connect(privacy, &PrivacySettings::revealedClipIDsChanged, viewport(), qOverload<>(&QWidget::update));
        connect(privacy, &PrivacySettings::hideSensitiveClipsChanged, viewport(), qOverload<>(&QWidget::update));
    }
    refresh();
}

// Brings the view in line with the dashboard after its state changed. The layout comes first, as
// scrolling to the selection needs current positions, and the jump to the top comes before that
// scroll, so a selected clip still ends up in view.
void DashboardClipListView::refresh()
{
    m_grid = m_dashboard.isGridView();
    m_wideColumns = !m_dashboard.selectedItem();
    relayout();
    // Another section, board or search starts at the top.
    const QString listKey = rawValue(m_dashboard.selectedCategory) + u'/'
                            + (m_dashboard.selectedBoard ? m_dashboard.selectedBoard->id.toString() : QString()) + u'/'
                            + m_dashboard.query.text + u'/' + QString::number(m_dashboard.query.tokens.size());
    // The key joins section, board, search text and the number of tokens, so one more letter typed
    // changes it. Tokens count only by their number: swapping one for another leaves the position
    // alone.
    if (listKey != m_listKey) {
        m_listKey = listKey;
        // A scroll still running would pull the bar away from the top again at its next step.
        m_scroll.stop();
        verticalScrollBar()->setValue(0);
    }
    followHighlight();
    // Changes of the rows repaint as the model tells them.
    if (RowsLook look = rowsLook(); look != m_drawnLook) {
        m_drawnLook = std::move(look);
        viewport()->update();
    }
    if (m_dashboard.selectedItemID != m_shownSelection) {
        m_shownSelection = m_dashboard.selectedItemID;
        // While a key is held down the list jumps instead of gliding, as each repeat would restart
        // the animation. The exchange clears the flag, so it serves one selection change.
        scrollToSelection(!std::exchange(m_keyRepeat, false));
        // Finding the row is a walk of the list, so it is done only while assistive technology
        // listens. The child number is the row, as ClipListAccessible counts its children.
        if (m_shownSelection && QAccessible::isActive()) {
            const int row = m_model->rowOf(*m_shownSelection);
            if (row >= 0) {
                QAccessibleEvent event(this, QAccessible::Focus);
                event.setChild(row);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
}

DashboardClipListView::RowsLook DashboardClipListView::rowsLook() const
{
    // What changes the look of many rows without the model saying so. The last value is the
    // current minute, which refreshes the clips' ages: 125 and 179 seconds both give 2, and 180
    // gives 3 and a repaint.
    return {m_grid,
            m_wideColumns,
            m_dashboard.selectedItemID,
            m_dashboard.multiSelectedIDs(),
            !m_dashboard.selectedBoard && m_dashboard.selectedCategory == DashboardCategory::trash,
            qint64(std::floor(m_model->clock().now().referenceSeconds() / 60))};
}

QSet<QUuid> DashboardClipListView::highlightedIDs() const
{
    QSet<QUuid> ids = m_dashboard.multiSelectedIDs();
    if (m_dashboard.selectedItemID)
        ids.insert(*m_dashboard.selectedItemID);
    return ids;
}

void DashboardClipListView::followHighlight()
{
    // Taken even if the highlight turns out unchanged, so a spring asked for now cannot slip into
    // a later change.
    const bool spring = std::exchange(m_springNextSelection, false);
    QSet<QUuid> now = highlightedIDs();
    if (now == m_highlighted)
        return;
    m_highlightedBefore = std::exchange(m_highlighted, std::move(now));
    m_selectionFade.stop();
    // A click fades rows in the design's quick ease-out, with or without
    // reduced motion.
    m_selectionTiming = spring ? Animation::dsResponsive() : Animation::dsQuick();
    // In the grid only a spring is animated; a plain change of selection shows at once, since
    // selectionAmount gives the final value while no fade runs.
    if ((spring || !m_grid) && isVisible()) {
        m_selectionFade.setDuration(m_selectionTiming.durationMs);
        m_selectionFade.start();
    }
}

qreal DashboardClipListView::selectionAmount(const QUuid& id) const
{
    const qreal now = m_highlighted.contains(id) ? 1 : 0;
    if (m_selectionFade.state() != QAbstractAnimation::Running)
        return now;
    const qreal before = m_highlightedBefore.contains(id) ? 1 : 0;
    // At an eased progress of 0.25 a newly selected clip stands at 0.25, one just deselected at 1
    // - 0.25 = 0.75, and one selected both before and after stays at 1.
    return before + (now - before) * m_selectionTiming.valueForProgress(m_selectionFade.currentValue().toReal());
}

// Measures all rows anew from the section sizes, the mode and the width, then fits the scroll bar
// to the result. It has to run after a change to any of the three, or rows are drawn and hit in
// the wrong places.
void DashboardClipListView::relayout()
{
    m_layoutDirty = false;
    m_geometry = ClipListGeometry(m_model->sectionSizes(), m_grid, viewport()->width());
    updateGeometries();
}

// Lists the section headers and rows now on screen, in viewport positions, for the reset handlers
// to compare before and after.
DashboardClipListView::DrawnParts DashboardClipListView::drawnParts() const
{
    DrawnParts drawn;
    drawn.offset = verticalOffset();
    const int top = drawn.offset;
    const int bottom = top + viewport()->height();
    const QList<ClipSection>& sections = m_model->sections();
    for (int section = 0; section < sections.size(); ++section) {
        const QRect header = m_geometry.sectionHeaderRect(section);
        if (header.bottom() >= top && header.top() < bottom) {
            DrawnPart part;
            part.rect = header.translated(0, -drawn.offset);
            part.title = sections[section].title;
            part.count = sections[section].size();
            drawn.parts.append(std::move(part));
        }
    }
    const auto [first, last] = m_geometry.rowsIn(top, bottom);
    for (int row = std::max(first, 0); row <= last && row < m_model->rowCount(); ++row) {
        DrawnPart part;
        part.rect = itemRect(row);
        part.clip = m_model->item(row).id;
        // The revision makes a row differ once the history has changed, even with the same clip in
        // the same place, as the clip's content may have changed with it.
        part.revision = m_model->shownRevision();
        part.state = paintState(row);
        drawn.parts.append(std::move(part));
    }
    return drawn;
}

void DashboardClipListView::doItemsLayout()
{
    // The reset handler has already marked the changed parts, while the base class would repaint
    // the whole viewport. The flag holds for one layout only.
    if (std::exchange(m_resetDrawn, false)) {
        updateGeometries();
        return;
    }
    QAbstractItemView::doItemsLayout();
}

void DashboardClipListView::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Content 1000 high in a viewport of 400 scrolls from 0 to 600; content that fits gives a
    // range of 0 and no scroll bar.
    bar->setRange(0, std::max(0, m_geometry.contentHeight() - viewport()->height()));
    horizontalScrollBar()->setRange(0, 0);
}

// Gathers all that decides how one row looks and which of its parts can be hit. paintEvent fills
// the same fields itself, so a new field has to be set in both.
ClipPaintState DashboardClipListView::paintState(int row) const
{
    const QSet<QUuid> multi = m_dashboard.multiSelectedIDs();
    ClipPaintState state;
    if (row < 0 || row >= m_model->rowCount())
        return state;
    const ClipboardItem& item = m_model->item(row);
    state.grid = m_grid;
    state.selected = m_dashboard.selectedItemID == item.id;
    state.checked = multi.contains(item.id);
    state.multiSelectionActive = !multi.isEmpty();
    state.hovering = row == m_hovered;
    state.hoverAmount = hoverAmount(row);
    state.hoveredPart = row == m_hovered ? m_hoveredPart : ClipListPart::none;
    state.inTrash = !m_dashboard.selectedBoard && m_dashboard.selectedCategory == DashboardCategory::trash;
    state.wideColumns = m_wideColumns;
    state.masked = m_model->isMasked(item);
    state.selectionAmount = selectionAmount(item.id);
    return state;
}

QRect DashboardClipListView::itemRect(int row) const
{
    // The geometry counts from the top of the content, the view from the top of the viewport: at
    // offset 300 a row at 340 lies at 40. indexAt adds the offset back.
    return m_geometry.itemRect(row).translated(0, -verticalOffset());
}

QRect DashboardClipListView::visualRect(const QModelIndex& index) const
{
    return index.isValid() ? itemRect(index.row()) : QRect();
}

QModelIndex DashboardClipListView::indexAt(const QPoint& point) const
{
    const int row = m_geometry.rowAt(point + QPoint(0, verticalOffset()));
    return row >= 0 && row < m_model->rowCount() ? m_model->index(row) : QModelIndex();
}

namespace {

// A scroll that would leave the column header partly in view goes to the
// top instead: the header is shown whole or not at all.
int keepingHeaderWhole(const ClipListGeometry& geometry, int target)
{
    // With a header whose bottom is 27, a target of 10 becomes 0 and one of 28 stays. An empty
    // header rectangle changes nothing.
    const QRect header = geometry.columnHeaderRect();
    return !header.isEmpty() && target > 0 && target <= header.bottom() ? 0 : target;
}

} // namespace

void DashboardClipListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const QRect rect = m_geometry.itemRect(index.row());
    const int height = viewport()->height();
    // Without a centre or edge hint the list moves as little as possible. At offset 100 and height
    // 400, a row from 480 to 519 gives 519 + 1 - 400 = 120; the 1 is there because a QRect's
    // bottom is its last pixel.
    int target = verticalOffset();
    if (hint == PositionAtCenter)
        target = rect.center().y() - height / 2;
    else if (hint == PositionAtTop || rect.top() < target)
        target = rect.top();
    else if (hint == PositionAtBottom || rect.bottom() >= target + height)
        target = rect.bottom() + 1 - height;
    verticalScrollBar()->setValue(keepingHeaderWhole(m_geometry, target));
}

void DashboardClipListView::scrollToSelection(bool animated)
{
    if (!m_shownSelection)
        return;
    const int row = m_model->rowOf(*m_shownSelection);
    if (row < 0)
        return;
    const QRect rect = m_geometry.itemRect(row);
    QScrollBar* bar = verticalScrollBar();
    // Held within the bar's range first: for a row near either end the animation would otherwise
    // run on towards a value the bar cannot take, and the comparison below would not see that it
    // is already there.
    const int target = keepingHeaderWhole(
        m_geometry, std::clamp(rect.center().y() - viewport()->height() / 2, bar->minimum(), bar->maximum()));
    m_scroll.stop();
    if (!animated || target == bar->value()) {
        bar->setValue(target);
        return;
    }
    // The spring, or the short ease-out while the desktop asks for less
    // motion.
    m_scroll.setDuration(reduceMotionNow() ? 120 : 300);
    // Starts from where the bar is, so a new target during a scroll carries on from there without
    // a jump.
    m_scroll.setStartValue(bar->value());
    m_scroll.setEndValue(target);
    m_scroll.start();
}

QModelIndex DashboardClipListView::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    // The dashboard moves its own selection (Up and Down).
    return QModelIndex();
}

int DashboardClipListView::horizontalOffset() const
{
    return 0;
}

int DashboardClipListView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool DashboardClipListView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void DashboardClipListView::setSelection(const QRect&, QItemSelectionModel::SelectionFlags)
{
    // Selection lives in the dashboard.
}

QRegion DashboardClipListView::visualRegionForSelection(const QItemSelection&) const
{
    return {};
}

void DashboardClipListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                        const QList<int>& roles)
{
    // The base class unites the rectangle of every row in the range, which
    // over a long history is a walk of every row: the rows on screen are
    // all a range can touch.
    if (topLeft != bottomRight) {
        viewport()->update();
        return;
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void DashboardClipListView::scrollContentsBy(int, int dy)
{
    // Shifts the pixels already drawn, which leaves only the uncovered strip to be painted.
    viewport()->scroll(0, dy);
    // What lies under the pointer moved.
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(pointer) && m_hovered >= 0) {
        const QModelIndex index = indexAt(pointer);
        // Which part of the row lies under the pointer is not worked out here; the next mouse move
        // does that.
        setHovered(index.isValid() ? index.row() : -1, ClipListPart::none);
    }
}

void DashboardClipListView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    relayout();
}

void DashboardClipListView::paintEvent(QPaintEvent* event)
{
    // Rows may have come or gone since the last layout, and everything below relies on positions
    // that fit them.
    if (m_layoutDirty)
        relayout();
    QPainter painter(viewport());
    // Read after the layout, which may have shortened the scroll range and moved the bar.
    const int offset = verticalOffset();
    const QRect dirty = event->rect();
    const int top = dirty.top() + offset;
    const int bottom = dirty.bottom() + 1 + offset;
    // From here on the geometry's rectangles are drawn as they are. Only the comparison with the
    // event's region, which is in viewport positions, still takes the offset off.
    painter.translate(0, -offset);
    if (!m_grid) {
        const QRect header = m_geometry.columnHeaderRect();
        if (header.bottom() >= top && header.top() < bottom)
            m_delegate->paintColumnHeader(painter, header, m_wideColumns, viewport());
    }
    const QList<ClipSection>& sections = m_model->sections();
    for (int section = 0; section < sections.size(); ++section) {
        const QRect header = m_geometry.sectionHeaderRect(section);
        if (header.bottom() >= top && header.top() < bottom)
            m_delegate->paintSectionHeader(painter, header, sections[section].title, sections[section].size(),
                                           viewport());
    }
    const auto [first, last] = m_geometry.rowsIn(top, bottom);
    // Fetched once, like the fields set before the loop, as these are the same for every row.
    const QSet<QUuid> multi = m_dashboard.multiSelectedIDs();
    ClipPaintState state;
    state.grid = m_grid;
    state.multiSelectionActive = !multi.isEmpty();
    state.inTrash = !m_dashboard.selectedBoard && m_dashboard.selectedCategory == DashboardCategory::trash;
    state.wideColumns = m_wideColumns;
    m_paintedRows = 0;
    const QRegion& region = event->region();
    for (int row = first; row <= last; ++row) {
        // Parts of the viewport may be drawn again apart from each other:
        // a row between them stays as it is.
        if (!region.intersects(m_geometry.itemRect(row).translated(0, -offset).adjusted(-12, -12, 12, 12)))
            continue;
        const ClipboardItem& item = m_model->item(row);
        state.selected = m_dashboard.selectedItemID == item.id;
        state.checked = multi.contains(item.id);
        state.hovering = row == m_hovered;
        state.hoverAmount = hoverAmount(row);
        state.hoveredPart = row == m_hovered ? m_hoveredPart : ClipListPart::none;
        state.masked = m_model->isMasked(item);
        state.selectionAmount = selectionAmount(item.id);
        m_delegate->paintClip(painter, m_geometry.itemRect(row), item, state, viewport());
        ++m_paintedRows;
    }
    // The keyboard's place: the current clip's row, or the list's edge while
    // none is current.
    if (hasKeyboardFocus(this)) {
        // A selected clip that is not in this list also gives -1 and puts the ring on the edge.
        // The viewport's rectangle is moved by the offset to cancel the painter's shift.
        const int current = m_dashboard.selectedItemID ? m_model->rowOf(*m_dashboard.selectedItemID) : -1;
        const QRectF ring = current >= 0 ? QRectF(m_geometry.itemRect(current))
                                         : QRectF(viewport()->rect()).translated(0, offset);
        paintFocusRing(painter, FocusRingShape::rounded(ring, 8), appearanceName(this));
    }
}

void DashboardClipListView::focusInEvent(QFocusEvent* event)
{
    QAbstractItemView::focusInEvent(event);
    // The focus ring appears or goes with the focus, and so does the current clip's ring.
    viewport()->update();
}

void DashboardClipListView::focusOutEvent(QFocusEvent* event)
{
    QAbstractItemView::focusOutEvent(event);
    viewport()->update();
}

int DashboardClipListView::modifiersOf(Qt::KeyboardModifiers modifiers) const
{
    // Flags that can be combined. Control stands for the dashboard's command modifier; other keys,
    // such as Alt, are dropped.
    int result = MainDashboardModel::noModifier;
    if (modifiers & Qt::ShiftModifier)
        result |= MainDashboardModel::shiftModifier;
    if (modifiers & Qt::ControlModifier)
        result |= MainDashboardModel::commandModifier;
    return result;
}

void DashboardClipListView::setHovered(int row, ClipListPart part)
{
    if (row == m_hovered && part == m_hoveredPart)
        return;
    const int before = m_hovered;
    m_hovered = row;
    m_hoveredPart = part;
    for (int changed : {before, row}) {
        if (changed >= 0 && changed < m_model->rowCount())
            viewport()->update(itemRect(changed).adjusted(-12, -12, 12, 12));
    }
    // Only the part under the pointer changed, so the row stays lit and no fade starts.
    if (before == row)
        return;
    // Rows fade in the design's quick ease-out; cards in a spring, or the
    // same ease-out while the desktop asks for less motion.
    m_leftRow = before;
    m_hoverFade.stop();
    const bool spring = m_grid && !reduceMotionNow();
    m_hoverFade.setDuration(spring ? 200 : 120);
    // OutBack runs a little past its end, so a card's hoverAmount may briefly exceed 1, and that
    // of the card left behind may fall below 0.
    m_hoverFade.setEasingCurve(spring ? QEasingCurve::OutBack : QEasingCurve::OutCubic);
    m_hoverFade.start();
}

qreal DashboardClipListView::hoverAmount(int row) const
{
    // With no fade running, progress counts as 1: the hovered row is fully lit and the one left is
    // back at 0. Going from row 4 to row 5, at 0.3 row 5 stands at 0.3 and row 4 at 0.7.
    const qreal progress = m_hoverFade.state() == QAbstractAnimation::Running ? m_hoverFade.currentValue().toReal() : 1;
    if (row == m_hovered)
        return progress;
    if (row == m_leftRow)
        return 1 - progress;
    return 0;
}

void DashboardClipListView::mousePressEvent(QMouseEvent* event)
{
    m_keyRepeat = false;
    // A list that kept gliding would carry another row under the pointer before the button is
    // released.
    m_scroll.stop();
    setFocus(Qt::MouseFocusReason);
    m_pressPosition = event->position().toPoint();
    const QModelIndex index = indexAt(m_pressPosition);
    // Only the left button begins a click or a drag. The persistent index turns invalid if the row
    // goes away before the release, which then does nothing.
    m_pressed = event->button() == Qt::LeftButton ? QPersistentModelIndex(index) : QPersistentModelIndex();
    m_pressedPart = index.isValid() ? ClipListDelegate::partAt(m_pressPosition, itemRect(index.row()),
                                                               m_model->item(index.row()), paintState(index.row()))
                                    : ClipListPart::none;
}

void DashboardClipListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A drag starts from the row itself, not from one of its controls, and only after the pointer
    // has travelled the desktop's drag distance, so a slightly shaky click remains a click.
    if ((event->buttons() & Qt::LeftButton) && m_pressed.isValid() && m_pressedPart == ClipListPart::none
        && (at - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        startDrag(Qt::CopyAction);
        // Cleared after startDrag, which reads it, so that the release ending the drag is not
        // taken for a click.
        m_pressed = QModelIndex();
        return;
    }
    const QModelIndex index = indexAt(at);
    if (!index.isValid()) {
        setHovered(-1, ClipListPart::none);
        return;
    }
    // The parts of a row show while it is hovered.
    ClipPaintState state = paintState(index.row());
    state.hovering = true;
    setHovered(index.row(), ClipListDelegate::partAt(at, itemRect(index.row()), m_model->item(index.row()), state));
}

void DashboardClipListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPersistentModelIndex pressed = std::exchange(m_pressed, QPersistentModelIndex());
    if (event->button() != Qt::LeftButton || !pressed.isValid())
        return;
    const QPoint at = event->position().toPoint();
    if (indexAt(at) != QModelIndex(pressed))
        return;
    const int row = pressed.row();
    const ClipListPart part = ClipListDelegate::partAt(at, itemRect(row), m_model->item(row), paintState(row));
    // A control acts only if press and release were both on it. Pressing a control and sliding
    // off, or the other way round, does nothing, not even a click on the row.
    if (part != ClipListPart::none || m_pressedPart != ClipListPart::none) {
        if (part == m_pressedPart)
            activatePart(row, part);
        return;
    }
    // A copy, because handleClick may change the list the reference would lead into.
    const ClipboardItem item = m_model->item(row);
    // The selection as it was before this click, recorded before handleClick changes it, so that a
    // double click can put it back.
    Before before{m_dashboard.selectedItemID, m_dashboard.selectedItemIDs, m_dashboard.lastClickedIndex, item.id, {}};
    before.time.start();
    m_lastClick = std::move(before);
    m_dashboard.handleClick(item, modifiersOf(event->modifiers()));
}

void DashboardClipListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    const ClipListPart part = ClipListDelegate::partAt(at, itemRect(index.row()), m_model->item(index.row()),
                                                       paintState(index.row()));
    if (part != ClipListPart::none) {
        // A quick second click on a control is a click on it.
        m_pressed = index;
        m_pressedPart = part;
        return;
    }
    // The first click of the double click is taken back: a double click
    // only copies.
    ClipboardItem item = m_model->item(index.row());
    // With a double click interval of 400 ms, a first click up to 800 ms old still counts. Its
    // clip is looked up by id, as the click may have changed the layout and put another row under
    // the pointer.
    if (m_lastClick && m_lastClick->time.elapsed() <= 2 * QApplication::doubleClickInterval()) {
        const int first = m_model->rowOf(m_lastClick->clip);
        if (first >= 0)
            item = m_model->item(first);
        m_dashboard.selectedItemID = m_lastClick->selectedItemID;
        m_dashboard.selectedItemIDs = m_lastClick->selectedItemIDs;
        m_dashboard.lastClickedIndex = m_lastClick->lastClickedIndex;
    }
    m_lastClick.reset();
    // The second release still follows, and without a recorded press it does not count as one more
    // click.
    m_pressed = QModelIndex();
    m_dashboard.copyOnDoubleClick(item);
}

void DashboardClipListView::leaveEvent(QEvent* event)
{
    QAbstractItemView::leaveEvent(event);
    setHovered(-1, ClipListPart::none);
}

void DashboardClipListView::activatePart(int row, ClipListPart part)
{
    // Copied for the same reason as in mouseReleaseEvent: the actions below may change the list.
    const ClipboardItem item = m_model->item(row);
    const ClipPaintState state = paintState(row);
    switch (part) {
    case ClipListPart::checkbox:
        // The modifiers are read from the application, since calls from assistive technology come
        // without an event.
        m_dashboard.toggleChecked(item, modifiersOf(QApplication::keyboardModifiers()));
        break;
    case ClipListPart::hoverButton:
        if (state.inTrash)
            m_dashboard.restoreHoveredClip(item);
        else
            m_dashboard.copyOnDoubleClick(item);
        break;
    case ClipListPart::moreButton: {
        const QRect button = ClipListDelegate::partRect(part, itemRect(row), item, state);
        // Just below the button, with a gap of 2 pixels.
        openContextMenu(row, viewport()->mapToGlobal(button.bottomLeft() + QPoint(0, 2)));
        break;
    }
    case ClipListPart::showButton:
        if (m_privacy)
            m_privacy->revealClip(item.id);
        viewport()->update();
        break;
    case ClipListPart::none:
        break;
    }
}

void DashboardClipListView::openContextMenu(int row, const QPoint& globalPosition)
{
    if (!m_menus || row < 0 || row >= m_model->rowCount())
        return;
    // The menu comes from a function given to the view, which may decline by returning null.
    QMenu* menu = m_menus(m_model->item(row), this);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

void DashboardClipListView::contextMenuEvent(QContextMenuEvent* event)
{
    int row = -1;
    QPoint at = event->globalPos();
    // A right click is about the row under the pointer. The menu key is about the selected clip,
    // wherever the pointer is, and opens at that row's centre.
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
        row = index.isValid() ? index.row() : -1;
    } else if (m_dashboard.selectedItemID) {
        row = m_model->rowOf(*m_dashboard.selectedItemID);
        if (row >= 0)
            at = viewport()->mapToGlobal(itemRect(row).center());
    }
    if (row < 0) {
        // Left unaccepted, so that the parent widget may offer a menu of its own.
        event->ignore();
        return;
    }
    openContextMenu(row, at);
    event->accept();
}

void DashboardClipListView::keyPressEvent(QKeyEvent* event)
{
    // Arrows on the keypad carry this extra modifier and should act like the others.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) == Qt::NoModifier) {
        // Set before the key is handled, as refresh reads it when the selection changes.
        m_keyRepeat = event->isAutoRepeat();
        if (m_dashboard.handleListKey(event->key(), modifiersOf(modifiers))) {
            event->accept();
            return;
        }
        // The key was not the dashboard's, so the flag must not make a later selection change
        // jump.
        m_keyRepeat = false;
    }
    // Page keys and the rest scroll or go on to the window.
    QAbstractScrollArea::keyPressEvent(event);
}

void DashboardClipListView::selectAll()
{
    m_dashboard.selectAllVisible();
}

bool DashboardClipListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        QString tip;
        if (index.isValid()) {
            const ClipPaintState state = paintState(index.row());
            switch (ClipListDelegate::partAt(help->pos(), itemRect(index.row()), m_model->item(index.row()), state)) {
            case ClipListPart::hoverButton:
                tip = state.inTrash ? QStringLiteral("Restore") : QStringLiteral("Copy (or double-click)");
                break;
            case ClipListPart::moreButton:
                tip = QStringLiteral("More actions");
                break;
            case ClipListPart::showButton:
                tip = QStringLiteral("Show this sensitive clip");
                break;
            default:
                break;
            }
        }
        // A tip still showing from a control goes away over a place that has none. Returning true
        // keeps the base class from asking for a tip itself.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QAbstractItemView::viewportEvent(event);
}

void DashboardClipListView::startDrag(Qt::DropActions)
{
    if (!m_pressed.isValid())
        return;
    QMimeData* data = m_model->mimeData({m_pressed});
    if (!data)
        return;
    // The drag takes over the mime data, and Qt deletes the drag once it has ended.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // A small picture beside the pointer rather than the whole row, which
    // would cover the board or Trash it is dragged to.
    const int row = m_pressed.row();
    const ClipboardItem& item = m_model->item(row);
    const KindTileStyle kind = kindTileStyle(item);
    // The picture follows the pointer across the whole screen, so a masked clip shows its mask
    // here as well.
    drag->setPixmap(DragPicture::forClip(kind.symbol, kind.tint, maskedText(displayTitle(item), paintState(row).masked),
                                         viewport()));
    drag->setHotSpot(DragPicture::kHotSpot);
    // Returns only after the drop or its cancelling, with events handled meanwhile, so the item
    // reference above is not to be used after this line.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace pindra
