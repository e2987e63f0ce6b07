#include "core/SharedOptional.h"

#include <gtest/gtest.h>

#include <QList>

#include <optional>

using namespace pindra;

namespace {

std::string shown(const std::optional<QString>& value)
{
    return value ? "\"" + value->toStdString() + "\"" : "none";
}

} // namespace

// Every comparison and conversion gives what std::optional<QString> gives for
// the same values: absent, present but empty, and two texts.
TEST(SharedOptionalTest, BehavesAsStdOptionalForEveryPairOfValues)
{
    const QList<std::optional<QString>> values{std::nullopt, QString(), QStringLiteral("a"), QStringLiteral("b")};
    for (const std::optional<QString>& a : values) {
        SCOPED_TRACE(shown(a));
        const OptionalText text = a;
        EXPECT_EQ(text.has_value(), a.has_value());
        EXPECT_EQ(bool(text), a.has_value());
        EXPECT_EQ(text == std::nullopt, !a);
        EXPECT_EQ(text != std::nullopt, a.has_value());
        EXPECT_TRUE(std::optional<QString>(text) == a);
        EXPECT_EQ(text.value_or(QStringLiteral("z")), a.value_or(QStringLiteral("z")));
        if (a)
            EXPECT_EQ(text.value(), *a);
        else
            EXPECT_THROW(text.value(), std::bad_optional_access);
        for (const std::optional<QString>& b : values) {
            SCOPED_TRACE(shown(b));
            const bool same = a == b;
            EXPECT_EQ(text == OptionalText(b), same);
            EXPECT_EQ(text != OptionalText(b), !same);
            EXPECT_EQ(text == b, same);
            EXPECT_EQ(b != text, !same);
            if (b) {
                EXPECT_EQ(text == *b, same);
                EXPECT_EQ(*b == text, same);
                EXPECT_EQ(text != *b, !same);
            }
        }
    }
    // A present empty text is not absent, and an empty text is not "".
    EXPECT_FALSE(OptionalText(QString()) == std::nullopt);
    EXPECT_TRUE(OptionalText(QStringLiteral("a")) == "a");
    EXPECT_TRUE(OptionalText(QStringLiteral("a")) == QLatin1String("a"));
    EXPECT_FALSE(OptionalText() == "");
}

// Copies share one box until one of them is given a value of its own; the
// others keep theirs.
TEST(SharedOptionalTest, CopiesShareTheValueAndChangesStayWithTheChangedCopy)
{
    OptionalText original = QStringLiteral("shared");
    OptionalText copy = original;
    OptionalBytes bytes = QByteArray("\x00\x01", 2);
    const OptionalBytes bytesCopy = bytes;
    EXPECT_EQ(&*copy, &*original);
    EXPECT_EQ(&*bytesCopy, &*bytes);

    copy = QStringLiteral("changed");
    EXPECT_EQ(*original, QStringLiteral("shared"));
    EXPECT_EQ(*copy, QStringLiteral("changed"));
    bytes = std::nullopt;
    EXPECT_EQ(*bytesCopy, QByteArray("\x00\x01", 2));

    // A box nothing else shares is written in place.
    const QString* place = &*copy;
    copy = std::optional<QString>(QStringLiteral("again"));
    EXPECT_EQ(&*copy, place);
    EXPECT_EQ(*copy, QStringLiteral("again"));

    OptionalText third = original;
    original.reset();
    EXPECT_FALSE(original.has_value());
    EXPECT_EQ(*third, QStringLiteral("shared"));
    third = std::optional<QString>();
    EXPECT_FALSE(third.has_value());

    OptionalText moved = std::move(copy);
    EXPECT_EQ(*moved, QStringLiteral("again"));
    EXPECT_FALSE(copy.has_value()); // NOLINT: a moved-from value is absent
    moved = moved;
    EXPECT_EQ(*moved, QStringLiteral("again"));
}

namespace {

struct Rare {
    OptionalText a;
    OptionalText b;
    bool operator==(const Rare&) const = default;
};

} // namespace

// Nothing is made until a member is written; copies share the record until
// one of them writes, and an emptied record equals none.
TEST(SharedRecordTest, ReadsAnEmptyRecordUntilWrittenAndCopiesKeepTheirOwn)
{
    SharedRecord<Rare> none;
    EXPECT_FALSE(none.isAllocated());
    EXPECT_FALSE(none->a.has_value());

    SharedRecord<Rare> written;
    written.edit().a = QStringLiteral("kept");
    ASSERT_TRUE(written.isAllocated());
    EXPECT_FALSE(written == none);

    SharedRecord<Rare> copy = written;
    EXPECT_EQ(&*copy, &*written);
    copy.edit().b = QStringLiteral("only the copy");
    EXPECT_NE(&*copy, &*written);
    EXPECT_EQ(written->a, QStringLiteral("kept"));
    EXPECT_FALSE(written->b.has_value());
    EXPECT_EQ(copy->a, QStringLiteral("kept"));
    EXPECT_EQ(copy->b, QStringLiteral("only the copy"));

    // A record nothing else shares is written in place.
    const Rare* place = &*copy;
    copy.edit().b.reset();
    EXPECT_EQ(&*copy, place);

    copy.edit().a.reset();
    EXPECT_TRUE(copy == none);
    EXPECT_TRUE(none == copy);

    SharedRecord<Rare> moved = std::move(written);
    EXPECT_EQ(moved->a, QStringLiteral("kept"));
    EXPECT_FALSE(written.isAllocated()); // NOLINT: a moved-from record is empty
}
