#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <concepts>
#include <string>
#include <string_view>
#include <utility>

namespace pindra {

// The text of a clip as the history keeps it in memory: UTF-8 bytes, or
// UTF-16 where that is smaller (most of a script outside Latin) or where
// the text holds a lone surrogate UTF-8 cannot carry. Most clips are
// ASCII, so the history takes about half the memory QString would.
//
// It reads as a QString: the conversion makes one on demand, so a caller
// that reads the text many times keeps that QString rather than converting
// again. Which form a text takes follows from the text alone, so equal
// texts hold equal bytes.
class ClipText {
public:
    ClipText() = default;
    ClipText(const QString& text) { assign(text); }
    ClipText(QStringView text) { assign(text); }
    // Literals, QLatin1String, QStringBuilder expressions: anything a
    // QString is made from.
    template <typename T>
    requires(
        !std::same_as<
            std::remove_cvref_t<T>,
            ClipText> && !std::same_as<std::remove_cvref_t<T>, QString> && !std::same_as<std::remove_cvref_t<T>, QStringView> && std::constructible_from<QString, T>)
        ClipText(T&& text)
    {
        assign(QString(std::forward<T>(text)));
    }

    // Well-formed UTF-8 kept as it is when that is the smaller form; other
    // bytes read as QString::fromUtf8 reads them.
    static ClipText fromUtf8(std::string_view bytes);
    // The text another one stored: its storedBytes() and isUtf16(), shared.
    static ClipText fromStored(QByteArray bytes, bool utf16) noexcept
    {
        ClipText text;
        text.m_bytes = std::move(bytes);
        text.m_utf16 = utf16;
        return text;
    }

    QString toString() const;
    operator QString() const { return toString(); }

    // A text of more stored bytes than this is long: views read only its
    // beginning, so a clip of megabytes costs them no more than a short one.
    static constexpr qsizetype kLongTextBytes = 64 * 1024;
    bool isLong() const noexcept { return m_bytes.size() > kLongTextBytes; }
    // The first `units` UTF-16 units at most, converted from the stored form
    // alone; a surrogate pair is never split.
    QString leading(qsizetype units) const;
    // The text from its first character that is no white space, up to
    // `units` units, trimmed: the whole text trimmed when that is as short.
    QString excerpt(qsizetype units) const;

    bool isEmpty() const noexcept { return m_bytes.isEmpty(); }
    // In UTF-16 code units, as QString::size.
    qsizetype size() const noexcept;
    qsizetype length() const noexcept { return size(); }
    QByteArray toUtf8() const;
    std::string toStdString() const;

    // The stored form: UTF-8 unless `isUtf16`. Its address changes with
    // every new text, which caches of derived texts use to see a change.
    bool isUtf16() const noexcept { return m_utf16; }
    const QByteArray& storedBytes() const noexcept { return m_bytes; }
    // Memory the text holds, in bytes.
    qsizetype storedSize() const noexcept { return m_bytes.size(); }

    // QString's reading methods, on a converted copy.
    template <typename... A> bool contains(A&&... a) const { return toString().contains(std::forward<A>(a)...); }
    template <typename... A> bool startsWith(A&&... a) const { return toString().startsWith(std::forward<A>(a)...); }
    template <typename... A> bool endsWith(A&&... a) const { return toString().endsWith(std::forward<A>(a)...); }
    template <typename... A> QStringList split(A&&... a) const { return toString().split(std::forward<A>(a)...); }
    template <typename... A> QString section(A&&... a) const { return toString().section(std::forward<A>(a)...); }
    QString left(qsizetype n) const { return toString().left(n); }
    QString trimmed() const { return toString().trimmed(); }
    QString toUpper() const { return toString().toUpper(); }
    QString toLower() const { return toString().toLower(); }

    friend bool operator==(const ClipText& a, const ClipText& b) noexcept
    {
        // Copies of one clip share their bytes: no need to read megabytes.
        if (a.m_bytes.constData() == b.m_bytes.constData() && a.m_bytes.size() == b.m_bytes.size())
            return a.m_utf16 == b.m_utf16;
        return a.m_utf16 == b.m_utf16 && a.m_bytes == b.m_bytes;
    }
    friend bool operator==(const ClipText& a, QStringView b) noexcept { return a.equals(b); }
    friend bool operator==(const ClipText& a, const QString& b) noexcept { return a.equals(b); }
    friend bool operator==(const ClipText& a, QLatin1StringView b) noexcept { return a.equals(QString(b)); }
    friend bool operator==(const ClipText& a, const char16_t* b) noexcept { return a.equals(QStringView(b)); }
    friend bool operator==(const ClipText& a, const char* b) { return a.equals(QString::fromUtf8(b)); }

private:
    void assign(QStringView text);
    bool equals(QStringView text) const noexcept;

    QByteArray m_bytes;
    bool m_utf16 = false;
};

size_t qHash(const ClipText& text, size_t seed = 0) noexcept;

// The first `count` grapheme clusters of the text, or all of it, reading no
// more of a long text than they take.
QString leadingGraphemes(const ClipText& text, qsizetype count);

} // namespace pindra

Q_DECLARE_TYPEINFO(pindra::ClipText, Q_RELOCATABLE_TYPE);
