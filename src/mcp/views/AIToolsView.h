#pragma once

#include "mcp/AIToolsModel.h"
#include "mcp/views/CodeBlock.h"
#include "ui/DesignTokens.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <QDialog>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace pindra {

class AppIconProvider;
class DSSwitch;
class IconTile;
class PageText;
class Transition;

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

// A tile of the client grid: icon, name, and the connection state.
class AIToolsClientTile : public QAbstractButton {
    Q_OBJECT
public:
    AIToolsClientTile(const MCPClient& client, MCPClient::Connection state, bool selected,
                      std::optional<QString> bundleID, AppIconProvider* icons, QWidget* parent = nullptr);
    // The tile was drawn the other way before this change: its fill and
    // outline move to the new look with `timing`.
    void changeFrom(const Animation& timing);
    std::optional<Animation> runningAnimation() const;
    // Ends a running change at the new look.
    void finishAnimation();

protected:
    void nextCheckState() override { }
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
    Transition* m_selection;
    Animation m_timing;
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

    // The timing of a change of the model: choosing a client moves the
    // selection with a spring, or the quick ease-out under Reduce Motion;
    // everything else shows at once.
    static std::optional<Animation> changeAnimation(AIToolsModel::Change change, bool reduceMotion);
    // How many columns of client tiles fit in `width`: each at least 128
    // wide, 8 apart, and always one.
    static int clientColumns(int width);
    static constexpr int kTileMinimumWidth = 128;
    static constexpr int kTileSpacing = 8;
    // The timing of the change being shown; none outside one or when it
    // shows at once.
    const std::optional<Animation>& shownChange() const { return m_shownChange; }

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
    void rebuildTab(const std::optional<Animation>& timing);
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
    // The client whose tile the connect tab shows selected, and the line
    // of the last add while it is shown.
    QString m_shownClientID;
    QPointer<QWidget> m_installLine;
    std::optional<Animation> m_shownChange;
    QPointer<QDialog> m_sheet;
    bool m_byHandOpen = false;
    bool m_confirming = false;
};

} // namespace pindra
