#include "platform/linux/SelectionContents.h"

#include "platform/Pasteboard.h"
#include "platform/WorkerPool.h"

#include <QThreadPool>

#include <memory>

namespace pindra {

bool isX11TextTarget(const QString& name)
{
    return name == QLatin1String("UTF8_STRING") || name == QLatin1String("STRING") || name == QLatin1String("TEXT")
           || name == QLatin1String("COMPOUND_TEXT");
}

SelectionPlan planSelectionRead(const QStringList& offered)
{
    SelectionPlan plan;
    for (const QString& name : offered) {
        const QString type = isX11TextTarget(name) ? QString(PasteboardType::plainText) : name;
        if (!plan.types.contains(type))
            plan.types.append(type);
    }
    if (PasteboardType::containsMarkerType(plan.types))
        return plan;

    const auto want = [&](const QString& name, const QString& as) {
        if (offered.contains(name))
            plan.wanted.append({name, as});
    };
    want(PasteboardType::fileURLs, PasteboardType::fileURLs);
    want(PasteboardType::gif, PasteboardType::gif);
    if (offered.contains(PasteboardType::png)) {
        want(PasteboardType::png, PasteboardType::png);
    } else {
        for (const QString& name : offered) {
            if (name.startsWith(QLatin1String("image/")) && name != PasteboardType::gif) {
                want(name, name);
                break;
            }
        }
    }
    for (const char* text : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"}) {
        if (offered.contains(QLatin1String(text))) {
            want(QLatin1String(text), PasteboardType::plainText);
            break;
        }
    }
    want(PasteboardType::html, PasteboardType::html);
    want(PasteboardType::rtf, PasteboardType::rtf);
    return plan;
}

SelectionPlan planSelectionTextRead(const QStringList& offered)
{
    SelectionPlan plan = planSelectionRead(offered);
    plan.wanted.removeIf([](const auto& wanted) { return wanted.second != PasteboardType::plainText; });
    return plan;
}

SelectedText selectedText(const std::optional<SelectionContents>& contents)
{
    if (!contents)
        return {};
    if (contents->leftOut.contains(PasteboardType::plainText))
        return {std::nullopt, true};
    const auto found = contents->data.constFind(PasteboardType::plainText);
    if (found == contents->data.cend())
        return {};
    return {QString::fromUtf8(*found)};
}

void decodePlainText(SelectionContents& contents)
{
    const auto found = contents.data.constFind(PasteboardType::plainText);
    if (found != contents.data.cend())
        contents.text = QString::fromUtf8(*found);
}

void letGo(SelectionContents&& contents)
{
    constexpr qsizetype kLetGoOnAWorkerFrom = qsizetype(1) << 20;
    qsizetype bytes = contents.text ? contents.text->size() * 2 : 0;
    for (const QByteArray& data : std::as_const(contents.data))
        bytes += data.size();
    if (bytes < kLetGoOnAWorkerFrom)
        return;
    auto held = std::make_shared<SelectionContents>(std::move(contents));
    workerPool().start([held = std::move(held)] {});
}

void OfferedTypes::add(QByteArrayView name)
{
    if (m_overflowed)
        return;
    if (name.size() > kMaxNameBytes) {
        m_overflowed = true;
        return;
    }
    QString type = QString::fromUtf8(name);
    if (m_seen.contains(type))
        return;
    if (m_list.size() >= kMaxTypes) {
        m_overflowed = true;
        return;
    }
    m_seen.insert(type);
    m_list.append(std::move(type));
}

} // namespace pindra
