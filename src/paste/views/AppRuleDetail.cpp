/*
 * Builds the form for one application's rule and keeps its controls in step with it. A control's
 * handler writes the change to the rule store through the page, under the rule's bundleID, and
 * leaves m_rule alone; the controls follow when setRule brings in the stored rule and refresh
 * copies it into them. Since refresh also flips switches, m_refreshing keeps those flips from
 * being written back as the user's. The constructor calls refresh last, because refresh needs the
 * controls to exist.
 */
#include "paste/views/AppRuleDetail.h"

#include "core/ClipboardManager.h"
#include "paste/AppRuleForm.h"
#include "paste/AppRulesPage.h"
#include "paste/views/PasteViewParts.h"
#include "shell/AppIconView.h"
#include "ui/BoardIconCatalog.h"
#include "ui/DSButtons.h"
#include "ui/DSDropDown.h"
#include "ui/DSSwitch.h"
#include "ui/DSTextField.h"
#include "ui/Painting.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pindra {

using paste_views::formRow;
using paste_views::FormSection;
using paste_views::settingLabel;

namespace {

QWidget* settingRowLabel(AppRuleSetting setting, const QString& subtitle = {})
{
    return settingLabel(icon(setting), Color(tint(setting)), title(setting),
                        subtitle.isEmpty() ? explanation(setting) : subtitle);
}

QComboBox* picker(const QString& accessibleName)
{
    auto* box = new DSDropDown(accessibleName);
    box->setMinimumWidth(150);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

} // namespace

AppRuleDetail::AppRuleDetail(AppRulesPage& page, const AppRule& rule, AppIconProvider& icons, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
    , m_rule(rule)
{
    setAccessibleName(rule.appName);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    m_scroll = paste_views::scrollingColumn(this, 20, {24, 20, 24, 24}, &column);
    QWidget* content = m_scroll->widget();

    // The application: icon, name and identity.
    auto* header = new QWidget(content);
    auto* headerRow = paste_views::rowLayout(header, 12, {0, 4, 0, 4});
    headerRow->addWidget(new AppIconView(icons, rule.bundleID, rule.appName, 44, header));
    auto* names = new QWidget(header);
    auto* namesColumn = paste_views::columnLayout(names, 2);
    namesColumn->addWidget(new DSText(rule.appName, systemFont(20, QFont::DemiBold), Color::labelColor(), names));
    m_identity = new QLabel(rule.bundleID, names);
    m_identity->setFont(systemFont(11));
    m_identity->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_identity->setAccessibleName(QStringLiteral("Application id"));
    namesColumn->addWidget(m_identity);
    headerRow->addWidget(names, 1);
    column->addWidget(header);

    // When you copy.
    m_capture = new FormSection(AppRuleFormTexts::captureHeader(rule.appName), content);
    // Makes one switch row. `write` is copied into the connection, so it may be a temporary, and
    // it is not called while refresh sets the switch.
    auto addSwitch = [this](AppRuleSetting setting, auto&& write) {
        auto* control = new DSSwitch();
        control->setAccessibleName(title(setting));
        connect(control, &QAbstractButton::toggled, this, [this, write](bool on) {
            if (!m_refreshing)
                write(on);
        });
        m_switches.append({setting, control});
        return formRow(settingRowLabel(setting), control);
    };
    m_capture->addRow(addSwitch(AppRuleSetting::dontSave,
                                [this](bool on) { m_page.store().setDontSave(on, m_rule.bundleID, m_rule.appName); }));
    // These settings sit in a group apart from the "don't save" switch: refresh disables the group
    // for an excluded application, and that switch must stay usable to undo the exclusion.
    m_captureGroup = new QWidget();
    m_captureFade = new QGraphicsOpacityEffect(m_captureGroup);
    m_captureGroup->setGraphicsEffect(m_captureFade);
    auto* group = paste_views::columnLayout(m_captureGroup, 0);
    // Turns a member pointer of AppRule into a handler, so the four flags share one setFlag call:
    // flag(&AppRule::autoPin) yields a function that stores autoPin.
    auto flag = [this](AppRuleFlag field) {
        return [this, field](bool on) { m_page.store().setFlag(field, on, m_rule.bundleID, m_rule.appName); };
    };
    group->addWidget(addSwitch(AppRuleSetting::skipImages, flag(&AppRule::skipImages)));
    group->addWidget(addSwitch(AppRuleSetting::keepPrivate, flag(&AppRule::keepPrivate)));
    group->addWidget(addSwitch(AppRuleSetting::autoPin, flag(&AppRule::autoPin)));
    group->addWidget(addSwitch(AppRuleSetting::cleanLinks, flag(&AppRule::cleanLinks)));

    m_board = picker(title(AppRuleSetting::saveToBoard));
    // activated is emitted for the user's choice alone, so refresh can empty and refill the box
    // without storing anything; currentIndexChanged would need the m_refreshing check.
    connect(m_board, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_board->itemData(index);
        // The entry for no board carries an invalid QVariant, which becomes an empty optional and
        // clears the rule's boardID.
        const std::optional<QUuid> board = value.isValid() ? std::optional(value.toUuid()) : std::nullopt;
        m_page.store().updateRule(m_rule.bundleID, m_rule.appName, [board](AppRule& rule) { rule.boardID = board; });
    });
    group->addWidget(formRow(settingRowLabel(AppRuleSetting::saveToBoard), m_board));

    m_tag = new DSTextField(QStringLiteral("e.g. work"), QStringLiteral("Tag"));
    m_tag->setFixedWidth(140);
    // Filled from the rule here and not in refresh, so that a stored tag coming back while the
    // user types neither replaces the text nor moves the cursor.
    m_tag->setText(rule.tag.value_or(QString()));
    connect(m_tag, &QLineEdit::textEdited, this, &AppRuleDetail::commitTag);
    connect(m_tag, &QLineEdit::returnPressed, this, &AppRuleDetail::commitTag);
    group->addWidget(formRow(settingRowLabel(AppRuleSetting::addTag), m_tag));

    m_erase = picker(title(AppRuleSetting::eraseAfter));
    // refresh takes its index from a new erasePickerItems() list, so the box must hold the same
    // items in the same order.
    for (const auto& item : erasePickerItems())
        m_erase->addItem(item.title, item.value);
    connect(m_erase, &QComboBox::activated, this, [this](int index) {
        m_page.store().setEraseAfter(m_erase->itemData(index).toLongLong(), m_rule.bundleID, m_rule.appName);
    });
    group->addWidget(formRow(settingRowLabel(AppRuleSetting::eraseAfter), m_erase));
    m_capture->addRow(m_captureGroup);
    column->addWidget(m_capture);

    // When you paste or type.
    auto* paste = new FormSection(AppRuleFormTexts::pasteHeader(rule.appName), content);
    m_format = picker(title(AppRuleSetting::pasteAs));
    // The format is kept as an int in the item data: the handler casts it back, and refresh
    // searches for the same int with findData.
    for (PasteFormat format : allPasteFormats)
        m_format->addItem(title(format), int(format));
    connect(m_format, &QComboBox::activated, this, [this](int index) {
        m_page.store().setPasteFormat(PasteFormat(m_format->itemData(index).toInt()), m_rule.bundleID, m_rule.appName);
    });
    auto* formatLabel = settingLabel(icon(AppRuleSetting::pasteAs), Color(tint(AppRuleSetting::pasteAs)),
                                     title(AppRuleSetting::pasteAs), formatExplanation(PasteFormat::keepFormatting));
    // The label's second DSText is taken as the explanation line, which refresh rewrites for the
    // chosen format. value(1) gives null when there is no second one, hence the check there.
    m_formatExplanation = formatLabel->findChildren<DSText*>().value(1);
    paste->addRow(formRow(formatLabel, m_format));
    m_snippets = new DSSwitch();
    m_snippets->setAccessibleName(QStringLiteral("Expand snippets"));
    connect(m_snippets, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_refreshing)
            m_page.store().setExpandSnippets(on, m_rule.bundleID, m_rule.appName);
    });
    paste->addRow(
        formRow(settingLabel(QStringLiteral("text.insert"), Color::dsAccent(), QStringLiteral("Expand snippets"),
                             QStringLiteral("Typing an abbreviation here expands it")),
                m_snippets));
    paste->setFooter(AppRuleFormTexts::pasteFooter());
    column->addWidget(paste);

    m_remove = new DSButton(AppRuleFormTexts::removeButton(rule.appName),
                            DSButtonStyle::destructive(false, DSButtonSize::regular), content);
    connect(m_remove, &QAbstractButton::clicked, this, &AppRuleDetail::confirmRemove);
    column->addWidget(m_remove, 0, Qt::AlignLeft);
    column->addStretch(1);
    root->addWidget(m_scroll);

    refresh();
}

