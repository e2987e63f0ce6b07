#pragma once

#include "core/ClipboardItem.h"
#include "panels/shelf/PasteShelfServices.h"

#include <QWidget>

#include <functional>

namespace pindra {

class ClipboardManager;
class ClipPreviewBody;
class SensitiveMask;
class ShelfPillButton;

// The shelf's preview ("Quick Look") of one clip: a header with the clip's
// application and title and a close button, the clip in full, and the
// paste and copy buttons. A sensitive clip stays masked until revealed.
class ShelfPreviewCard : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onClose;
        std::function<void()> onPaste;
        std::function<void()> onCopy;
    };

    ShelfPreviewCard(const ClipboardItem& item, ClipboardManager& manager, const QString& targetAppName,
                     Callbacks callbacks, const PasteShelfServices& services, QWidget* parent = nullptr);

    const ClipboardItem& item() const { return m_item; }
    QString title() const;
    ClipPreviewBody* previewBody() const { return m_previewBody; }
    // The preview body's mask and the clip's own view inside it.
    SensitiveMask* mask() const;
    QWidget* body() const;
    ShelfPillButton* closeButton() const { return m_close; }
    ShelfPillButton* pasteButton() const { return m_paste; }
    ShelfPillButton* copyButton() const { return m_copy; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Header;

    ClipboardItem m_item;
    const PasteShelfServices& m_services;
    Callbacks m_callbacks;
    ClipPreviewBody* m_previewBody = nullptr;
    ShelfPillButton* m_close = nullptr;
    ShelfPillButton* m_paste = nullptr;
    ShelfPillButton* m_copy = nullptr;
};

} // namespace pindra
