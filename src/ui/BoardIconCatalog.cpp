/*
 * Supplies the fixed lists behind the icon picker, the searches over them and the conversion of a
 * colour to the stored hex text. The emoji list is generated on first use from the featured emoji
 * and a scan of Unicode blocks, with ICU supplying both the emoji test and the names that searches
 * look in. Filters walk the full list each time and keep its order. Lists are returned by
 * reference to function-local statics, so they stay valid after the call.
 */
#include "ui/BoardIconCatalog.h"

#include "platform/Text.h"
#include "ui/BoardGlyph.h"

#include <unicode/uchar.h>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace pindra {

namespace {

QString fromScalars(std::initializer_list<char32_t> scalars)
{
    QString text;
    for (char32_t scalar : scalars)
        text += QString::fromUcs4(&scalar, 1);
    return text;
}

QString catalogName(const QString& emoji)
{
    // An emoji of several scalars gets all their names: U+2764 U+FE0F becomes "heavy black heart
    // variation selector-16", and any part of that can be searched.
    return unicodeScalarNames(emoji).join(QLatin1Char(' ')).toLower();
}

QList<EmojiEntry> buildEmojiCatalog()
{
    QSet<QString> seen;
    QList<EmojiEntry> entries;
    const auto add = [&](const QString& emoji) {
        if (seen.contains(emoji))
            return;
        seen.insert(emoji);
        entries.append({emoji, catalogName(emoji)});
    };
    // Featured emoji go in before the scan, so U+1F4CB keeps its place at the head and is skipped
    // when its block comes up.
    for (const QString& emoji : BoardIconCatalog::featuredEmoji())
        add(emoji);
    static constexpr std::pair<char32_t, char32_t> blocks[] = {
        {0x1F300, 0x1F5FF}, {0x1F600, 0x1F64F}, {0x1F680, 0x1F6FF},
        {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x2600, 0x27BF},
    };
    for (const auto& [first, last] : blocks) {
        for (char32_t scalar = first; scalar <= last; ++scalar) {
            const bool valid = scalar <= 0x10FFFF && !(scalar >= 0xD800 && scalar <= 0xDFFF);
            // The blocks also hold unassigned scalars and signs shown as text by default; both
            // lack the property and are left out here.
            if (!valid || !hasEmojiPresentation(scalar))
                continue;
            add(QString::fromUcs4(&scalar, 1));
        }
    }
    return entries;
}

} // namespace

