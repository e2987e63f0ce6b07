#pragma once

#include "snippets/SnippetEditorModel.h"
#include "snippets/SnippetsPageModel.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QListView;
class QStackedWidget;

namespace pindra {

class DSSwitch;
class PageText;
class SnippetEditor;

// The listed snippets as rows of a list view.
class SnippetListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, PreviewRole, AbbreviationRole, EnabledRole };

    explicit SnippetListModel(QObject* parent = nullptr);
    void setSnippets(QList<Snippet> snippets);
    const QList<Snippet>& snippets() const { return m_snippets; }
    int rowOf(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Snippet> m_snippets;
};

// Paints one snippet row: its title and a one-line preview, the
// abbreviation chip at the right; half-transparent while it is off.
class SnippetRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The snippets page: a header with the master switch, then either starter
// templates (no snippets yet) or the list beside the editor of the selected
// snippet. Takes its stores by reference; the dashboard hosts it.
class SnippetsView : public QWidget {
    Q_OBJECT
public:
    explicit SnippetsView(SnippetsPageModel::Dependencies deps, QWidget* parent = nullptr);
    ~SnippetsView() override;

    SnippetsPageModel& model() { return m_model; }
    QLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }
    SnippetEditor* editor() const { return m_editor; }
    bool showsTemplates() const;

Q_SIGNALS:
    // "How it works": the dashboard shows the snippets intro.
    void introRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEmptyState();
    QWidget* makeBrowser();
    void refresh();
    void refreshDetail();
    void showRowMenu(const QPoint& position);
    void askToDelete();

    SnippetsPageModel m_model;
    SnippetEditorModel::Dependencies editorDependencies() const;
    PageText* m_subtitle = nullptr;
    QWidget* m_grantNote = nullptr;
    DSSwitch* m_switch = nullptr;
    PageText* m_switchLabel = nullptr;
    QStackedWidget* m_body = nullptr;
    QLineEdit* m_search = nullptr;
    QListView* m_list = nullptr;
    SnippetListModel* m_listModel = nullptr;
    PageText* m_noMatch = nullptr;
    QStackedWidget* m_detail = nullptr;
    QWidget* m_detailEmpty = nullptr;
    SnippetEditor* m_editor = nullptr;
    bool m_refreshing = false;
    bool m_askingToDelete = false;
};

} // namespace pindra