// Null for a setting that has no switch, such as saveToBoard, which has a picker.
DSSwitch* AppRuleDetail::settingSwitch(AppRuleSetting setting) const
{
    for (const auto& [s, control] : m_switches) {
        if (s == setting)
            return control;
    }
    return nullptr;
}

// The exclusion is asked of the page on each call and is not read from m_rule.
bool AppRuleDetail::isExcluded() const
{
    return m_page.isExcluded(m_rule.bundleID);
}

void AppRuleDetail::setRule(const AppRule& rule)
{
    m_rule = rule;
    refresh();
}

void AppRuleDetail::refresh()
{
    m_refreshing = true;
    const bool excluded = isExcluded();
    // An unset flag counts as off; dontSave takes its state from the exclusion instead of the
    // rule.
    for (const auto& [setting, control] : m_switches) {
        bool on = false;
        switch (setting) {
        case AppRuleSetting::dontSave:
            on = excluded;
            break;
        case AppRuleSetting::skipImages:
            on = m_rule.skipImages.value_or(false);
            break;
        case AppRuleSetting::keepPrivate:
            on = m_rule.keepPrivate.value_or(false);
            break;
        case AppRuleSetting::autoPin:
            on = m_rule.autoPin.value_or(false);
            break;
        case AppRuleSetting::cleanLinks:
            on = m_rule.cleanLinks.value_or(false);
            break;
        default:
            break;
        }
        control->setChecked(on);
    }
    m_captureGroup->setEnabled(!excluded);
    // Dimmed as a whole, labels included, while nothing is saved.
    m_captureFade->setOpacity(excluded ? 0.45 : 1.0);
    m_capture->setFooter(excluded ? AppRuleFormTexts::excludedFooter(m_rule.appName) : QString());

    // The collections may have changed since the last refresh, so the box is refilled. chosenIndex
    // searches the same list that fills it, which makes its result a valid index of the box.
    const auto boards = boardPickerItems(m_page.history().collections(), containsEmoji);
    m_board->clear();
    for (const auto& item : boards)
        m_board->addItem(item.title, item.value ? QVariant(*item.value) : QVariant());
    // Filling an empty box selects its first entry, so -1 has to be set when nothing matches, or
    // that entry would appear chosen.
    m_board->setCurrentIndex(int(chosenIndex(boards, m_rule.boardID).value_or(-1)));
    m_erase->setCurrentIndex(int(chosenIndex(erasePickerItems(), m_rule.eraseAfterMinutes.value_or(0)).value_or(-1)));
    const PasteFormat format = m_rule.format.value_or(PasteFormat::keepFormatting);
    m_format->setCurrentIndex(m_format->findData(int(format)));
    if (m_formatExplanation)
        m_formatExplanation->setText(formatExplanation(format));
    // The rule stores the opposite of the switch: snippetsOff unset or false shows it on, true
    // shows it off.
    m_snippets->setChecked(!m_rule.snippetsOff.value_or(false));
    m_refreshing = false;
}

