#pragma once

#include "shell/BundleInfo.h"
#include "platform/Clock.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace pindra {

class DSButton;
class DSText;
class UpdateController;

// The About window's content: icon, name, version and build, a short
// description, the update check, three links and the maker's footer. It
// reads the version and the year again each time it is shown.
class AboutView : public QWidget {
    Q_OBJECT
public:
    AboutView(UpdateController& updates, const Clock& clock, UrlOpener opener,
              std::function<BundleInfo()> bundleInfo = mainBundleInfo, QWidget* parent = nullptr);

    // The entry when it is a text, else empty.
    static QString readShortVersion(const BundleInfo& info);
    static QString readBuildNumber(const BundleInfo& info);

    QString versionLine() const;
    QString footerText() const;
    // Reads the version and the year again.
    void refresh();

    static QColor backgroundColor(const QString& appearanceName);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    UpdateController& m_updates;
    const Clock& m_clock;
    UrlOpener m_opener;
    std::function<BundleInfo()> m_bundleInfo;
    QWidget* m_icon = nullptr;
    QLabel* m_version = nullptr;
    DSText* m_footer = nullptr;
};

} // namespace pindra
