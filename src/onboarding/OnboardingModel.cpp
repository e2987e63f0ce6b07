/*
 * Runs the first-start flow: it moves between the pages, keeps the choices in memory and applies
 * them when the last page is continued. The constructor reads the present login item, history
 * limit and accessibility state; the setters then change members and emit signals. Finishing goes
 * through continueOrFinish to finish, which is where preferences are written. A request for
 * accessibility is followed by a delayed check that reports a changed answer.
 */
#include "onboarding/OnboardingModel.h"

#include "core/ClipboardManager.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"
#include "shell/LaunchAtLoginManager.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace pindra {

// Has to hold totalSteps entries, since moving between pages checks that constant and not this
// table.
const QList<OnboardingModel::Step>& OnboardingModel::steps()
{
    static const QList<Step> table{
        {u"Welcome"_s, u"hand.wave"_s},
        {u"Shortcuts"_s, u"command"_s},
        {u"History"_s, u"clock.arrow.circlepath"_s},
    };
    return table;
}

const QList<qint64>& OnboardingModel::historySizes()
{
    static const QList<qint64> sizes{100, 250, 500, 1000, 2500, 5000, 0};
    return sizes;
}

// The later initialisers read m_deps, so it must stay declared before them: members are set up in
// the order of their declaration.
OnboardingModel::OnboardingModel(Dependencies deps, std::function<void()> onComplete, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_onComplete(std::move(onComplete))
    , m_launchAtLogin(m_deps.launchAtLogin.isEnabled())
    , m_historyLimit(savedHistoryLimit(m_deps.preferences))
    , m_isAccessibilityGranted(m_deps.isAccessibilityTrusted && m_deps.isAccessibilityTrusted())
{
}

OnboardingModel::~OnboardingModel()
{
    for (const quint64 id : std::as_const(m_rechecks))
        m_deps.scheduler.cancel(id);
}

QString OnboardingModel::continueTitle() const
{
    return isLastStep() ? u"Start using Pindra"_s : u"Continue"_s;
}

void OnboardingModel::setLaunchAtLogin(bool on)
{
    if (m_launchAtLogin == on)
        return;
    m_launchAtLogin = on;
    Q_EMIT launchAtLoginChanged(on);
}

void OnboardingModel::setHistoryLimit(qint64 limit)
{
    if (m_historyLimit == limit)
        return;
    m_historyLimit = limit;
    Q_EMIT historyLimitChanged(limit);
}

qint64 OnboardingModel::savedHistoryLimit(const Preferences& preferences)
{
    return preferences.integer(kHistoryLimitKey).value_or(kFallbackHistoryLimit);
}

QString OnboardingModel::shortcutText(const ClipboardManager* manager, ShortcutAction action)
{
    if (!manager) {
        const std::optional<ShortcutOption> fallback = ShortcutOption::from(shortcut_action::defaultOptionID(action));
        return fallback ? fallback->displayName : ShortcutOption::disabled().displayName;
    }
    const QString id = action == ShortcutAction::menuBarPopover ? manager->popoverShortcut()
                                                                : manager->cursorShortcut();
    const std::optional<ShortcutOption> option = ShortcutOption::from(id);
    return option ? option->displayName : ShortcutOption::disabled().displayName;
}

void OnboardingModel::continueOrFinish()
{
    // With three pages, 0 and 1 move on and page 2 finishes.
    if (m_currentStep < totalSteps - 1) {
        goToStep(m_currentStep + 1);
        return;
    }
    finish();
}

void OnboardingModel::goBack()
{
    if (m_currentStep > 0)
        goToStep(m_currentStep - 1);
}

void OnboardingModel::goToStep(int index)
{
    if (index < 0 || index >= totalSteps || index == m_currentStep)
        return;
    // Forward only one page at a time (Continue); back to any earlier page.
    if (index > m_currentStep + 1)
        return;
    m_currentStep = index;
    Q_EMIT currentStepChanged(index);
}

void OnboardingModel::refreshAccessibilityStatus()
{
    // Without a query the access counts as not granted.
    const bool granted = m_deps.isAccessibilityTrusted && m_deps.isAccessibilityTrusted();
    if (granted == m_isAccessibilityGranted)
        return;
    m_isAccessibilityGranted = granted;
    Q_EMIT accessibilityGrantedChanged(granted);
}

void OnboardingModel::requestAccessibility()
{
    if (m_deps.requestAccessibility)
        m_deps.requestAccessibility();
    // Several requests may each have a check waiting. A callback takes its own number off the list
    // through the shared `id`, and the destructor cancels what is left.
    auto id = std::make_shared<quint64>(0);
    *id = m_deps.scheduler.schedule(kAccessibilityRecheckSeconds, [self = QPointer<OnboardingModel>(this), id] {
        if (!self)
            return;
        self->m_rechecks.removeAll(*id);
        self->refreshAccessibilityStatus();
    });
    m_rechecks << *id;
}

void OnboardingModel::finish()
{
    // The login item follows the choice, as the settings' switch makes it;
    // storing the choice alone would leave the switch on with nothing
    // starting at login.
    LaunchAtLoginManager& launch = m_deps.launchAtLogin;
    // Toggle flips whatever is set now, so the choice is compared with the live login item and not
    // with the value read at construction; a switch made elsewhere in the meantime would otherwise
    // be turned the wrong way.
    if (launch.isEnabled() != m_launchAtLogin)
        launch.toggle();
    m_deps.preferences.setValue(kLaunchAtLoginKey, m_launchAtLogin);
    m_deps.preferences.setValue(kHistoryLimitKey, m_historyLimit);
    if (m_deps.manager)
        m_deps.manager->setHistoryLimit(m_historyLimit);
    // Written after the choices and before the callback. No member is touched after that call, so
    // the callback may end the flow.
    m_deps.preferences.setValue(kCompletedKey, true);
    if (m_onComplete)
        m_onComplete();
}

} // namespace pindra
