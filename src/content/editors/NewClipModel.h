#pragma once

#include "core/ClipboardItem.h"
#include "platform/Clock.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>

namespace pindra {

class ClipboardManager;

// The kinds of clip the new-clip card makes, in the order of its control.
enum class NewClipCategory { text, code, color, link };

constexpr std::array<NewClipCategory, 4> allNewClipCategories{NewClipCategory::text, NewClipCategory::code,
                                                              NewClipCategory::color, NewClipCategory::link};

// The raw value is the title.
QString rawValue(NewClipCategory category);
// Exact, case-sensitive; none for any other text.
std::optional<NewClipCategory> newClipCategoryFromRawValue(const QString& raw);
QString symbolName(NewClipCategory category);
ClipboardType clipType(NewClipCategory category);

// One entry of the board menu: "None" (no id) first, then every board.
struct NewClipBoardChoice {
    QString label;
    std::optional<QUuid> boardID;

    bool operator==(const NewClipBoardChoice&) const = default;
};

// What the new-clip card holds and does. Each category keeps its own
// fields; Save reads only the selected one's and inserts one new clip into
// the store.
class CreateClipModel : public QObject {
    Q_OBJECT
public:
    using Dismiss = std::function<void()>;

    static constexpr auto kInvalidURLMessage = "That doesn't look like a valid URL.";
    static constexpr auto kSourceAppName = "Pindra";

    CreateClipModel(ClipboardManager& manager, std::optional<QUuid> defaultBoardID, Dismiss onDismiss,
                    Clock& clock = SystemClock::instance(), QObject* parent = nullptr);

    // The language names of the code form, stored as shown.
    static const QStringList& languages();
    // Indigo, #4F46E5.
    static QColor initialColor();

    NewClipCategory selectedCategory() const { return m_category; }
    void setSelectedCategory(NewClipCategory category);
    std::optional<QUuid> selectedBoardID() const { return m_boardID; }
    void setSelectedBoardID(const std::optional<QUuid>& id);
    QString textContent() const { return m_text; }
    void setTextContent(const QString& text);
    QString codeContent() const { return m_code; }
    void setCodeContent(const QString& code);
    QString selectedLanguage() const { return m_language; }
    void setSelectedLanguage(const QString& language);
    QColor selectedColor() const { return m_color; }
    // A colour from the colour panel; rewrites the hex text.
    void setSelectedColor(const QColor& color);
    QString hexString() const { return m_hex; }
    // Typed hex text; moves the swatch when it names a colour of six digits.
    void setHexString(const QString& hex);
    QString linkURL() const { return m_linkURL; }
    void setLinkURL(const QString& url);
    QString linkTitle() const { return m_linkTitle; }
    void setLinkTitle(const QString& title);
    std::optional<QString> fetchError() const { return m_fetchError; }

    // Characters (user-perceived) and words (runs without white space).
    static int characterCount(const QString& text);
    static int wordCount(const QString& text);

    // The too-long notice while the text or code form holds more than a clip
    // made from typed or pasted text may; Save is off meanwhile.
    std::optional<QString> limitNotice() const;
    bool canSave() const;
    bool canSuggestTitle() const;
    // "12 characters · 3 words" of the text form.
    QString countLine() const;
    QList<NewClipBoardChoice> boardChoices() const;

    // The clip Save would insert now (with a fresh id and the current time).
    ClipboardItem clipToSave() const;
    void saveClip();
    void suggestTitle();
    void applyDefaultBoard();
    void dismiss();

    void applyHexString(const QString& hex);
    void syncHexString(const QColor& color);

Q_SIGNALS:
    void changed();

private:
    template <typename T> void assign(T& field, const T& value);

    ClipboardManager& m_manager;
    std::optional<QUuid> m_defaultBoardID;
    Dismiss m_onDismiss;
    Clock& m_clock;
    NewClipCategory m_category = NewClipCategory::text;
    std::optional<QUuid> m_boardID;
    QString m_text;
    QString m_code;
    QString m_language = QStringLiteral("Swift");
    QColor m_color = initialColor();
    QString m_hex = QStringLiteral("#4F46E5");
    QString m_linkURL;
    QString m_linkTitle;
    std::optional<QString> m_fetchError;
};

} // namespace pindra
