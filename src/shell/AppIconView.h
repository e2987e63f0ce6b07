#pragma once

#include "shell/InstalledApps.h"

#include <QWidget>

#include <optional>

namespace pindra {

// An application's icon in a `size` square, its corners rounded; the
// "app.fill" symbol in grey when the application has no icon.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    AppIconView(AppIconProvider& icons, std::optional<QString> bundleID, std::optional<QString> appName, qreal size,
                QWidget* parent = nullptr);

    // max(size × 0.22, 2.5).
    static qreal cornerRadius(qreal size);
    bool showsPlaceholder() const { return !m_icon.has_value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QIcon> m_icon;
    qreal m_size;
};

} // namespace pindra
