#pragma once

#include "onboarding/FeatureIntro.h"
#include "onboarding/views/DemoViews.h"
#include "ui/DSButtons.h"

#include <QDialog>
#include <QPointer>

namespace pindra {

class DSText;
class Preferences;

// The intro's demo for the sheet, with its initial state.
DemoView* makeIntroDemo(FeatureIntro intro, DemoServices services, QWidget* parent = nullptr);

// The intro sheet: the demo over its backdrop, the eyebrow, title, message,
// three numbered steps and "Got It" (the default button: Return presses it).
class FeatureIntroSheet final : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{540, 560};

    FeatureIntroSheet(FeatureIntro intro, DemoServices services, std::function<void()> onDone,
                      QWidget* parent = nullptr);

    FeatureIntro intro() const { return m_intro; }
    DemoView* demo() const { return m_demo; }
    DSButton* doneButton() const { return m_done; }
    QList<DSText*> stepTexts() const { return m_steps; }
    // Its own native window, made ahead of showing. Unlike winId(), this
    // leaves the children of the window it is opened over as they are:
    // asked for its id, a window with a parent turns them all into native
    // windows, and the dashboard's would then wait on the display server
    // each time they move or show.
    void makeWindow() { create(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FeatureIntro m_intro;
    DemoView* m_demo = nullptr;
    DSButton* m_done = nullptr;
    QList<DSText*> m_steps;
};

// "How it works": the button a page shows to open its intro again.
class FeatureIntroButton final : public DSButton {
    Q_OBJECT
public:
    explicit FeatureIntroButton(std::function<void()> action, QWidget* parent = nullptr);
};

// Attaches an intro to a page: opens it by itself when the page comes on
// screen (for an automatic intro whose flag is unset), opens it when the
// presenter is asked to, and marks it seen however the sheet closes.
class FeatureIntroHost final : public QObject {
    Q_OBJECT
public:
    // A sheet is made, drawn ahead and shown on three turns this far apart,
    // so that the page's input is answered between them.
    static constexpr double kStepSeconds = 0.02;

    FeatureIntroHost(QWidget& page, FeatureIntro intro, bool automatic, Preferences& preferences,
                     DemoServices services);

    FeatureIntroPresenter& presenter() { return m_presenter; }
    FeatureIntroSheet* sheet() const { return m_sheet; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void presentedChanged(bool presented);

    QWidget& m_page;
    FeatureIntroPresenter m_presenter;
    DemoServices m_services;
    QPointer<FeatureIntroSheet> m_sheet;
};

} // namespace pindra
