// Runs one fuzz target over every file of the given folders (or the given
// files): the inputs kept in fuzz/corpus, among them every one that once
// crashed. A crash or a sanitizer report fails the test.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {

struct FuzzEntry {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

} // namespace

#include "FuzzTargets.inc"

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s target folder-or-file...\n", argv[0]);
        return 2;
    }
    const FuzzEntry* target = nullptr;
    for (const FuzzEntry& entry : kFuzzTargets) {
        if (strcmp(entry.name, argv[1]) == 0)
            target = &entry;
    }
    if (!target) {
        fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    QGuiApplication app(appArgc, argv);

    QStringList files;
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(path).isDir()) {
            for (const QFileInfo& file : QDir(path).entryInfoList(QDir::Files, QDir::Name))
                files << file.filePath();
        } else {
            files << path;
        }
    }
    if (files.isEmpty()) {
        fprintf(stderr, "no inputs for %s\n", target->name);
        return 1;
    }
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray input = file.readAll();
        target->run(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
    }
    printf("%s: %lld inputs replayed\n", target->name, static_cast<long long>(files.size()));
    return 0;
}
