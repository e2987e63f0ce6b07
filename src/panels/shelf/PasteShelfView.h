#pragma once

#include "panels/shelf/PasteCardView.h"
#include "panels/shelf/PasteShelfModel.h"
#include "panels/shelf/PasteShelfServices.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QMenu;
class QScrollArea;

namespace pindra {

class AnimatedValue;
class ClipboardManager;
class NewPinboardDialog;
class ShelfCardList;
class ShelfPreviewCard;

// One chip of the board strip: a colour dot, the name and the clip count.
class ShelfBoardChipButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShelfBoardChipButton(const ShelfBoardChip& chip, QWidget* parent = nullptr);

    const ShelfBoardChip& chip() const { return m_chip; }
    // The same board with new values; a change of selection moves to the
    // new look with `timing`.
    void setChip(const ShelfBoardChip& chip, const Animation& timing);
    // How far the selected look is shown: 0 resting, 1 selected.
    qreal selection() const;
    void finishTransition();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShelfBoardChip m_chip;
    AnimatedValue* m_selection;
};

// The paste shelf: a wide, low panel along the bottom of the screen with a
// search field, the board strip, the paste target, an options menu and a
// row of clip cards, over which the preview and the New Pinboard dialog
// open. The host builds a new one for every showing and hosts it in a
// floating panel; the view fills whatever size it is given.
class PasteShelfView : public QWidget {
    Q_OBJECT
public:
    using Callbacks = PasteShelfCallbacks;

    // `services` must outlive the view.
    PasteShelfView(ClipboardManager& manager, const QString& targetAppName, Callbacks callbacks,
                   const PasteShelfServices& services, QWidget* parent = nullptr);
    ~PasteShelfView() override;

    PasteShelfModel& model() { return *m_model; }
    QLineEdit* searchField() const { return m_search; }
    QAbstractButton* clearSearchButton() const { return m_clearSearch; }
    ShelfCardList* cardList() const { return m_cardList; }
    QList<ShelfBoardChipButton*> boardChipButtons() const;
    QAbstractButton* newBoardButton() const { return m_plus; }
    QAbstractButton* optionsButton() const { return m_options; }
    QAbstractButton* closeButton() const { return m_close; }
    QWidget* mainCard() const;
    // Present only while shown.
    ShelfPreviewCard* previewCard() const { return m_preview; }
    NewPinboardDialog* newPinboardDialog() const { return m_dialog; }
    QWidget* backdrop() const;
    // Overlay cards still running their exit.
    QList<QWidget*> leavingOverlays() const;
    // The options menu as it opens now; the caller owns it.
    QMenu* makeOptionsMenu();

    // Applies pending changes of the shelf at once (they are otherwise
    // applied at the next turn of the event loop).
    void refreshNow();
    // Ends every running transition of the overlays, the board strip, the
    // cards' entrances and looks, and the card row's scrolling.
    void finishTransitions();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class MainCard;
    class Backdrop;

    QWidget* makeTopBar();
    void scheduleRefresh();
    void refresh();
    void refreshChips(const Animation& timing);
    void refreshOverlays(const Animation& timing);
    ShelfPreviewCard* makePreview(const ClipboardItem& item);
    static void dismiss(QWidget* card, const Animation& timing, QList<QPointer<QWidget>>& leaving);
    void layoutOverlays();

    ClipboardManager& m_manager;
    const PasteShelfServices& m_services;
    PasteShelfModel* m_model;
    MainCard* m_mainCard = nullptr;
    QLineEdit* m_search = nullptr;
    QAbstractButton* m_clearSearch = nullptr;
    QScrollArea* m_strip = nullptr;
    QWidget* m_chipRow = nullptr;
    QList<ShelfBoardChipButton*> m_chips;
    QList<ShelfBoardChip> m_shownChips;
    ShelfPillButton* m_plus = nullptr;
    ShelfPillButton* m_options = nullptr;
    ShelfPillButton* m_close = nullptr;
    ShelfCardList* m_cardList = nullptr;
    ShelfPreviewCard* m_preview = nullptr;
    Backdrop* m_backdrop = nullptr;
    NewPinboardDialog* m_dialog = nullptr;
    QList<QPointer<QWidget>> m_leavingPreviews;
    QList<QPointer<QWidget>> m_leavingDialogs;
    bool m_refreshPending = false;
};

} // namespace pindra
