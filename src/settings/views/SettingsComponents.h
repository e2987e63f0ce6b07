#pragma once

#include "settings/SettingsChoices.h"
#include "ui/DesignTokens.h"
#include "ui/Transitions.h"

#include <QAbstractButton>
#include "ui/DSDropDown.h"

#include <QComboBox>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace pindra {

class BackupSwitch;
class DSText;

namespace settings_colors {
// Behind the sidebar and behind the panes.
Color sidebarBackground();
Color paneBackground();
// A grouped section's card and its lines.
Color cardFill();
Color cardBorder();
} // namespace settings_colors

// A checkable choice whose owner sets its state (a click alone does not
// toggle it); its selected look moves to the new state in the timing the
// owner gives, at once while it is hidden. Subclasses paint from
// chosenAmount().
class ChoiceButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChoiceButton(QWidget* parent = nullptr);

    void setChosen(bool chosen, const Animation& timing);
    // How far the selected look has come in: 0 not chosen, 1 chosen (a
    // spring may overshoot on the way).
    qreal chosenAmount() const { return m_look.value(); }
    AnimatedValue& chosenLook() { return m_look; }

protected:
    void nextCheckState() override { }

private:
    AnimatedValue m_look;
    Animation m_timing;
};

// A title with an optional caption-sized subtitle below it that wraps.
class SettingsRowLabel final : public QWidget {
    Q_OBJECT
public:
    SettingsRowLabel(const QString& title, const QString& subtitle = QString(), QWidget* parent = nullptr);
    QString title() const;

private:
    DSText* m_title = nullptr;
};

// A titled section of the grouped form: a header, a rounded card of rows
// with lines between them, and an optional footer.
class SettingsSection final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString& header = QString(), QWidget* parent = nullptr);

    // Adds a row to the card.
    void addRow(QWidget* row);
    void setFooter(QWidget* footer);
    void setFooterText(const QString& text);
    // A row: the label on the leading side, `trailing` (may be null) on the other.
    static QWidget* makeRow(QWidget* label, QWidget* trailing);

private:
    QWidget* m_card = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QVBoxLayout* m_layout = nullptr;
    int m_count = 0;
};

// The paint of a card: fill, border and lines between rows.
class SettingsCard final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A toggle row's switch with the row's title as its accessible name.
BackupSwitch* makeSettingsSwitch(const QString& accessibleName, bool on, std::function<void(bool)> changed,
                                 QWidget* parent = nullptr);
QWidget* toggleRow(const QString& title, const QString& subtitle, bool on, std::function<void(bool)> changed,
                   BackupSwitch** switchOut = nullptr);
QWidget* buttonRow(const QString& title, const QString& subtitle, QWidget* control);

// A pop-up picker of labelled values; selecting one reports its value.
class SettingsPicker final : public DSDropDown {
    Q_OBJECT
public:
    SettingsPicker(const QString& accessibleName, const QList<SettingsChoice>& choices, qint64 value,
                   std::function<void(qint64)> changed, QWidget* parent = nullptr);
    // Shows the value, or no item when it is none of the choices.
    void showValue(qint64 value);

private:
    QList<SettingsChoice> m_choices;
};

// A text button of the form: an accent-coloured label without a bezel, or
// destructive (red).
class SettingsTextButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Role { normal, destructive };
    SettingsTextButton(const QString& text, Role role = Role::normal, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Role m_role;
    bool m_hovering = false;
};

// A message line with its symbol: orange warning or green check.
QWidget* statusLabel(const QString& text, bool isProblem, QWidget* parent = nullptr);

DSText* settingsText(const QString& text, qreal size, QFont::Weight weight, const Color& color, bool wraps = false,
                     QWidget* parent = nullptr);

} // namespace pindra
