/*
 * Locates, reads and writes the files used by the backup tests; fixture reports a test failure
 * when a file is missing or empty.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

#ifndef PINDRA_BACKUP_FIXTURES
// A relative path, so without a definition from the build the tests must run from the folder that
// contains "tests".
#define PINDRA_BACKUP_FIXTURES "tests/backup/fixtures"
#endif

namespace pindra::test {

// The files made by tests/backup/fixtures/make_fixtures.py.
inline QString fixturePath(const QString& name)
{
    return QDir(QStringLiteral(PINDRA_BACKUP_FIXTURES)).filePath(name);
}

// An unreadable file and an empty one both give an empty array.
inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline QByteArray fixture(const QString& name)
{
    QByteArray bytes = readBytes(fixturePath(name));
    EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
    return bytes;
}

inline QByteArray fixtureKey()
{
    return QByteArray::fromHex(fixture(QStringLiteral("key.hex")).trimmed());
}

inline const QString kFixturePassword = QStringLiteral("correct horse battery staple");

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing doesn't create its folder. A partial write counts as failure.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A media name of the store's own pattern.
inline QString imageName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
}

} // namespace pindra::test
