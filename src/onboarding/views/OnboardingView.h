#pragma once

#include "onboarding/OnboardingModel.h"
#include "onboarding/views/DemoViews.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QStackedWidget;

namespace pindra {

class AnimatedValue;
class DSButton;
class HistoryLimitControl;

// The first-start window's content: a sidebar listing the three pages with
// their progress, and a panel showing one page at a time with Back and
// Continue. The finish stores the choices and hands over to the shell.
class OnboardingView final : public QWidget {
    Q_OBJECT
public:
    OnboardingView(OnboardingModel::Dependencies deps, std::function<void()> onComplete, DemoIconLookup appIcons = {},
                   QWidget* parent = nullptr);

    OnboardingModel& model() { return *m_model; }
    QWidget* page(int step) const;
    DSButton* backButton() const { return m_back; }
    DSButton* continueButton() const { return m_continue; }
    QList<QAbstractButton*> stepRows() const { return m_rows; }
    QAbstractButton* launchAtLoginSwitch() const { return m_loginSwitch; }
    DSButton* grantAccessButton() const { return m_grant; }
    HistoryLimitControl* historyControl() const { return m_history; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeSidebar();
    QWidget* makeWelcomePage();
    QWidget* makeSetupPage();
    QWidget* makeHistoryPage();
    void stepChanged();
    void accessibilityChanged();
    void focusPage();
    void animatePageChange(QWidget* page, const QPixmap& leavingPicture);

    OnboardingModel* m_model;
    DemoIconLookup m_appIcons;
    QStackedWidget* m_pages = nullptr;
    QList<QAbstractButton*> m_rows;
    DSButton* m_back = nullptr;
    DSButton* m_continue = nullptr;
    DSButton* m_grant = nullptr;
    QWidget* m_grantedChip = nullptr;
    QWidget* m_accessibilityTile = nullptr;
    QAbstractButton* m_loginSwitch = nullptr;
    HistoryLimitControl* m_history = nullptr;
    AnimatedValue* m_pageMotion = nullptr;
    // The picture of the page moving out, while it does.
    QPointer<QWidget> m_leaving;
};

} // namespace pindra