namespace BoardIconCatalog {

const QStringList& symbolNames()
{
    // The order here is the order of the cells in the grid, and filtering keeps it.
    static const QStringList names{
        "folder.fill",
        "tray.full.fill",
        "archivebox.fill",
        "square.stack.fill",
        "star.fill",
        "heart.fill",
        "bookmark.fill",
        "flag.fill",
        "tag.fill",
        "bolt.fill",
        "flame.fill",
        "sparkles",
        "lightbulb.fill",
        "briefcase.fill",
        "building.2.fill",
        "house.fill",
        "cart.fill",
        "creditcard.fill",
        "banknote.fill",
        "gift.fill",
        "person.fill",
        "person.2.fill",
        "envelope.fill",
        "phone.fill",
        "message.fill",
        "bubble.left.and.bubble.right.fill",
        "link",
        "globe",
        "doc.text.fill",
        "doc.richtext.fill",
        "book.fill",
        "newspaper.fill",
        "pencil",
        "paintbrush.fill",
        "paintpalette.fill",
        "photo.fill",
        "camera.fill",
        "camera.viewfinder",
        "film.fill",
        "music.note",
        "terminal.fill",
        "chevron.left.forwardslash.chevron.right",
        "curlybraces",
        "number",
        "key.fill",
        "lock.fill",
        "shield.fill",
        "gearshape.fill",
        "hammer.fill",
        "wrench.and.screwdriver.fill",
        "cpu.fill",
        "server.rack",
        "cloud.fill",
        "airplane",
        "car.fill",
        "map.fill",
        "calendar",
        "clock.fill",
        "checklist",
        "list.bullet",
        "graduationcap.fill",
        "leaf.fill",
        "pawprint.fill",
        "gamecontroller.fill",
    };
    return names;
}

const QStringList& swatches()
{
    // Written in the form boardColorHex produces, so a custom pick that lands on one of these
    // values selects its swatch.
    static const QStringList hexes{"1877F2", "38BDF8", "14B8A6", "10B981", "84CC16", "F59E0B",
                                   "F97316", "EF4444", "EC4899", "8B5CF6", "6366F1", "6B7280"};
    return hexes;
}

const QStringList& featuredEmoji()
{
    // Written as scalars: the variation selectors and the joiner are part of
    // the stored strings and easy to lose in source text.
    static const QStringList emoji{
        fromScalars({0x1F4CB}),        fromScalars({0x1F4CC}),
        fromScalars({0x1F4CE}),        fromScalars({0x1F5C2, 0xFE0F}),
        fromScalars({0x1F4C1}),        fromScalars({0x1F5C3, 0xFE0F}),
        fromScalars({0x1F4DD}),        fromScalars({0x270F, 0xFE0F}),
        fromScalars({0x1F4DA}),        fromScalars({0x1F4D6}),
        fromScalars({0x1F516}),        fromScalars({0x1F3F7, 0xFE0F}),
        fromScalars({0x2B50, 0xFE0F}), fromScalars({0x1F525}),
        fromScalars({0x26A1, 0xFE0F}), fromScalars({0x2728}),
        fromScalars({0x1F4A1}),        fromScalars({0x1F3AF}),
        fromScalars({0x1F680}),        fromScalars({0x1F9E0}),
        fromScalars({0x1F4BC}),        fromScalars({0x1F3E2}),
        fromScalars({0x1F3E0}),        fromScalars({0x1F6D2}),
        fromScalars({0x1F4B3}),        fromScalars({0x1F4B0}),
        fromScalars({0x1F381}),        fromScalars({0x1F4E6}),
        fromScalars({0x1F464}),        fromScalars({0x1F465}),
        fromScalars({0x1F4E7}),        fromScalars({0x1F4DE}),
        fromScalars({0x1F4AC}),        fromScalars({0x1F517}),
        fromScalars({0x1F310}),        fromScalars({0x1F4F0}),
        fromScalars({0x1F3A8}),        fromScalars({0x1F5BC, 0xFE0F}),
        fromScalars({0x1F4F7}),        fromScalars({0x1F3AC}),
        fromScalars({0x1F3B5}),        fromScalars({0x1F4BB}),
        fromScalars({0x2328, 0xFE0F}), fromScalars({0x1F9D1, 0x200D, 0x1F4BB}),
        fromScalars({0x1F41B}),        fromScalars({0x1F511}),
        fromScalars({0x1F512}),        fromScalars({0x1F6E1, 0xFE0F}),
        fromScalars({0x2699, 0xFE0F}), fromScalars({0x1F527}),
        fromScalars({0x1F9EA}),        fromScalars({0x1F4CA}),
        fromScalars({0x1F4C8}),        fromScalars({0x1F5D3, 0xFE0F}),
        fromScalars({0x23F0}),         fromScalars({0x2705}),
        fromScalars({0x2764, 0xFE0F}), fromScalars({0x1F331}),
        fromScalars({0x1F43E}),        fromScalars({0x1F3AE}),
        fromScalars({0x2708, 0xFE0F}), fromScalars({0x1F355}),
        fromScalars({0x2615, 0xFE0F}), fromScalars({0x1F393}),
    };
    return emoji;
}

const QList<EmojiEntry>& emojiCatalog()
{
    // A function-local static: built once, thread-safe, only when first asked.
    static const QList<EmojiEntry> catalog = buildEmojiCatalog();
    return catalog;
}

QString kindLabel(BoardIconKind kind)
{
    return kind == BoardIconKind::symbols ? QStringLiteral("Symbols") : QStringLiteral("Emoji");
}

BoardIconKind initialKind(const QString& icon)
{
    // A symbol name that cannot be drawn on this system counts as text, so it opens the emoji
    // list.
    return icon.isEmpty() || isSystemSymbolName(icon) ? BoardIconKind::symbols : BoardIconKind::emoji;
}

QString searchPlaceholder(BoardIconKind kind)
{
    return kind == BoardIconKind::symbols ? QStringLiteral("Search symbols")
                                          : QStringLiteral("Search emoji, like \u201Cfire\u201D");
}

QStringList filterSymbols(const QString& search)
{
    // Trimming must come before the replacement, or outer spaces would turn into dots. " Person 2
    // " becomes "person.2" and finds "person.2.fill".
    const QString query = trimmedSpacesAndTabs(search).toLower().replace(QLatin1Char(' '), QLatin1Char('.'));
    // A search of nothing but spaces and tabs also ends up here and gives the whole list.
    if (query.isEmpty())
        return symbolNames();
    QStringList found;
    for (const QString& name : symbolNames()) {
        if (name.contains(query))
            found.append(name);
    }
    return found;
}

QStringList filterEmoji(const QString& search)
{
    // Spaces stay as they are, since the names are words joined by spaces: "black heart" finds
    // "heavy black heart variation selector-16". The match is on any part of the name, so "fire"
    // also finds "fireworks".
    const QString query = trimmedSpacesAndTabs(search).toLower();
    QStringList found;
    for (const EmojiEntry& entry : emojiCatalog()) {
        if (query.isEmpty() || entry.name.contains(query))
            found.append(entry.emoji);
    }
    return found;
}

QString noMatchMessage(BoardIconKind kind, const QString& search)
{
    const QString start = kind == BoardIconKind::symbols ? QStringLiteral("No symbols match \u201C")
                                                         : QStringLiteral("No emoji match \u201C");
    // Joined with + and not with arg(), so a search that holds "%1" appears as typed.
    return start + search + QStringLiteral("\u201D.");
}

bool isSwatchSelected(const QString& swatch, const QString& colorHex)
{
    // The texts are compared, not the colours: "1877f2" matches "1877F2", but "#1877F2" does not
    // and so counts as a custom colour.
    return swatch.compare(colorHex, Qt::CaseInsensitive) == 0;
}

bool isCustomColor(const QString& colorHex)
{
    return std::none_of(swatches().cbegin(), swatches().cend(),
                        [&](const QString& swatch) { return isSwatchSelected(swatch, colorHex); });
}

} // namespace BoardIconCatalog