void AppRuleDetail::showEvent(QShowEvent* event)
{
    // The caption's colour follows the appearance the form is shown in.
    QPalette palette = m_identity->palette();
    palette.setColor(QPalette::WindowText, Color::secondaryLabelColor().resolved(this));
    m_identity->setPalette(palette);
    QWidget::showEvent(event);
}

void AppRuleDetail::commitTag()
{
    // An empty optional from tagToCommit means there is nothing to store for this text.
    if (const std::optional<QString> tag = tagToCommit(m_tag->text(), m_rule))
        m_page.store().setTag(*tag, m_rule.bundleID, m_rule.appName);
}

void AppRuleDetail::confirmRemove()
{
    // m_confirmation is a QPointer and turns null when the dialog is destroyed, so a second click
    // does not stack another dialog, and a later one can ask again.
    if (m_confirmation)
        return;
    // Copied so that the answer applies to the rule the user was asked about, even if setRule
    // replaces m_rule while the dialog is open.
    const QString bundleID = m_rule.bundleID;
    m_confirmation = ConfirmationDialog::ask(
        this,
        ConfirmationQuestion::destructive(AppRuleFormTexts::confirmTitle(m_rule.appName),
                                          AppRuleFormTexts::confirmMessage(m_rule.appName),
                                          QStringLiteral("Remove Rule")),
        [this, bundleID](bool confirmed) {
            if (confirmed)
                m_page.removeFromForm(bundleID);
        });
}

} // namespace pindra
