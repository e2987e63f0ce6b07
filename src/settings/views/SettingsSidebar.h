/*
 * Declares the settings sidebar, a column of clickable rows that each stand for one pane, and the
 * widget that holds them. The owner sets selection and badges from outside, and clicks come back
 * through paneChosen, so the sidebar doesn't swap panes itself.
 */
#pragma once

#include "settings/SettingsPane.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace pindra {

// One sidebar row: the pane's tinted tile, its title and an optional badge.
class SettingsSidebarRow final : public QAbstractButton {
    Q_OBJECT
public:
    SettingsSidebarRow(SettingsPane pane, QWidget* parent = nullptr);
    SettingsPane pane() const { return m_pane; }
    void setBadge(const std::optional<QString>& badge);
    std::optional<QString> badge() const { return m_badge; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SettingsPane m_pane;
    // Empty means no badge; setBadge takes the same optional, so passing std::nullopt removes one.
    std::optional<QString> m_badge;
    bool m_hovering = false;
};

// The list of panes, one always selected; 220 wide.
class SettingsSidebar final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSidebar(QWidget* parent = nullptr);
    void setSelected(SettingsPane pane);
    void setBadge(SettingsPane pane, const std::optional<QString>& badge);
    SettingsSidebarRow* row(SettingsPane pane) const;

Q_SIGNALS:
    // SettingsView answers by storing the pane in its state and then calling setSelected.
    void paneChosen(SettingsPane pane);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<SettingsSidebarRow*> m_rows;
};

} // namespace pindra