QStringList unicodeScalarNames(const QString& text)
{
    QStringList names;
    for (char32_t scalar : text.toUcs4()) {
        char buffer[256];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = u_charName(UChar32(scalar), U_UNICODE_CHAR_NAME, buffer, sizeof buffer, &status);
        // A scalar without a name gives length 0, and a name too long for the buffer sets a
        // failing status; both are skipped, so the result can be shorter than the text.
        if (U_FAILURE(status) || length <= 0)
            continue;
        names.append(QString::fromLatin1(buffer, length));
    }
    return names;
}

bool hasEmojiPresentation(char32_t scalar)
{
    // The property covers only scalars shown as emoji without a variation selector: U+1F525 has
    // it, U+2764 does not.
    return u_hasBinaryProperty(UChar32(scalar), UCHAR_EMOJI_PRESENTATION);
}

bool containsEmoji(const QString& text)
{
    const QList<uint> scalars = text.toUcs4();
    // Each scalar is judged alone, so a selector after a text-style sign does not count: U+2764
    // U+FE0F gives false.
    return std::any_of(scalars.begin(), scalars.end(), [](uint scalar) { return hasEmojiPresentation(scalar); });
}

std::optional<QString> boardColorHex(double red, double green, double blue)
{
    const auto byte = [](double component) {
        // Out-of-range or non-finite components (extended colours) are held
        // to the byte range instead of wrapping.
        if (!std::isfinite(component))
            return 0L;
        // 0.5 gives 127.5, which rounds to 128 and is written "80"; 1.2 gives 306 and is held at
        // 255.
        return std::clamp(std::lround(component * 255.0), 0L, 255L);
    };
    // Each component is padded to two digits, so 8 becomes "08" and the text has six digits for
    // every input.
    return QStringLiteral("%1%2%3")
        .arg(byte(red), 2, 16, QLatin1Char('0'))
        .arg(byte(green), 2, 16, QLatin1Char('0'))
        .arg(byte(blue), 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<QString> boardColorHex(const QColor& color)
{
    if (!color.isValid())
        return std::nullopt;
    // Extended colours may have components outside 0 to 1, so they are read as they are and the
    // clamp in the other overload deals with them.
    if (color.spec() == QColor::ExtendedRgb)
        return boardColorHex(color.redF(), color.greenF(), color.blueF());
    const QColor rgb = color.toRgb();
    const QRgba64 wide = rgb.rgba64();
    // The 16-bit channels come back to the exact byte: 0x1818 is 6168, and 6168 / 65535 * 255 is
    // 24, or 0x18. Alpha is not read, so it is lost here.
    return boardColorHex(wide.red() / 65535.0, wide.green() / 65535.0, wide.blue() / 65535.0);
}

} // namespace pindra
