#pragma once

#include <QString>

#include <optional>

namespace pindra {

// The applications the intro demos show, with their Linux desktop entry ids.
// An application without a Linux build has no id and shows the placeholder
// icon. Kept in one place so it can follow the table of known applications.
struct DemoApp {
    QString name;
    std::optional<QString> desktopID;
};

namespace demo_apps {
DemoApp slack();
DemoApp obsidian();
DemoApp figma();
DemoApp messages();
// The browser the bank's site is open in.
DemoApp banking();
DemoApp mail();
DemoApp claude();
// Pindra itself.
DemoApp pindra();
} // namespace demo_apps

} // namespace pindra
