/*
 * Backs the form that creates a clip: setters store the fields of each category and emit
 * changed(), and saving builds one item from the selected category's fields and hands it to the
 * manager. The colour and its hex text mirror each other, each setter calling the other until a
 * value no longer changes. The preselected board takes effect when applyDefaultBoard() is called,
 * not at construction.
 */
#include "content/editors/NewClipModel.h"

#include "content/ClipTextLimit.h"
#include "content/ColorParsing.h"
#include "content/Graphemes.h"
#include "content/LinkPreview.h"
#include "core/ClipboardManager.h"
#include "ui/BoardIconCatalog.h"

namespace pindra {

namespace {

struct CategoryTexts {
    const char* title;
    const char* symbol;
    ClipboardType type;
};

// Indexed by the numeric value of NewClipCategory, so rows must stay in the order of the enum. The
// titles double as raw values, so changing one also changes what newClipCategoryFromRawValue()
// accepts.
constexpr std::array<CategoryTexts, 4> kCategories{{
    {"Text", "text.alignleft", ClipboardType::text},
    {"Code", "chevron.left.forwardslash.chevron.right", ClipboardType::code},
    {"Color", "paintpalette.fill", ClipboardType::color},
    {"Link", "link", ClipboardType::link},
}};

bool hasWebScheme(const QString& address)
{
    const QString lowered = address.toLower();
    return lowered.startsWith(QLatin1String("http://")) || lowered.startsWith(QLatin1String("https://"));
}

} // namespace

QString rawValue(NewClipCategory category)
{
    return QString::fromLatin1(kCategories[size_t(category)].title);
}

std::optional<NewClipCategory> newClipCategoryFromRawValue(const QString& raw)
{
    for (NewClipCategory category : allNewClipCategories) {
        if (raw == rawValue(category))
            return category;
    }
    return std::nullopt;
}

QString symbolName(NewClipCategory category)
{
    return QString::fromLatin1(kCategories[size_t(category)].symbol);
}

ClipboardType clipType(NewClipCategory category)
{
    return kCategories[size_t(category)].type;
}

int CreateClipModel::characterCount(const QString& text)
{
    return int(graphemes(text).size());
}

// Counts the steps from white space into a word, so leading, trailing and repeated spaces add
// nothing: "  two  words " gives 2.
int CreateClipModel::wordCount(const QString& text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

CreateClipModel::CreateClipModel(ClipboardManager& manager, std::optional<QUuid> defaultBoardID, Dismiss onDismiss,
                                 Clock& clock, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_defaultBoardID(defaultBoardID)
    , m_onDismiss(std::move(onDismiss))
    , m_clock(clock)
{
}

const QStringList& CreateClipModel::languages()
{
    static const QStringList names = {
        QStringLiteral("Swift"),  QStringLiteral("JavaScript"), QStringLiteral("TypeScript"),
        QStringLiteral("Python"), QStringLiteral("HTML/CSS"),   QStringLiteral("JSON"),
        QStringLiteral("SQL"),    QStringLiteral("Rust"),       QStringLiteral("Go"),
        QStringLiteral("C++"),    QStringLiteral("Shell"),      QStringLiteral("Markdown"),
    };
    return names;
}

// 79, 70, 229 is 4F, 46, E5 in hex. The initial hex text in the header spells the same colour, and
// the two must be changed together.
QColor CreateClipModel::initialColor()
{
    return QColor::fromRgb(79, 70, 229);
}

// Emits only on a real change, so a view that writes back the value it has just read does not
// start a signal loop.
template <typename T> void CreateClipModel::assign(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void CreateClipModel::setSelectedCategory(NewClipCategory category)
{
    assign(m_category, category);
}

void CreateClipModel::setSelectedBoardID(const std::optional<QUuid>& id)
{
    assign(m_boardID, id);
}

void CreateClipModel::setTextContent(const QString& text)
{
    assign(m_text, text);
}

void CreateClipModel::setCodeContent(const QString& code)
{
    assign(m_code, code);
}

void CreateClipModel::setSelectedLanguage(const QString& language)
{
    assign(m_language, language);
}

// The comparison with m_color ends the exchange with the hex text. A red component of 32768 is
// written as 7F, which reads back as 32639; that differs, so the colour is stored once more,
// yields 7F again, and setHexString() stops there. The swatch thus settles on a colour the six
// digits can express.
void CreateClipModel::setSelectedColor(const QColor& color)
{
    const QColor srgb = color.toRgb();
    if (srgb == m_color)
        return;
    m_color = srgb;
    Q_EMIT changed();
    syncHexString(srgb);
}

// Text that moves the swatch comes back in normal form, so "ff0000" turns into "#FF0000". If it
// names the colour already selected, it stays as typed.
void CreateClipModel::setHexString(const QString& hex)
{
    if (hex == m_hex)
        return;
    m_hex = hex;
    Q_EMIT changed();
    applyHexString(hex);
}

void CreateClipModel::setLinkURL(const QString& url)
{
    assign(m_linkURL, url);
}

void CreateClipModel::setLinkTitle(const QString& title)
{
    assign(m_linkTitle, title);
}

// Looks only at the selected form, so an overlong text left in the text form does not block saving
// a link.
std::optional<QString> CreateClipModel::limitNotice() const
{
    const bool tooLong = (m_category == NewClipCategory::text && isTooLongForAClip(m_text))
                         || (m_category == NewClipCategory::code && isTooLongForAClip(m_code));
    return tooLong ? std::optional(kClipTextTooLong) : std::nullopt;
}

bool CreateClipModel::canSave() const
{
    if (limitNotice())
        return false;
    switch (m_category) {
    case NewClipCategory::text:
        return !m_text.trimmed().isEmpty();
    case NewClipCategory::code:
        return !m_code.trimmed().isEmpty();
    case NewClipCategory::color:
        return !m_hex.trimmed().isEmpty();
    case NewClipCategory::link: {
        const QString url = m_linkURL.trimmed();
        return !url.isEmpty() && (url.contains(QLatin1Char('.')) || url.startsWith(QLatin1String("http")));
    }
    }
    return false;
}

bool CreateClipModel::canSuggestTitle() const
{
    return !m_linkURL.trimmed().isEmpty();
}

QString CreateClipModel::countLine() const
{
    return QString::number(characterCount(m_text)) + QStringLiteral(" characters \u00B7 ")
           + QString::number(wordCount(m_text)) + QStringLiteral(" words");
}

QList<NewClipBoardChoice> CreateClipModel::boardChoices() const
{
    QList<NewClipBoardChoice> choices{{QStringLiteral("None"), std::nullopt}};
    for (const ClipboardCollection& board : m_manager.collections()) {
        // An icon containing an emoji is put before the name; any other icon is left out of the
        // label.
        const QString label = containsEmoji(board.icon) ? board.icon + QLatin1Char(' ') + board.name : board.name;
        choices.append({label, board.id});
    }
    return choices;
}

ClipboardItem CreateClipModel::clipToSave() const
{
    QString content;
    switch (m_category) {
    case NewClipCategory::text:
        content = m_text;
        break;
    case NewClipCategory::code:
        content = m_code;
        break;
    case NewClipCategory::color: {
        const QString hex = m_hex.trimmed().toUpper();
        content = hex.startsWith(QLatin1Char('#')) ? hex : QLatin1Char('#') + hex;
        break;
    }
    case NewClipCategory::link: {
        const QString url = m_linkURL.trimmed();
        content = hasWebScheme(url) ? url : QStringLiteral("https://") + url;
        break;
    }
    }
    ClipboardItem item;
    item.content = content;
    item.type = clipType(m_category);
    item.timestamp = m_clock.now();
    item.isSensitive = ClipboardItem::looksLikeSecret(content);
    if (m_category == NewClipCategory::link) {
        const QString title = m_linkTitle.trimmed();
        if (!title.isEmpty())
            item.extras.edit().linkTitle = title;
    }
    item.sourceAppName = QString::fromLatin1(kSourceAppName);
    if (m_category == NewClipCategory::code)
        item.language = m_language;
    item.collectionID = m_boardID;
    return item;
}

void CreateClipModel::saveClip()
{
    // Return reaches here as well as the button.
    if (!canSave())
        return;
    m_manager.insertClip(clipToSave());
    dismiss();
}

// Replaces any link title already entered. The fields are written directly rather than through
// their setters, so observers get a single changed() once address, title and error agree.
void CreateClipModel::suggestTitle()
{
    const QString url = m_linkURL.trimmed();
    m_fetchError.reset();
    const std::optional<LinkPreview> preview = LinkPreview::fromURLString(url);
    if (!preview) {
        m_fetchError = QString::fromLatin1(kInvalidURLMessage);
        Q_EMIT changed();
        return;
    }
    if (!hasWebScheme(url))
        m_linkURL = QStringLiteral("https://") + url;
    m_linkTitle = preview->title;
    Q_EMIT changed();
}

// Without a default board the current selection is left as it is.
void CreateClipModel::applyDefaultBoard()
{
    if (m_defaultBoardID)
        setSelectedBoardID(m_defaultBoardID);
}

void CreateClipModel::dismiss()
{
    if (m_onDismiss)
        m_onDismiss();
}

void CreateClipModel::applyHexString(const QString& hex)
{
    QString digits = hex;
    digits.remove(QLatin1Char('#'));
    // Half-typed text leaves the swatch alone: "#4F4" has three digits after the "#" is removed,
    // so nothing happens until six are there.
    if (digits.size() != 6)
        return;
    const std::optional<ColorValue> parsed = parseColor(digits);
    if (!parsed)
        return;
    setSelectedColor(
        QColor::fromRgbF(float(parsed->red), float(parsed->green), float(parsed->blue), float(parsed->alpha)));
}

void CreateClipModel::syncHexString(const QColor& color)
{
    const QColor srgb = color.toRgb();
    if (!srgb.isValid())
        return;
    // Truncated, from the 16-bit components, so a colour read from two hex
    // digits gives back exactly those digits.
    const QRgba64 wide = srgb.rgba64();
    // For the digits 4F the component is 79 * 257 = 20303, and 20303 * 255 / 65535 is exactly 79
    // again. The largest product, 65535 * 255, fits in 32 bits.
    const auto eight = [](quint16 component) { return uint(component) * 255u / 65535u; };
    setHexString(QString::asprintf("#%02X%02X%02X", eight(wide.red()), eight(wide.green()), eight(wide.blue())));
}

} // namespace pindra
