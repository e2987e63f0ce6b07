#pragma once

#include "mcp/AIToolsModel.h"
#include "mcp/views/CodeBlock.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <QDialog>
class QScrollArea;
class QVBoxLayout;

namespace pindra {

class AppIconProvider;
class DSSwitch;
class IconTile;
class PageText;

// One row of the page's tab list: a tinted symbol tile, the title and a count.
class AIToolsTabRow : public QAbstractButton {
    Q_OBJECT
public:
    AIToolsTabRow(AIToolsModel::Tab tab, QWidget* parent = nullptr);
    void setBadge(std::optional<qsizetype> badge);
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    AIToolsModel::Tab m_tab;
    std::optional<qsizetype> m_badge;
    bool m_selected = false;
    bool m_hover = false;
};

// The AI tools page: the access switch with the status of AI access, and
// three tabs (connect an application, the remembered permissions, the
// record of requests). Takes its stores by reference; the dashboard hosts it.
class AIToolsView : public QWidget {
    Q_OBJECT
public:
    AIToolsView(AIToolsModel::Dependencies deps, CodeBlockContext codeBlocks, AppIconProvider* icons = nullptr,
                QWidget* parent = nullptr);
    ~AIToolsView() override;

    AIToolsModel& model() { return m_model; }
    DSSwitch* accessSwitch() const { return m_switch; }
    QWidget* tabContent() const { return m_tabContent; }
    // The capabilities sheet while it is open.
    QDialog* capabilitiesSheet() const { return m_sheet; }
    void showCapabilities();

Q_SIGNALS:
    // "How it works": the dashboard shows the AI tools intro.
    void introRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeHeaderCard();
    QWidget* makeConnectTab();
    QWidget* makePermissionsTab();
    QWidget* makeActivityTab();
    QWidget* makeStep(int number, bool done, const QString& title, QWidget* content, bool alwaysRoomy = false);
    QWidget* makeClientDetail(const MCPClient& client);
    void refresh();
    void rebuildTab();
    void confirmClear();

    AIToolsModel m_model;
    CodeBlockContext m_codeBlocks;
    AppIconProvider* m_icons;
    QList<AIToolsTabRow*> m_tabRows;
    IconTile* m_icon = nullptr;
    PageText* m_statusLine = nullptr;
    PageText* m_statusDetail = nullptr;
    DSSwitch* m_switch = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_tabContent = nullptr;
    QPointer<QDialog> m_sheet;
    bool m_byHandOpen = false;
    bool m_confirming = false;
};

} // namespace pindra
