#pragma once

#include "core/ClipboardItem.h"
#include "dashboard/detail/DetailPaneModel.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace pindra {

class AppIconProvider;
class ClipboardManager;
class Clock;
class DSButton;
class LinkCardView;
class MainDashboardModel;
class PrivacySettings;
class SensitiveMask;

// The places of the pane whose content other views give; an unset one is
// left out.
struct DetailPaneSlots {
    using Factory = std::function<QWidget*(const ClipboardItem& item, MainDashboardModel& dashboard)>;
    // The row of buttons under the header (paste, copy, pin, edit, trash).
    Factory actionRow;
    // The "Actions" section: its label and the framed actions panel.
    Factory actions;
    // The clip's board and the board picker.
    Factory board;
    // The clip's tags and the tag editor.
    Factory tags;

    // The kind views inside the preview; the pane's own plain forms stand
    // in while one is unset. The e-mail card's content (tile and texts):
    std::function<QWidget*(const QString& address, const QString& domain)> emailSection;
    // The row under a colour swatch (its text and "Copy HEX").
    Factory colorFormatRow;
    // An image clip's picture with its recognised text.
    Factory imagePreviewWithText;
    // The picture of one image file; null when it cannot be read.
    std::function<QWidget*(const QString& path)> fileImagePreview;
};

// What the pane's own buttons do.
struct DetailPaneActions {
    // Opens a web or mail address (only browsable ones are handed in).
    std::function<void(const QString& address)> openURL;
    // Copies a text derived from the clip (recognised text), with the
    // sound and the "Copied" toast.
    std::function<void(const QString& text)> copyText;
    // Copies a colour clip's text as stored, with the toast.
    std::function<void(const ClipboardItem& item)> copyColorHex;
    // The clip's recorded source.
    std::function<bool(const ClipboardItem& item)> canOpenClipSource;
    std::function<void(const ClipboardItem& item)> openClipSource;
    std::function<std::optional<QString>(const ClipboardItem& item)> clipSourceLabel;
};

// The detail pane of the dashboard for one clip: header, the action row,
// source card, preview by kind, actions, board, tags, content and
// information, top to bottom. It follows the history: an edit, a pin, a
// fetched link preview or a reveal shows at once. A masked clip shows only
// its mask in the title, the preview and the content, and masked values in
// its information rows, to the eye and to assistive technology alike.
class DetailPaneView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ClipboardManager& manager;
        MainDashboardModel& dashboard;
        AppIconProvider& appIcons;
        Clock& clock;
        PrivacySettings* privacy = nullptr;
        DetailPaneActions actions = {};
        DetailPaneSlots slots = {};
    };

    static constexpr int kPadding = 20;
    static constexpr int kSectionSpacing = 16;

    DetailPaneView(Services services, const ClipboardItem& item, QWidget* parent = nullptr);

    const ClipboardItem& item() const { return m_item; }
    bool isMasked() const;
    // Takes the clip from the history again and redraws when it changed.
    void refresh();

    // Parts, for tests and pictures.
    QList<DetailSection> sections() const { return m_sections; }
    QWidget* section(DetailSection section) const { return m_sectionWidgets.value(section); }
    DSButton* closeButton() const { return m_close; }
    DSButton* informationButton() const { return m_infoButton; }
    DSButton* goToSourceButton() const { return m_sourceButton; }
    LinkCardView* linkCard() const { return m_linkCard; }
    QList<SensitiveMask*> masks() const;

private:
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildSourceCard();
    QWidget* buildPreview(const PreviewChoice& choice);
    QWidget* buildEmailCard(const PreviewChoice& choice);
    QWidget* buildImagePreview();
    QWidget* buildColorPreview(const PreviewChoice& choice);
    QWidget* buildLinkCard();
    QWidget* buildImageFilePreview(const PreviewChoice& choice);
    QWidget* buildContent();
    QWidget* buildInformation();
    QWidget* masked(QWidget* content, bool compact);
    void startLinkPreviewTask();

    Services m_services;
    ClipboardItem m_item;
    bool m_wasMasked = false;
    bool m_wasLoading = false;
    QWidget* m_body = nullptr;
    QList<DetailSection> m_sections;
    QHash<DetailSection, QWidget*> m_sectionWidgets;
    DSButton* m_close = nullptr;
    DSButton* m_infoButton = nullptr;
    DSButton* m_sourceButton = nullptr;
    LinkCardView* m_linkCard = nullptr;
    // The clip whose link preview task ran; a redraw of it starts none.
    std::optional<QUuid> m_linkTaskClip;
};

} // namespace pindra
