#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace pindra {

class Preferences;
class Scheduler;

// The four features that introduce themselves once in a sheet.
enum class FeatureIntro { snippets, pasteRules, aiTools, boards };

namespace feature_intro {
QList<FeatureIntro> allCases();
QString rawValue(FeatureIntro intro);
std::optional<FeatureIntro> fromRawValue(const QString& raw);
// The eyebrow as written; the sheet shows it upper-cased.
QString eyebrow(FeatureIntro intro);
QString title(FeatureIntro intro);
QString message(FeatureIntro intro);
// Exactly three steps, in the order shown.
const QStringList& steps(FeatureIntro intro);
// Absent reads as not seen.
bool isSeen(FeatureIntro intro, const Preferences& preferences);
void markSeen(FeatureIntro intro, Preferences& preferences);
} // namespace feature_intro

// "featureIntro.seen.pasteRules.v2" for the rules intro (an earlier flag
// without ".v2" must not keep the newer intro away), else
// "featureIntro.seen." and the raw value.
QString featureIntroSeenKey(FeatureIntro intro);
// The four keys in case order; erasing all data removes them.
QStringList featureIntroSeenKeys();

// What a page that hosts an intro does with it: opens it by itself 0.35 s
// after the page comes on screen while its flag is unset (when automatic),
// opens it on request, and marks it seen on every closing, however the
// sheet closes. Main thread only.
class FeatureIntroPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr double kAutomaticDelaySeconds = 0.35;

    FeatureIntroPresenter(FeatureIntro intro, bool automatic, Preferences& preferences, Scheduler& scheduler,
                          QObject* parent = nullptr);
    ~FeatureIntroPresenter() override;

    FeatureIntro intro() const { return m_intro; }
    bool automatic() const { return m_automatic; }
    bool isPresented() const { return m_isPresented; }
    // The host's binding: opens or closes the sheet.
    void setPresented(bool presented);
    // The host page came on screen.
    void presentIfNeeded();
    // The sheet closed, by "Got It" or any other way.
    void sheetClosed();

Q_SIGNALS:
    void presentedChanged(bool presented);

private:
    FeatureIntro m_intro;
    bool m_automatic;
    Preferences& m_preferences;
    Scheduler& m_scheduler;
    bool m_isPresented = false;
    QList<quint64> m_pending;
};

} // namespace pindra
