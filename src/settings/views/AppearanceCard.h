#pragma once

#include "settings/views/SettingsComponents.h"

namespace pindra {

// One appearance choice: a small window preview (light, dark, or both
// split by a slanted edge) above its title, ringed while selected; the
// ring and the title's weight follow its chosen look.
class AppearanceCard final : public ChoiceButton {
    Q_OBJECT
public:
    AppearanceCard(const QString& mode, const QString& title, QWidget* parent = nullptr);
    QString mode() const { return m_mode; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_mode;
};

} // namespace pindra
