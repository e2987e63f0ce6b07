#pragma once

#include "search/SearchQuery.h"
#include "search/views/SearchViewModel.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLineEdit;

namespace pindra {

class DSKeycap;
class GrowEffect;
class Transition;

// The small square icon of a chip or suggestion: the application's icon for
// an application, else the token's symbol in the accent.
class SearchTokenIcon : public QWidget {
    Q_OBJECT

public:
    SearchTokenIcon(const SearchToken& token, qreal size, AppIconLookup appIcons = themeAppIcon,
                    QWidget* parent = nullptr);

    SearchToken token() const { return m_token; }
    qreal iconSize() const { return m_size; }
    // Whether an application icon was found (false for other tokens).
    bool hasAppIcon() const { return !m_appIcon.isNull(); }

    // The same drawing inside `rect`, for views that paint it themselves.
    static void paint(QPainter& painter, const QRectF& rect, const SearchToken& token, const QIcon& appIcon,
                      const QString& appearance);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SearchToken m_token;
    qreal m_size;
    QIcon m_appIcon;
};

// One filter chip: icon, label and, with `onRemove`, a remove button.
class SearchTokenChip : public QWidget {
    Q_OBJECT

public:
    SearchTokenChip(const SearchToken& token, std::function<void()> onRemove, AppIconLookup appIcons = themeAppIcon,
                    QWidget* parent = nullptr);

    SearchToken token() const { return m_token; }
    bool isHovering() const { return m_hovering; }
    // None when the chip has no remove button.
    QAbstractButton* removeButton() const { return m_removeButton; }
    // Grows in from 85 % with the query's animation.
    void appear();
    // Shrinks and fades out with the query's animation where it stands,
    // then deletes itself. It takes no clicks meanwhile.
    void leave();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SearchToken m_token;
    QAbstractButton* m_removeButton = nullptr;
    bool m_hovering = false;
    bool m_leaving = false;
    Transition* m_appear;
    GrowEffect* m_effect;
};

// The search field of the clip lists: the query's chips inline before the
// typed text, a clear button (or the host's shortcut while empty), Tab to
// take the first suggestion and Backspace on an empty text to drop the last
// chip. The host owns the query, the focus and the suggestions: the field
// shows what it is given and reports every edit through queryChanged.
class SmartSearchField : public QWidget {
    Q_OBJECT

public:
    SmartSearchField(const QString& placeholder, int height, const std::optional<QString>& shortcutHint = std::nullopt,
                     QWidget* parent = nullptr);
    ~SmartSearchField() override;

    SearchQuery query() const { return m_query; }
    // From the host: redraws the chips and the text; emits nothing.
    void setQuery(const SearchQuery& query);
    QList<SearchToken> suggestions() const { return m_suggestions; }
    void setSuggestions(const QList<SearchToken>& suggestions);
    void setPlaceholder(const QString& placeholder);
    void setAppIconProvider(AppIconLookup appIcons);

    // Whether the text has keyboard focus.
    bool isFocused() const { return m_focused; }
    void setFocused(bool focused);

    QLineEdit* lineEdit() const { return m_lineEdit; }
    QList<SearchTokenChip*> chips() const { return m_chips; }
    // The trailing clear button and key cap; hidden when not shown.
    QAbstractButton* clearButton() const { return m_clearButton; }
    DSKeycap* shortcutKeycap() const { return m_keycap; }

    // Clears text and chips in one edit; focus stays.
    void clear();

Q_SIGNALS:
    // Every edit the field makes, with the whole new query.
    void queryChanged(const SearchQuery& query);
    void focusChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class ChipBox;
    class Glyph;
    class TextEdit;

    void edit(const SearchQuery& query);
    void display(const SearchQuery& query);
    void rebuildChips();
    void setFocusedState(bool focused);

    SearchQuery m_query;
    QList<SearchToken> m_suggestions;
    QString m_placeholder;
    std::optional<QString> m_shortcutHint;
    AppIconLookup m_appIcons = themeAppIcon;
    bool m_focused = false;
    SearchFieldLook m_fromLook;

    ChipBox* m_chipBox;
    QList<SearchTokenChip*> m_chips;
    int m_leavingChips = 0;
    Glyph* m_glyph;
    QLineEdit* m_lineEdit;
    QAbstractButton* m_clearButton;
    DSKeycap* m_keycap = nullptr;
    Transition* m_focusTransition;
};

} // namespace pindra
